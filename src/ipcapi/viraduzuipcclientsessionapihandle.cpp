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

int VIraduzuIpcClientSessionApiHandle::startRequest(const QString& name, const QString& chatSessionKey,
                                                    bool dataRequired, ProxyOperation operation,
                                                    IJSExtentionObject* object, const JSCallContext* context,
                                                    JSApiArguments* arguments, KJSVariant* result,
                                                    KJSVariant* error)
{
    ailog::info(handleName() + QStringLiteral("::") + name, QStringLiteral("start reqeust"));
    return unifyCopilotClientRequest(chatSessionKey, dataRequired, operation, object, context, arguments, result,
                                     error);
}

int VIraduzuIpcClientSessionApiHandle::unifyCopilotClientRequest(const QString& chatSessionKey, bool dataRequired,
                                                                 ProxyOperation operation,
                                                                 IJSExtentionObject* object,
                                                                 const JSCallContext* context,
                                                                 JSApiArguments* arguments, KJSVariant* result,
                                                                 KJSVariant* error)
{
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
                                 object, context, arguments, result, error);
}

int VIraduzuIpcClientSessionApiHandle::copilotIpcAsyncCall(const QString& chatSessionKey,
                                                           IJSExtentionObject* object,
                                                           const JSCallContext* context, JSApiArguments* arguments,
                                                           KJSVariant* result, KJSVariant* error)
{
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
    return ipccore::genericRequest(policy(true), send, m_requestIdJsCallBack, object, context, arguments, result,
                                   error);
}

int VIraduzuIpcClientSessionApiHandle::createCopilotClientSessionProxy(IJSExtentionObject*, const JSCallContext*,
                                                                       JSApiArguments*, KJSVariant* result,
                                                                       KJSVariant* error)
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
        return kjs::setError(error, QStringLiteral("copilotClientSessionProxy is null"));
    return KJObjCopilotIpcClientSession::handOut(result, key) == 0 ? 0 : 1;
}

int VIraduzuIpcClientSessionApiHandle::destroyCopilotClientSessionProxy(const QString& chatSessionKey,
                                                                        IJSExtentionObject*, const JSCallContext*,
                                                                        JSApiArguments*, KJSVariant*, KJSVariant*)
{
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

int VIraduzuIpcClientSessionApiHandle::getChatSessionId(const QString& chatSessionKey, IJSExtentionObject*,
                                                        const JSCallContext*, JSApiArguments*, KJSVariant* result,
                                                        KJSVariant*)
{
    ailog::info(func("getChatSessionId"), QStringLiteral("chatSessionKey: %1").arg(chatSessionKey));
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
    if (proxy)
        kjs::setSuccess(result, QVariantMap{{QStringLiteral("chat_sess_id"), proxy->getChatSessionId()}});
    else
        kjs::setFailure(result, QStringLiteral("sessionProxy is null"));
    return 0;
}

void VIraduzuIpcClientSessionApiHandle::onHandleResponseResult(const QString& taskId,
                                                               const mirelo::VIraduzuIpcResult& result)
{
    ipccore::deliverResponse(handleName(), m_requestIdJsCallBack, taskId, result);
    if (!m_requestIdJsCallBack.contains(taskId))
        m_requestSessionKeys.remove(taskId);
}
