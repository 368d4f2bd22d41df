// tessivane-host: runs JavaScript pages against the module in a simulated host.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <hostapp/kcoreapplication.h>
#include <orvlite/kruntime.h>
#include <orvlite/qjscore.h>

#include "khostnotices.h"
#include "khostpage.h"
#include "khostprogram.h"
#ifdef TESSIVANE_HOST_WEB
#include "kwebhostpage.h"
#endif

namespace {

#ifdef TESSIVANE_HOST_WEB
// The port --devtools names (before the application object, which the browser's
// debugging server needs to know of); 0 when none or not a port.
int devtoolsPort(int argc, char** argv)
{
    const char* value = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--devtools") == 0 && i + 1 < argc)
            value = argv[i + 1];
        else if (std::strncmp(argv[i], "--devtools=", 11) == 0)
            value = argv[i] + 11;
    }
    bool ok = false;
    const int port = value ? QByteArray(value).toInt(&ok) : 0;
    return ok && port > 0 && port <= 65535 ? port : 0;
}
#endif

} // namespace

int main(int argc, char** argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the views are offscreen widgets (Windows always has a desktop).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif

    // Before anything of Qt's runs: its notices start with the application object.
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || qstrcmp(argv[i], "--verbose") == 0;
    hostnotices::install(verbose);

#ifdef TESSIVANE_HOST_WEB
    // The web view needs its scheme and settings before the application object; only
    // pages that ask for it pay for loading it.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--web") == 0) {
            // Chromium's remote debugging on the loopback address only.
            if (const int port = devtoolsPort(argc, argv))
                qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(port));
            QString error;
            if (!KWebHostPage::loadViews(argv[0], &error)) {
                std::fprintf(stderr, "tessivane-host: %s\n", qPrintable(error));
                return KHostPage::LoadFailure;
            }
            break;
        }
    }
#endif
    // Event objects keep the dispatchers the core hands out until the process ends.
    static orvlite::KQjsCore core;

    int status = 0;
    {
        KCoreApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral(
            "Runs JavaScript pages against the tessivane module.\n\n"
            "Exit status:\n"
            "  0    every page ended well (with --test: every test passed)\n"
            "  1    an uncaught exception (with --test: a test failed)\n"
            "  2    a usage error, or a page, the scenario, the module, the log or the\n"
            "       trace file that cannot be read, loaded or written (a page with a\n"
            "       syntax error, a scenario that does not fit; with --test too)\n"
            "  3    a page ran into its time-out\n"
            "  N    the code a page gave host.exit(N)\n"
            "With several pages, the first page's non-zero status counts.\n\n"
            "What a page sent and what came back: --trace - (README, \"When a page misbehaves\")."));
        const QCommandLineOption help = parser.addHelpOption();
        const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON)."),
                                          QStringLiteral("FILE"));
        const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Log file of the module (- for stderr)."),
                                     QStringLiteral("FILE"));
        const QCommandLineOption trace(QStringLiteral("trace"),
                                       QStringLiteral("Trace every page call into the module, request, answer, callback "
                                                      "and event, one line each (- for stderr)."),
                                       QStringLiteral("FILE"));
        const QCommandLineOption timeout(QStringLiteral("timeout"),
                                         QStringLiteral("Seconds a page may run (default 30, 0 none)."),
                                         QStringLiteral("SECONDS"), QStringLiteral("30"));
        const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Path of the module library."),
                                        QStringLiteral("PATH"));
        const QCommandLineOption config(QStringLiteral("config"),
                                        QStringLiteral("The host's configuration store, kept across runs (default: an empty one for each run)."),
                                        QStringLiteral("FILE"));
        const QCommandLineOption test(QStringLiteral("test"), QStringLiteral("Run the files as page tests."));
        const QCommandLineOption interleave(
            QStringLiteral("interleave"),
            QStringLiteral("Run the host's pending work (answers, queued operations) between a page's module calls,\n"
                           "as in a web view and the real host; answers it gives callbacks run after the page's\n"
                           "running script."));
        const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                               QStringLiteral("Also print the notices Qt and the web view print on every run."));
        parser.addOptions({scenario, log, trace, timeout, module, config, test, interleave, verboseOption});
