/*
 * Keeps a map from chat session keys to session proxies and routes each request to the proxy of
 * its key. Creation makes a key, stores a proxy under it and gives the page an object carrying
 * that key; later calls read the key back from the object and look the proxy up. Destruction takes
 * the entry out of the map, so a later call with the same key finds no proxy.
 */
#include "viraduzuipcclientsessionapihandle.h"

#include "copilot/copilotutils.h"
#include "host/kailog.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"
#include "jsobject/ksingleton.h"

namespace {

const ailog::ClassFuncs func(QStringLiteral("VIraduzuIpcClientSessionApiHandle"));

} // namespace

VIraduzuIpcClientSessionApiHandle::VIraduzuIpcClientSessionApiHandle(QObject* parent)
    : FamilyHandle(parent, {QStringLiteral("VIraduzuIpcClientSessionApiHandle"), ipccore::ArgsCheck::JsonArgs,
                            ipcmethods::Data::Object, QStringLiteral("sessionProxy is null"), false, true})
{
}

VIraduzuIpcClientSessionApiHandle::~VIraduzuIpcClientSessionApiHandle()
{
    // Sessions the page never destroyed end with the handle (an open one sends its close).
    const QList<DErazeviVerezoSessionProxy*> proxies = m_sessionProxies.values();
    // Emptied before the deletions, so a lookup made while a proxy is being destroyed cannot
    // return a dying one. The list holds its own copy of the pointers and is unaffected by the
    // clear.
    m_sessionProxies.clear();
    qDeleteAll(proxies);
}

VIraduzuIpcClientSessionApiHandle* VIraduzuIpcClientSessionApiHandle::instance()
{
    return kjs::applicationChild<VIraduzuIpcClientSessionApiHandle>();
}

std::optional<QString> VIraduzuIpcClientSessionApiHandle::sendRow(const ipcmethods::Row& row,
                                                                  const ipccore::RequestInput& input,
                                                                  const QString& chatSessionKey)
{
    // For an unknown key value() gives a null pointer and, unlike operator[], adds no entry;
    // nullopt then says that nothing was sent.
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
    if (!proxy)
        return std::nullopt;
    if (!row.ipcMethod)
        return proxy->copilotIpcAsyncCall(ipccore::ipcArgument(input.record(row)), this, ipccore::responseSlot());
    return proxy->sendParams(input.method, input.params(row), this, ipccore::responseSlot());
}

int VIraduzuIpcClientSessionApiHandle::createCopilotClientSessionProxy(kjs::Call& call)
{
    const QString name = func("createCopilotClientSessionProxy");
    const QString key = QStringLiteral("chatsession_%1").arg(copilotutils::createCompactUuid());
    ailog::info(name, QStringLiteral("chatSessionKey: %1").arg(key));

    // The key is new, so normally nothing is found. Should it exist, the stored proxy is kept:
    // insert would replace the pointer and leave the old proxy without an owner.
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(key);
    if (proxy) {
        ailog::warning(name, QStringLiteral("copilotClientSessionProxy has been created, chatSessionKey: %1").arg(key));
    } else {
        proxy = new DErazeviVerezoSessionProxy(nullptr, QString());
        m_sessionProxies.insert(key, proxy);
    }
    // Reduces the answer to 0 or 1: an attachObject code of -5, say, is returned as 1, the same as
    // a missing core.
    return KJObjCopilotIpcClientSession::handOut(call.result(), key) == 0 ? 0 : 1;
}

int VIraduzuIpcClientSessionApiHandle::destroyCopilotClientSessionProxy(kjs::Call& call)
{
    const QString chatSessionKey = call.userData();
    ailog::info(func("destroyCopilotClientSessionProxy"), QStringLiteral("chatSessionKey: %1").arg(chatSessionKey));
    // An unknown key, or a second destroy of the same session, changes nothing and still returns
    // 0.
    destroySessionProxy(chatSessionKey);
    return 0;
}

void VIraduzuIpcClientSessionApiHandle::destroySessionProxy(const QString& chatSessionKey)
{
    ailog::info(func("destroyCopilotClientSessionProxy"), QStringLiteral("chatSessionKey: %1").arg(chatSessionKey));
    DErazeviVerezoSessionProxy* proxy = m_sessionProxies.value(chatSessionKey);
    if (!proxy)
        return;
    // The entry goes first, so no lookup can reach the proxy while its requests are dropped and it
    // is deleted. The key is used again after the removal, so callers must not pass a reference to
    // the key stored in the map.
    m_sessionProxies.remove(chatSessionKey);
    m_requests.dropOwnedBy(chatSessionKey);
    delete proxy;
}

// The outcome is written into the call's answer, so 0 is returned even when the session no longer
// exists.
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
