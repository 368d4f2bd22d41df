#include "modulepage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>

#include <cstdio>
#include <cstdlib>

#include <hostapp/kcoreapplication.h>
#include <sornavel/sornavelcontrol.h>

#include "host/kextensionentry.h"
#include "pagecheck.h"

namespace fuzz {

namespace {

// What a host page has as globals from the module's root object.
const QStringList kRootMembers = {QStringLiteral("createCopilot"),    QStringLiteral("CopilotIpcClient"),
                                  QStringLiteral("AiEnergy"),         QStringLiteral("Protocol"),
                                  QStringLiteral("addEventListener"), QStringLiteral("removeEventListener"),
                                  QStringLiteral("dispatchEvent"),    QStringLiteral("getAllEventInfo")};

[[noreturn]] void stop(const QString& why)
{
    std::fprintf(stderr, "check failed: %s\n", qPrintable(why));
    std::abort();
}

// The core outlives every page, and the module's objects that keep its dispatchers.
orvlite::KQjsCore& core()
{
    static orvlite::KQjsCore* core = [] {
        auto* made = new orvlite::KQjsCore;
        made->install();
        return made;
    }();
    return *core;
}

} // namespace

void initModuleApplication(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QCoreApplication::instance())
        return;
    // Kept for the whole run, as a host keeps its application, and ended first at exit:
    // its end stops the copilot client library's worker while that thread still runs
    // (Windows ends every thread before a library's own static objects go, and joining one
    // then never returns). The library's service is made before, so it goes after.
    new KCoreApplication(*argc, *argv);
    sornavel::Service::instance();
    std::atexit([] { delete QCoreApplication::instance(); });
}

ModulePage::ModulePage() : m_page(core().createPage(QStringLiteral("view_fuzz")))
{
    QObject::connect(m_page, &orvlite::KQjsPage::sigUncaughtException, [this](const QString& message) {
        if (m_uncaught.isEmpty())
            m_uncaught = message;
    });
    KJSVariant root;
    GetExtensionJsApiObj()(&root, nullptr);
    m_page->exposeMembers(m_page->toScript(root), kRootMembers);
    m_helpers = pageHelpers(engine());
}

ModulePage::~ModulePage()
{
    m_helpers = QJSValue();
    m_page->close();
    delete m_page;
}

QJSValue ModulePage::script(const QString& name)
{
    QFile file(QStringLiteral(":/fuzz/pages/%1.js").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        stop(QStringLiteral("no page script %1").arg(name));
    QJSValue function = engine()->evaluate(QString::fromUtf8(file.readAll()), name + QStringLiteral(".js"));
    const QJSValue object = function.isCallable() ? function.call({m_helpers}) : function;
    if (object.isError() || !object.isObject())
        stop(QStringLiteral("page script %1: %2").arg(name, orvlite::KQjsPage::describeError(object)));
    return object;
}

bool ModulePage::settle(const std::function<bool()>& done, int timeoutMs)
{
    sornavel::Service& service = sornavel::Service::instance();
    QElapsedTimer clock;
    clock.start();
    while (!done() || !service.pendingMethods().isEmpty()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    // Every answer is produced; the last ones may still be queued to this thread.
    QCoreApplication::processEvents();
    return true;
}

QString ModulePage::takeUncaught()
{
    QString message;
    message.swap(m_uncaught);
    return message;
}

void checkVerdict(ModulePage& page, const QJSValue& verdict)
{
    const QString uncaught = page.takeUncaught();
    if (!uncaught.isEmpty())
        stop(QStringLiteral("the page threw: %1").arg(uncaught));
    if (verdict.isError())
        stop(orvlite::KQjsPage::describeError(verdict));
    if (!verdict.isString() || !verdict.toString().isEmpty())
        stop(verdict.toString());
}

} // namespace fuzz
