/*
 * Runs the given pages against a simulated host and turns their outcomes into one exit status.
 * run() prepares logging, scenario, trace, engine and module in that order, and a scenario, trace
 * or module that fails to load ends it before a page exists. startPage() gives a page its view and
 * a root object asked afresh from the module. A page's end comes back through the event loop to
 * pageEnded(), which starts the next test file or leaves the loop. shutdown() then takes down what
 * the run built.
 */
#include "khostprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <algorithm>

#include <orvlite/kxloggerlite.h>
#include <sornavel/sornavelcontrol.h>

#include "khostpage.h"
#ifdef TESSIVANE_HOST_WEB
#include "kwebhostpage.h"
#endif

// The options are copied, but the core is only referenced: it must outlive this object, whose
// destructor still calls destroyPages() on it.
KHostProgram::KHostProgram(orvlite::KQjsCore& core, const KHostOptions& options)
    : m_core(core), m_options(options),
      m_rootMembers({QStringLiteral("createCopilot"), QStringLiteral("CopilotIpcClient"), QStringLiteral("AiEnergy"),
                     QStringLiteral("Protocol"), QStringLiteral("addEventListener"),
                     QStringLiteral("removeEventListener"), QStringLiteral("dispatchEvent"),
                     QStringLiteral("getAllEventInfo")})
{
}

KHostProgram::~KHostProgram()
{
    // This is the only teardown when run() returned early with LoadFailure; after a full run it is
    // the second one and finds no pages and no scenario.
    shutdown();
}

bool KHostProgram::loadModule(QString* error)
{
    // A path from the options is used as given; the built-in one is taken relative to the
    // executable's directory, not the working directory.
    QString path = m_options.modulePath;
    if (path.isEmpty())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TESSIVANE_MODULE_PATH));
    m_module.setFileName(path);
    if (!m_module.load()) {
        *error = QStringLiteral("cannot load the module %1: %2").arg(path, m_module.errorString());
        return false;
    }
    auto entry = reinterpret_cast<JSGetExtensionJsApiObjFunc>(m_module.resolve("GetExtensionJsApiObj"));
    // A missing export and an export that answers null end in the same error, so startPage() can
    // call m_register unchecked.
    m_register = entry ? entry() : nullptr;
    if (!m_register) {
        *error = QStringLiteral("the module %1 has no GetExtensionJsApiObj").arg(path);
        return false;
    }
    return true;
}

int KHostProgram::run()
{
    if (m_options.logFile == QLatin1String("-")) {
        // "-" is stderr, as for --trace: one write per line, whichever thread logs it.
        m_logSink = KxLoggerLite::addSink([](KxLoggerLite::Level level, const QString& tag, const QString& line) {
            // Every level other than Info is shown as WARN.
            const QByteArray text = QStringLiteral("%1 [%2] %3\n")
                                        .arg(level == KxLoggerLite::Info ? QLatin1String("INFO") : QLatin1String("WARN"),
                                             tag, line)
                                        .toUtf8();
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        });
    } else if (!m_options.logFile.isEmpty()) {
        KxLoggerLite::setLogFile(m_options.logFile);
    }
    QString error;
    m_scenario = std::make_unique<KScenario>();
    if (!m_scenario->load(m_options.scenarioFile, &error)) {
        std::fprintf(stderr, "tessivane-host: %s\n", qPrintable(error));
        return KHostPage::LoadFailure;
    }
    // Installed even without a trace file, because the trace also prints its dropped-answer
    // warnings to stderr when no trace was started.
    m_trace.install();
    if (!m_options.traceFile.isEmpty()) {
        if (!m_trace.start(m_options.traceFile, &error)) {
            std::fprintf(stderr, "tessivane-host: %s\n", qPrintable(error));
            return KHostPage::LoadFailure;
        }
        m_trace.watchManager(m_scenario->copilotManager());
        m_scenario->addControl(QStringLiteral("trace.lines"),
                               [this](const QVariantList&, QString*) { return QVariant(m_trace.lines()); });
    }
#ifdef TESSIVANE_HOST_WEB
    // The else reaches past the #endif: in a build without web support m_core.install() stands
    // alone and runs unconditionally.
    if (m_options.web)
        KWebHostPage::views()->install();
    else
#endif
        m_core.install();
    if (!loadModule(&error)) {
        std::fprintf(stderr, "tessivane-host: %s\n", qPrintable(error));
        return KHostPage::LoadFailure;
    }

    // Page tests run one file after the other, so their records do not mix; pages of a
    // normal run live side by side, one web view each.
    if (m_options.testMode)
        startPage(0);
    else
        for (int i = 0; i < m_options.pages.size(); ++i)
            startPage(i);
    if (!m_pages.isEmpty() && !std::all_of(m_pages.cbegin(), m_pages.cend(), [](KPageRun* p) { return p->ended(); }))
        QCoreApplication::exec();

    int status = 0;
    int passed = 0, failed = 0;
    bool unloadable = false;
    for (KPageRun* page : qAsConst(m_pages)) {
        passed += page->passed();
        failed += page->failed();
        unloadable = unloadable || page->exitCode() == KHostPage::LoadFailure;
        // The first page with a non-zero code decides: codes 0, 3, 1 give 3.
        if (status == 0 && page->exitCode() != 0)
            status = page->exitCode();
    }
    if (m_options.testMode) {
        std::printf("%d passed, %d failed\n", passed, failed);
        std::fflush(stdout);
        // A test file that cannot be loaded is a usage matter (2), as in a normal run.
        status = unloadable ? int(KHostPage::LoadFailure) : failed > 0 ? 1 : status;
    }
    shutdown();
    return status;
}

