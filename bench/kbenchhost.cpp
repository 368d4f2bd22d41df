/*
 * Sets up the in-process benchmarks and gives them pages, script calls, waiting and memory
 * readings. A Host installs the core and loads the module once; each module page then runs the
 * module's entry again to get its own root object. Asynchronous workloads report through
 * Completion, whose wait drives the event loop on the calling thread. Setup failures exit with 2,
 * failures of a running workload with 3.
 */
#include "kbenchhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace bench {

namespace {
// Set by Host's constructor and cleared by its destructor; a second Host would replace the first
// here.
Host* g_host = nullptr;
}

JSExtensionRegisterFunc loadModule(QLibrary& library)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libtessivane.so"));
    library.setFileName(path);
    // A failed load, a missing symbol and an entry that returns null all end as a null
    // registerModule, so one check below covers them.
    auto entry = library.load()
        ? reinterpret_cast<JSGetExtensionJsApiObjFunc>(library.resolve("GetExtensionJsApiObj"))
        : nullptr;
    JSExtensionRegisterFunc registerModule = entry ? entry() : nullptr;
    if (!registerModule) {
        std::fprintf(stderr, "bench: cannot load the module %s: %s\n", qPrintable(path),
                     qPrintable(library.errorString()));
        std::exit(2);
    }
    return registerModule;
}

QStringList moduleGlobals()
{
    return {QStringLiteral("createCopilot"), QStringLiteral("CopilotIpcClient"), QStringLiteral("AiEnergy"),
            QStringLiteral("Protocol"), QStringLiteral("addEventListener"), QStringLiteral("removeEventListener"),
            QStringLiteral("dispatchEvent"), QStringLiteral("getAllEventInfo")};
}

QVariantMap commonConfig()
{
    return {{QStringLiteral("model"), QStringLiteral("standard")},
            {QStringLiteral("max_tokens"), 2048},
            {QStringLiteral("stream"), true},
            {QStringLiteral("features"), QVariantList{QStringLiteral("write"), QStringLiteral("read"),
                                                      QStringLiteral("translate")}},
            {QStringLiteral("endpoint"), QStringLiteral("https://copilot.example.test/v1")}};
}

Host::Host(orvlite::KQjsCore& core) : m_core(core)
{
    g_host = this;
    m_core.install();
    m_register = loadModule(m_module);
}

Host::~Host()
{
    m_core.destroyPages();
    g_host = nullptr;
}

Host& Host::instance()
{
    // Valid only while a Host exists: the pointer is dereferenced unchecked.
    return *g_host;
}

orvlite::KQjsPage* Host::modulePage()
{
    orvlite::KQjsPage* page = plainPage();
    KJSVariant target;
    m_register(&target, nullptr);
    page->exposeMembers(page->toScript(target), moduleGlobals());
    return page;
}

orvlite::KQjsPage* Host::plainPage()
{
    return m_core.createPage(QStringLiteral("bench_view"));
}

void Host::closePage(orvlite::KQjsPage* page)
{
    page->close();
    // processEvents alone can leave deferred deletions queued, so they are delivered explicitly,
    // for every object and not just this page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QJSValue Host::script(orvlite::KQjsPage* page, const QString& name, const QJSValueList& arguments)
{
    QFile file(QStringLiteral(":/bench/pages/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench: no page script %s\n", qPrintable(name));
        std::exit(2);
    }
    QJSValue function = page->engine()->evaluate(QString::fromUtf8(file.readAll()), name);
    // A script that fails to evaluate yields an error object, which is not callable, so it reaches
    // the same error check as a failed call.
    const QJSValue value = function.isCallable() ? function.call(arguments) : function;
    if (value.isError()) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(name), qPrintable(orvlite::KQjsPage::describeError(value)));
        std::exit(2);
    }
    return value;
}

void Completion::wait(int count)
{
    // Sleeps between events as a host's event loop does: processEvents with a time limit
    // would poll without ever sleeping, and a spinning loop neither pays for thread wake-ups
    // nor counts the same instructions twice. Bounded, so a workload that lost an answer
    // reports instead of hanging the run.
    QTimer bound;
    // The timeout is itself an event, so it wakes the blocking processEvents even when nothing
    // else arrives. The limit covers the whole wait, not each answer.
    bound.setSingleShot(true);
    bound.start(60000);
    while (m_done < count) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!bound.isActive()) {
            std::fprintf(stderr, "bench: a workload got %d of %d answers\n", m_done, count);
            std::exit(3);
        }
    }
    // Surplus answers are dropped, not carried over: with 5 done, wait(3) returns at once and
    // leaves 0.
    m_done = 0;
}

void Completion::fail(const QString& reason)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(reason));
    std::exit(3);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 1200 pages of 4096 bytes give 4915200. Unreadable
    // input gives 0.
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

void settle(orvlite::KQjsPage* page)
{
    QCoreApplication::processEvents();
    if (page)
        page->engine()->collectGarbage();
    // Comes after the collection, so that memory it freed can go back to the system too.
    malloc_trim(0);
}

std::vector<Workload>& workloads()
{
    // Built on first use, so registrations made during static initialization find a constructed
    // list.
    static std::vector<Workload> list;
    return list;
}

int registerWorkload(const char* name, int batch, std::function<std::function<void(int n)>()> prepare)
{
    workloads().push_back({name, batch, std::move(prepare)});
    return int(workloads().size());
}

} // namespace bench
