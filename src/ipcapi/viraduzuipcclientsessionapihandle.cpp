#include "viraduzuipcclientsessionapihandle.h"

#include <QCoreApplication>
#include <QPointer>

#include "copilot/copilotutils.h"
#include "host/kailog.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"

namespace {

const QString& handleName()
{
    static const QString name = QStringLiteral("VIraduzuIpcClientSessionApiHandle");
    return name;
}

ipccore::RequestPolicy policy(bool dataRequired)
{
    return {handleName(), ipccore::ArgsCheck::JsonArgs,
            dataRequired ? ipccore::DataForm::Object : ipccore::DataForm::OptionalObject,
            QStringLiteral("sessionProxy is null")};
}

QString func(const char* operation)
{
    return handleName() + QStringLiteral("::") + QLatin1String(operation);
}

} // namespace

VIraduzuIpcClientSessionApiHandle::VIraduzuIpcClientSessionApiHandle(QObject* parent) : QObject(parent) {}

VIraduzuIpcClientSessionApiHandle::~VIraduzuIpcClientSessionApiHandle()
{
    // Sessions the page never destroyed end with the handle (an open one sends its close).
    const QList<DErazeviVerezoSessionProxy*> proxies = m_sessionProxies.values();
    m_sessionProxies.clear();
    qDeleteAll(proxies);
}

VIraduzuIpcClientSessionApiHandle* VIraduzuIpcClientSessionApiHandle::instance()
{
    static QPointer<VIraduzuIpcClientSessionApiHandle> handle;
    if (!handle && QCoreApplication::instance()) {
        qRegisterMetaType<mirelo::VIraduzuIpcResult>("mirelo::VIraduzuIpcResult");
        handle = new VIraduzuIpcClientSessionApiHandle(QCoreApplication::instance());
    }
    return handle;
}

int VIraduzuIpcClientSessionApiHandle::startRequest(const QString& name, bool dataRequired, ProxyOperation operation,
                                                    kjs::Call& call)
{
    ailog::info(handleName() + QStringLiteral("::") + name, QStringLiteral("start reqeust"));
    return unifyCopilotClientRequest(dataRequired, operation, call);
}

int VIraduzuIpcClientSessionApiHandle::unifyCopilotClientRequest(bool dataRequired, ProxyOperation operation,
                                                                 kjs::Call& call)
{
    const QString chatSessionKey = call.userData();
    auto send = [this, &chatSessionKey, operation](const ipccore::RequestInput& input) {
        DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
        if (!proxy || !operation)
            return ipccore::SendOutcome{};
        const ipccore::SendOutcome outcome{true, (proxy->*operation)(QJsonObject::fromVariantMap(input.data), this,
                                                                     ipccore::responseSlot(), input.source,
                                                                     QJsonObject::fromVariantMap(input.ext))};
        noteSessionRequest(chatSessionKey, outcome);
        return outcome;
    };
    return ipccore::unifyRequest(policy(dataRequired), false, operation != nullptr, send, m_requestIdJsCallBack,
                                 call);
}

int VIraduzuIpcClientSessionApiHandle::copilotIpcAsyncCall(kjs::Call& call)
{
    const QString chatSessionKey = call.userData();
    auto send = [this, &chatSessionKey](const ipccore::RequestInput& input) {
        DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
        if (!proxy)
            return ipccore::SendOutcome{};
        const mirelo::VIraduzuIpcArg arg = ipccore::ipcArg(input, true);
        const ipccore::SendOutcome outcome{
            true, proxy->copilotIpcAsyncCall(ipccore::ipcArgument(arg), this, ipccore::responseSlot())};
        noteSessionRequest(chatSessionKey, outcome);
        return outcome;
    };
    return ipccore::genericRequest(policy(true), send, m_requestIdJsCallBack, call);
}

int VIraduzuIpcClientSessionApiHandle::createCopilotClientSessionProxy(kjs::Call& call)
{
    const QString name = func("createCopilotClientSessionProxy");
    const QString key = QStringLiteral("chatsession_%1").arg(copilotutils::createCompactUuid());
    ailog::info(name, QStringLiteral("chatSessionKey: %1").arg(key));

    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(key);
    if (proxy) {
        ailog::warning(name, QStringLiteral("copilotClientSessionProxy has been created, chatSessionKey: %1").arg(key));
    } else {
        proxy = new DErazeviVerezoSessionProxy(nullptr, QString());
        m_sessionProxies.insert(key, proxy);
    }
    if (!proxy)
        return call.error(QStringLiteral("copilotClientSessionProxy is null"));
    return KJObjCopilotIpcClientSession::handOut(call.result(), key) == 0 ? 0 : 1;
}

int VIraduzuIpcClientSessionApiHandle::destroyCopilotClientSessionProxy(kjs::Call& call)
{
    const QString chatSessionKey = call.userData();
    ailog::info(func("destroyCopilotClientSessionProxy"), QStringLiteral("chatSessionKey: %1").arg(chatSessionKey));
    destroySessionProxy(chatSessionKey);
    return 0;
}

void VIraduzuIpcClientSessionApiHandle::destroySessionProxy(const QString& chatSessionKey)
{
    ailog::info(func("destroyCopilotClientSessionProxy"), QStringLiteral("chatSessionKey: %1").arg(chatSessionKey));
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
    if (!proxy)
        return;
    m_sessionProxies.remove(chatSessionKey);
    for (auto it = m_requestSessionKeys.begin(); it != m_requestSessionKeys.end();) {
        if (it.value() == chatSessionKey) {
            m_requestIdJsCallBack.remove(it.key());
            it = m_requestSessionKeys.erase(it);
        } else {
            ++it;
        }
    }
    delete proxy;
}

void VIraduzuIpcClientSessionApiHandle::noteSessionRequest(const QString& chatSessionKey,
                                                           const ipccore::SendOutcome& outcome)
{
    if (!outcome.taskId.isEmpty())
        m_requestSessionKeys.insert(outcome.taskId, chatSessionKey);
}

int VIraduzuIpcClientSessionApiHandle::getChatSessionId(kjs::Call& call)
{
    const QString chatSessionKey = call.userData();
    ailog::info(func("getChatSessionId"), QStringLiteral("chatSessionKey: %1").arg(chatSessionKey));
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
    if (proxy)
        call.ok({{QStringLiteral("chat_sess_id"), proxy->getChatSessionId()}});
    else
        call.fail(QStringLiteral("sessionProxy is null"));
    return 0;
}

void VIraduzuIpcClientSessionApiHandle::onHandleResponseResult(const QString& taskId,
                                                               const mirelo::VIraduzuIpcResult& result)
{
    ipccore::deliverResponse(handleName(), m_requestIdJsCallBack, taskId, result);
    if (!m_requestIdJsCallBack.contains(taskId))
        m_requestSessionKeys.remove(taskId);
}