void KHostProgram::startPage(int index)
{
    // Set before the page runs, so that pageEnded() finds the following file's index whenever this
    // page ends.
    m_nextPage = index + 1;
    const KScenario::View view = m_scenario->view(index);
    m_scenario->createView(view);
    KJSVariant target;
    m_register(&target, nullptr);
#ifdef TESSIVANE_HOST_WEB
    if (m_options.web) {
        auto* page = new KWebHostPage(this, m_options, m_options.pages.at(index), view.viewId, view.docId.toString());
        m_pages.append(page);
        // Queued, so pageEnded() never runs inside the page's own call, and a page that ends
        // within start() is only handled once the event loop turns.
        connect(page, &KPageRun::sigEnded, this, &KHostProgram::pageEnded, Qt::QueuedConnection);
        page->start(target, m_options.timeoutSeconds);
        return;
    }
#endif
    auto* page = new KHostPage(this, m_options.pages.at(index), view.viewId, view.docId.toString(), m_options.testMode);
    page->page()->setInterleaved(m_options.interleave);
    m_pages.append(page);
    connect(page, &KHostPage::sigEnded, this, &KHostProgram::pageEnded, Qt::QueuedConnection);

    const QJSValue root = page->page()->toScript(target);
    page->start(root, m_options.timeoutSeconds);
}

void KHostProgram::pageEnded()
{
    // With three test files, the end of file 0 finds m_nextPage at 1 and starts file 1; after file
    // 2 it is 3, and control falls through to the check below.
    if (m_options.testMode && m_nextPage < m_options.pages.size()) {
        startPage(m_nextPage);
        return;
    }
    for (KPageRun* page : qAsConst(m_pages)) {
        if (!page->ended())
            return;
    }
    QCoreApplication::exit(0);
}

void KHostProgram::closeView(const QString& viewId)
{
    // The scenario is null before run() creates it and after shutdown() releases it; closing a
    // view then does nothing.
    if (m_scenario)
        m_scenario->destroyView(viewId);
}

// The order matters: the trace finishes first, while the scenario can still list its scripted
// methods and the watched manager has not been released with it.
void KHostProgram::shutdown()
{
    // What the run scripted and no page asked for is often a misspelt name.
    if (!m_options.traceFile.isEmpty())
        m_trace.finish(m_scenario ? m_scenario->scriptedByFile() : QStringList());
    m_trace.uninstall();
    // A page that signals its end while being deleted would otherwise queue pageEnded() for the
    // event turns below, which could start another test file.
    for (KPageRun* page : qAsConst(m_pages))
        page->disconnect(this);
    qDeleteAll(m_pages);
    m_pages.clear();
    m_core.destroyPages();
#ifdef TESSIVANE_HOST_WEB
    if (m_options.web)
        KWebHostPage::views()->destroyPages();
#endif
    // What the module ends one turn after a view goes (copilot handles) ends here.
    for (int i = 0; i < 3; ++i) {
        // Outside exec(), processEvents() leaves objects waiting for deleteLater() alone, so their
        // deletion is sent explicitly; further rounds catch what the earlier ones queued.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m_scenario.reset();
    // The sink goes last, so that what is logged during the teardown still reaches stderr.
    if (m_logSink) {
        KxLoggerLite::removeSink(m_logSink);
        m_logSink = 0;
    }
}
