/*
 * Forwards page requests to one of two proxies and answers two configuration queries directly.
 * sendRow picks the proxy by whether the row has an ipcMethod, and the answers come later through
 * the response slot. The configuration getters do not pass through sendRow: they ask the request
 * proxy, wait for its map and answer within the same call. Both paths share that request proxy,
 * and whichever runs first creates it.
 */
#include "viraduzuipcclientrequestapihandle.h"

#include <QCoreApplication>

#include <orvlite/kjsapiutil.h>

#include "host/kailog.h"
#include "jsobject/ksingleton.h"

namespace {

// Without a channel there is no configuration to hand back, not an empty one.
const QString& noLibraryText()
{
    static const QString text = QStringLiteral("copilot client library is not available");
    return text;
}

int answerMap(kjs::Call& call, const QVariantMap& map)
{
    IJSONValue* value = nullptr;
    KJSApiUtil::variantMapToV8JsonValue(map, &value);
    // Takes over the reference returned in value without adding one, and releases it on leaving,
    // after call.ok has used the object.
    KComPtr<IJSONValue> owned(value);
    return call.ok(owned.get());
}

} // namespace

VIraduzuIpcClientRequestApiHandle::VIraduzuIpcClientRequestApiHandle(QObject* parent)
    : FamilyHandle(parent, {QStringLiteral("VIraduzuIpcClientRequestApiHandle"), ipccore::ArgsCheck::JsonArgs,
                            ipcmethods::Data::ObjectText, QStringLiteral("m_copilotClientRequestProxy is null")})
{
}

VIraduzuIpcClientRequestApiHandle::~VIraduzuIpcClientRequestApiHandle()
{
    // A QPointer does not own its object, so the proxy is deleted by hand. If it was destroyed
    // elsewhere the pointer already reads null, and deleting null does nothing.
    delete m_copilotIpcCallProxy.data();
}

VIraduzuIpcClientRequestApiHandle* VIraduzuIpcClientRequestApiHandle::instance()
{
    return kjs::applicationChild<VIraduzuIpcClientRequestApiHandle>();
}

std::optional<QString> VIraduzuIpcClientRequestApiHandle::sendRow(const ipcmethods::Row& row,
                                                                  const ipccore::RequestInput& input, const QString&)
{
    // A row without ipcMethod goes over the session channel with its whole record as the argument;
    // other rows go below as method name and parameters.
    if (!row.ipcMethod) {
        // The guarded proxy is made anew whenever it is gone.
        if (!m_copilotIpcCallProxy)
            m_copilotIpcCallProxy = new DErazeviVerezoSessionProxy(nullptr, QString());
        return m_copilotIpcCallProxy->copilotIpcAsyncCall(ipccore::ipcArgument(input.record(row)), this,
                                                          ipccore::responseSlot());
    }
    return ipccore::lazy(m_copilotClientRequestProxy, QString())
        ->sendParams(input.method, input.params(row), this, ipccore::responseSlot());
}

int VIraduzuIpcClientRequestApiHandle::getCopilotCommonConfig(kjs::Call& call)
{
    // Built once, on the first call; the constructor gives every handle the same name, so the kept
    // value fits later calls too.
    static const ailog::Func func(m_policy.handleName, "getCopilotCommonConfig");
    ailog::info(func, {L"start reqeust"});
    DErazeviVerezoRequestProxy* proxy = ipccore::lazy(m_copilotClientRequestProxy, QString());
    bool available = false;
    // The flag alone decides between failure and success: an empty map with available set to true
    // is still answered as a success.
    const QVariantMap config = proxy->getCopilotCommonConfig(&available);
    if (!available) {
        ailog::warning(func, {noLibraryText()});
        return call.fail(noLibraryText());
    }
    ailog::info(func, {L"copilotCommonConfig: ", ailog::json(config, m_commonConfigText)});
    return answerMap(call, config);
}

int VIraduzuIpcClientRequestApiHandle::getCopilotSceneConfig(kjs::Call& call)
{
    static const ailog::Func func(m_policy.handleName, "getCopilotSceneConfig");
    ailog::info(func, {L"start reqeust"});
    // Ends the call with 1 before the request proxy is asked for or jsonMap() is read.
    if (!call.jsonArgs())
        return 1;
    DErazeviVerezoRequestProxy* proxy = ipccore::lazy(m_copilotClientRequestProxy, QString());
    const QVariantMap sceneSign = call.jsonMap();
    ailog::info(func, {L"copilotSceneSign: ", ailog::json(sceneSign)});
    bool available = false;
    const QVariantMap config = proxy->getCopilotSceneConfig(sceneSign, &available);
    if (!available) {
        ailog::warning(func, {noLibraryText()});
        return call.fail(noLibraryText());
    }
    ailog::info(func, {L"copilotCommonCfg: ", ailog::json(config, m_sceneConfigText)});
    return answerMap(call, config);
}
