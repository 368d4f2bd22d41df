// The web rows of the performance table: a page in a real web view (the web core) making
// synchronous member calls, property reads, calls with large arguments and a large
// answer, by each of the core's two transports (a prompt the host answers; a synchronous
// request to the page's scheme). The page times its own loops (bench/pages/web.js);
// times are per operation.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QLibrary>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <hostapp/kcoreapplication.h>
#include <orvlite/webcore.h>
#include <sornavel/sornavelcontrol.h>

#include "kbenchhost.h"

namespace {

using orvlite::KWebPage;

[[noreturn]] void failed(const QString& what)
{
    std::fprintf(stderr, "bench_web: %s\n", qPrintable(what));
    std::exit(3);
}

// Runs the event loop until done() holds; bounded, so a page that never answers reports.
template <class Done>
void waitFor(Done done, const char* what)
{
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(120000);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!bound.isActive())
            failed(QStringLiteral("no answer from the page: %1").arg(QLatin1String(what)));
    }
}

// What the page's script answers (a number).
double pageValue(KWebPage* page, const QString& script)
{
    bool answered = false;
    QVariant value;
    page->evaluate(script, [&](const QVariant& v) {
        value = v;
        answered = true;
    });
    waitFor([&] { return answered; }, qPrintable(script));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        failed(QStringLiteral("%1 answered no number").arg(script));
    return number;
}

KWebPage* openPage(orvlite::KWebCore& core, const KJSVariant& root, KWebPage::CallTransport transport)
{
    KWebPage* page = core.createPage(QStringLiteral("bench_view"));
    page->setRoot(root, bench::moduleGlobals());
    page->setCallTransport(transport);
    QObject::connect(page, &KWebPage::sigUncaughtException, [](const QString& message) { failed(message); });
    bool loaded = false;
    QObject::connect(page, &KWebPage::sigLoaded, [&loaded](bool ok) {
        if (!ok)
            failed(QStringLiteral("the page did not load"));
        loaded = true;
    });
    page->load(QDir(QStringLiteral(BENCH_PAGES_DIR)).filePath(QStringLiteral("web.js")));
    waitFor([&] { return loaded; }, "load");
    QObject::disconnect(page, &KWebPage::sigLoaded, nullptr, nullptr);
    pageValue(page, QStringLiteral("benchWeb.check()"));
    return page;
}

// One side of a row: the page's workload, batch operations per run of the loop.
void measure(benchmark::State& state, KWebPage* page, const QString& workload, int batch)
{
    const QString script = workload.arg(batch);
    pageValue(page, script); // warm, outside the timing
    while (state.KeepRunningBatch(batch))
        state.SetIterationTime(pageValue(page, script) / 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    // As tessivane-host --web sets the process up: offscreen, software drawing, and no
    // sandbox as root (its namespaces need privileges a root session in a container lacks).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    orvlite::KWebCore::registerScheme();
    // Event objects keep the dispatchers the core hands out until the process ends.
    static orvlite::KWebCore core;
    int status = 0;
    {
        KCoreApplication app(argc, argv);
        QString error;
        const QJsonObject scenario{
            {QStringLiteral("common_config"), QJsonObject::fromVariantMap(bench::commonConfig())},
            {QStringLiteral("scene_config"), QJsonObject{{QStringLiteral("blob"), QString(10 << 20, QLatin1Char('y'))}}}};
        if (!sornavel::Service::instance().loadScenario(scenario, &error)) {
            std::fprintf(stderr, "bench_web: scenario refused: %s\n", qPrintable(error));
            return 2;
        }
        core.install();
        QLibrary module;
        KJSVariant root;
        bench::loadModule(module)(&root, nullptr);

        const struct
        {
            const char* side;
            KWebPage::CallTransport transport;
        } sides[] = {{"web", KWebPage::CallTransport::Prompt}, {"web_request", KWebPage::CallTransport::Request}};
        const struct
        {
            const char* row;
            const char* workload;
            int batch;
        } rows[] = {{"call", "benchWeb.call(%1)", 100},
                    {"property", "benchWeb.property(%1)", 1000},
                    {"payload_1k", "benchWeb.payload(%1, 1024)", 100},
                    {"payload_100k", "benchWeb.payload(%1, 102400)", 10},
                    {"payload_10m", "benchWeb.payload(%1, 10485760)", 1},
                    {"answer_10m", "benchWeb.largeAnswer(%1)", 1}};
        for (const auto& side : sides) {
            KWebPage* page = openPage(core, root, side.transport);
            for (const auto& row : rows) {
                const std::string name = std::string(row.row) + "/" + side.side;
                const QString workload = QString::fromLatin1(row.workload);
                const int batch = row.batch;
                benchmark::RegisterBenchmark(name.c_str(), [page, workload, batch](benchmark::State& state) {
                    measure(state, page, workload, batch);
                })->UseManualTime();
            }
        }

        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        core.destroyPages();
    }
    return status;
}