#ifdef TESSIVANE_HOST_WEB
        const QCommandLineOption web(QStringLiteral("web"),
                                     QStringLiteral("Run the pages in a web view (HTML pages, or scripts in an empty document)."));
        const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                            QStringLiteral("With --web: write what the page shows when it is idle (or at host.screenshot())."),
                                            QStringLiteral("FILE.png"));
        const QCommandLineOption page(QStringLiteral("page"),
                                      QStringLiteral("With --web --test: the HTML page each test file runs in."),
                                      QStringLiteral("PAGE.html"));
        const QCommandLineOption devtools(
            QStringLiteral("devtools"),
            QStringLiteral("With --web: Chromium's remote debugging on http://127.0.0.1:PORT; pages then end only by "
                           "host.exit, host.closeView or their target closed (no time-out unless --timeout is given)."),
            QStringLiteral("PORT"));
        parser.addOptions({web, screenshot, page, devtools});
#endif
        parser.addPositionalArgument(QStringLiteral("PAGE.js"), QStringLiteral("Pages to run, one web view each."),
                                     QStringLiteral("PAGE.js ..."));
        // Usage errors are status 2 like everything else that keeps pages from running
        // (the parser's own handling would exit 1, the status of an uncaught exception).
        if (!parser.parse(app.arguments())) {
            std::fprintf(stderr, "tessivane-host: %s\n(tessivane-host --help lists the options)\n",
                         qPrintable(parser.errorText()));
            return KHostPage::LoadFailure;
        }
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }

        KHostOptions options;
        options.pages = parser.positionalArguments();
        options.scenarioFile = parser.value(scenario);
        options.logFile = parser.value(log);
        options.traceFile = parser.value(trace);
        options.modulePath = parser.value(module);
        options.testMode = parser.isSet(test);
        options.interleave = parser.isSet(interleave);
        if (!options.logFile.isEmpty() && options.logFile != QLatin1String("-")) {
            QFile logFile(options.logFile);
            if (!logFile.open(QIODevice::Append)) {
                std::fprintf(stderr, "tessivane-host: cannot write the log %s: %s\n", qPrintable(options.logFile),
                             qPrintable(logFile.errorString()));
                return KHostPage::LoadFailure;
            }
        }
#ifdef TESSIVANE_HOST_WEB
        options.web = parser.isSet(web);
        options.screenshotFile = parser.value(screenshot);
        options.testPage = parser.value(page);
        if ((!options.screenshotFile.isEmpty() || !options.testPage.isEmpty() || parser.isSet(devtools))
            && !options.web) {
            std::fprintf(stderr, "tessivane-host: --screenshot, --page and --devtools need --web\n");
            return KHostPage::LoadFailure;
        }
        if (parser.isSet(devtools)) {
            options.devtoolsPort = devtoolsPort(argc, argv);
            if (options.devtoolsPort == 0) {
                std::fprintf(stderr, "tessivane-host: --devtools needs a port number (1 to 65535)\n");
                return KHostPage::LoadFailure;
            }
        }
#endif
        bool ok = false;
        options.timeoutSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || options.timeoutSeconds < 0) {
            std::fprintf(stderr, "tessivane-host: --timeout needs a number of seconds\n");
            return KHostPage::LoadFailure;
        }
        // A debugging session takes its time.
        if (options.devtoolsPort > 0 && !parser.isSet(timeout))
            options.timeoutSeconds = 0;
        if (options.pages.isEmpty()) {
            std::fprintf(stderr, "tessivane-host: no page given\n%s", qPrintable(parser.helpText()));
            return KHostPage::LoadFailure;
        }
        // Runs repeat: without --config each starts from an empty store of its own, so
        // what a run persists (the energy markers) never reaches the next one.
        QTemporaryDir runConfig;
        if (parser.isSet(config)) {
            orvlite::KRuntime::setConfigFile(parser.value(config));
        } else if (runConfig.isValid()) {
            orvlite::KRuntime::setConfigFile(QDir(runConfig.path()).filePath(QStringLiteral("runtime.ini")));
        } else {
            std::fprintf(stderr, "tessivane-host: cannot make a configuration store for the run: %s\n",
                         qPrintable(runConfig.errorString()));
            return KHostPage::LoadFailure;
        }
        if (options.devtoolsPort > 0) {
            std::printf("tessivane-host: devtools at http://127.0.0.1:%d\n", options.devtoolsPort);
            std::fflush(stdout);
        }
        KHostProgram program(core, options);
        status = program.run();
    }
    return status;
}
