// tessivane-host: runs JavaScript pages against the module in a simulated host.

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include <hostapp/kcoreapplication.h>
#include <orvlite/qjscore.h>

#include "khostpage.h"
#include "khostprogram.h"

int main(int argc, char** argv)
{
    // Without a display the views are offscreen widgets.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Event objects keep the dispatchers the core hands out until the process ends.
    static orvlite::KQjsCore core;

    int status = 0;
    {
        KCoreApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("Runs JavaScript pages against the tessivane module."));
        parser.addHelpOption();
        const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON)."),
                                          QStringLiteral("FILE"));
        const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Log file of the module."),
                                     QStringLiteral("FILE"));
        const QCommandLineOption timeout(QStringLiteral("timeout"),
                                         QStringLiteral("Seconds a page may run (default 30, 0 none)."),
                                         QStringLiteral("SECONDS"), QStringLiteral("30"));
        const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Path of the module library."),
                                        QStringLiteral("PATH"));
        const QCommandLineOption test(QStringLiteral("test"), QStringLiteral("Run the files as page tests."));
        parser.addOptions({scenario, log, timeout, module, test});
        parser.addPositionalArgument(QStringLiteral("PAGE.js"), QStringLiteral("Pages to run, one web view each."),
                                     QStringLiteral("PAGE.js ..."));
        parser.process(app);

        KHostOptions options;
        options.pages = parser.positionalArguments();
        options.scenarioFile = parser.value(scenario);
        options.logFile = parser.value(log);
        options.modulePath = parser.value(module);
        options.testMode = parser.isSet(test);
        bool ok = false;
        options.timeoutSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || options.timeoutSeconds < 0) {
            std::fprintf(stderr, "tessivane-host: --timeout needs a number of seconds\n");
            return KHostPage::LoadFailure;
        }
        if (options.pages.isEmpty()) {
            std::fprintf(stderr, "tessivane-host: no page given\n%s", qPrintable(parser.helpText()));
            return KHostPage::LoadFailure;
        }
        KHostProgram program(core, options);
        status = program.run();
    }
    return status;
}
