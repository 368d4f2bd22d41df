/*
 * Keeps chat sessions apart by a text key while they share one request core. Creating a session
 * makes the key, stores a proxy under it and hands the page an object that carries the key as user
 * data. Later calls on that object read the key back, look the proxy up and send through it.
 * Results of all sessions return to one slot, which passes them to m_requests by task id. A key is
 * usable from its creation until destroySessionProxy removes it; after that, lookups find no
 * proxy.
 */
#include "viraduzuipcclientsessionapihandle.h"

#include "copilot/copilotutils.h"
#include "host/kailog.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"

namespace {

// Built on the first call and kept until exit, so the returned reference can be held.
const QString& handleName()
{
    static const QString name = QStringLiteral("VIraduzuIpcClientSessionApiHandle");
    return name;
}

// The flag only selects the form of the data argument: true asks for an object, false also accepts
// a call without one. The refusal text is the one getChatSessionId gives for an unknown key.
ipccore::RequestPolicy policy(bool dataRequired)
{
    return {handleName(), ipccore::ArgsCheck::JsonArgs,
            dataRequired ? ipccore::DataForm::Object : ipccore::DataForm::OptionalObject,
            QStringLiteral("sessionProxy is null")};
}

QString func(const char* operation)
{
    return ailog::qualified(handleName(), operation);
}

} // namespace

VIraduzuIpcClientSessionApiHandle::VIraduzuIpcClientSessionApiHandle(QObject* parent)
    : QObject(parent), m_requests(ipccore::AnswerWording::ofHandle(handleName()))
{
}

VIraduzuIpcClientSessionApiHandle::~VIraduzuIpcClientSessionApiHandle()
{
    // Sessions the page never destroyed end with the handle (an open one sends its close).
    const QList<DErazeviVerezoSessionProxy*> proxies = m_sessionProxies.values();
    // The proxies are already copied to the list, so the map can be emptied first. Code that runs
    // while a proxy closes then finds no entry instead of a pointer to an object being deleted.
    // m_requests still exists here, because members are destroyed after this body.
    m_sessionProxies.clear();
    qDeleteAll(proxies);
}

VIraduzuIpcClientSessionApiHandle* VIraduzuIpcClientSessionApiHandle::instance()
{
    return ipccore::applicationHandle<VIraduzuIpcClientSessionApiHandle>();
}

// Derives the data rule from the operation itself: getChatSession gives true, so its object is
// required, while closeSession gives false and may come without one. Another operation that can do
// without data has to be added to this comparison.
int VIraduzuIpcClientSessionApiHandle::startRequest(const QString& name, ProxyOperation operation, kjs::Call& call)
{
    ipccore::logStart(handleName(), name);
    return unifyCopilotClientRequest(operation != &DErazeviVerezoSessionProxy::closeSession, operation, call);
}

int VIraduzuIpcClientSessionApiHandle::unifyCopilotClientRequest(bool dataRequired, ProxyOperation operation,
                                                                 kjs::Call& call)
{
    // The lambda below holds this key by reference, so it may run only until this method returns;
    // storing it for later would leave a dangling reference.
    const QString chatSessionKey = call.userData();
    auto send = [this, &chatSessionKey, operation](const ipccore::RequestInput& input) {
        // QMap::value answers null for an unknown key and, unlike operator[], adds no entry for
        // it.
        DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
        if (!proxy || !operation)
            return ipccore::SendOutcome{};
        return ipccore::SendOutcome{true, (proxy->*operation)(QJsonObject::fromVariantMap(input.data), this,
                                                              ipccore::responseSlot(), input.source,
                                                              QJsonObject::fromVariantMap(input.ext))};
    };
    // The key goes along as the owner of the request, which is what lets destroySessionProxy drop
    // exactly this session's pending requests.
    return m_requests.unifyRequest(policy(dataRequired), false, operation != nullptr, send, call, chatSessionKey);
}

// Same path as unifyCopilotClientRequest, but the proxy method is fixed, data is always required
// and the whole input is packed into one argument instead of separate data, source and ext.
int VIraduzuIpcClientSessionApiHandle::copilotIpcAsyncCall(kjs::Call& call)
{
    const QString chatSessionKey = call.userData();
    auto send = [this, &chatSessionKey](const ipccore::RequestInput& input) {
        DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
        if (!proxy)
            return ipccore::SendOutcome{};
        const mirelo::VIraduzuIpcArg arg = ipccore::ipcArg(input, true);
        return ipccore::SendOutcome{
            true, proxy->copilotIpcAsyncCall(ipccore::ipcArgument(arg), this, ipccore::responseSlot())};
    };
    return m_requests.genericRequest(policy(true), send, call, chatSessionKey);
}

int VIraduzuIpcClientSessionApiHandle::createCopilotClientSessionProxy(kjs::Call& call)
{
    const QString name = func("createCopilotClientSessionProxy");
    const QString key = QStringLiteral("chatsession_%1").arg(copilotutils::createCompactUuid());
    ailog::info(name, QStringLiteral("chatSessionKey: %1").arg(key));

    // The key was made just above, so normally nothing is found. If an entry exists it is reused,
    // since inserting over it would lose the only pointer to the older proxy.
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(key);
    if (proxy) {
        ailog::warning(name, QStringLiteral("copilotClientSessionProxy has been created, chatSessionKey: %1").arg(key));
    } else {
        proxy = new DErazeviVerezoSessionProxy(nullptr, QString());
        m_sessionProxies.insert(key, proxy);
    }
    if (!proxy)
        return call.error(QStringLiteral("copilotClientSessionProxy is null"));
    // Any non-zero answer of handOut is reduced to status 1.
    return KJObjCopilotIpcClientSession::handOut(call.result(), key) == 0 ? 0 : 1;
}

// Answers 0 for an unknown key as well, so destroying the same session twice is no error for the
// page.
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
    // The entry goes first, then the pending requests, then the proxy. Anything triggered by the
    // delete therefore finds neither a proxy under this key nor a request waiting for it.
    m_sessionProxies.remove(chatSessionKey);
    m_requests.dropOwnedBy(chatSessionKey);
    delete proxy;
}

// The status is 0 in both cases: an unknown key is reported inside the result value, and the 1
// that fail() returns is deliberately not passed on as the handler's status.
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

// Every send passes this object as receiver, so results of different sessions mix here and only
// the task id tells them apart.
void VIraduzuIpcClientSessionApiHandle::onHandleResponseResult(const QString& taskId,
                                                               const mirelo::VIraduzuIpcResult& result)
{
    m_requests.deliver(taskId, result);
}
