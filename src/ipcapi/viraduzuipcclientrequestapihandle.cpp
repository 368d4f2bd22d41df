/*
 * Serves the Request object in two ways. Named requests and the generic call go through the
 * request core and are answered later in onHandleResponseResult, each kind over a proxy of its
 * own. The two configuration queries ask the named requests' proxy directly and return the result
 * within the call, so they leave no entry in the core. When no configuration is available, they
 * fail with a text instead of returning an empty object.
 */
#include "viraduzuipcclientrequestapihandle.h"

#include <QCoreApplication>

#include <orvlite/kjsapiutil.h>

#include "host/kailog.h"

namespace {

// The no-proxy text also serves the configuration queries, which do not pass through the core and
// report it themselves.
const ipccore::RequestPolicy& policy()
{
    static const ipccore::RequestPolicy value{QStringLiteral("VIraduzuIpcClientRequestApiHandle"),
                                            ipccore::ArgsCheck::JsonArgs, ipccore::DataForm::Object,
                                            QStringLiteral("m_copilotClientRequestProxy is null")};
    return value;
}

// Without a channel there is no configuration to hand back, not an empty one.
const QString& noLibraryText()
{
    static const QString text = QStringLiteral("copilot client library is not available");
    return text;
}

// Answers the call with the map as a JSON value. An empty map is answered like any other, because
// the callers have already turned away the unavailable case.
int answerMap(kjs::Call& call, const QVariantMap& map)
{
    // Starts as null, so a conversion that sets nothing passes on a null pointer and not an
    // indeterminate one.
    IJSONValue* value = nullptr;
    KJSApiUtil::variantMapToV8JsonValue(map, &value);
    KComPtr<IJSONValue> owned(value);
    return call.ok(owned.get());
}

} // namespace

VIraduzuIpcClientRequestApiHandle::VIraduzuIpcClientRequestApiHandle(QObject* parent)
    : QObject(parent), ProxyRequests(policy().handleName)
{
}

VIraduzuIpcClientRequestApiHandle::~VIraduzuIpcClientRequestApiHandle()
{
    // The guarded pointer reads null once its proxy is gone, so a proxy destroyed elsewhere is not
    // deleted twice, and deleting null does nothing. The proxy from lazyProxy is held by a
    // unique_ptr and needs no line here.
    delete m_copilotIpcCallProxy.data();
}

VIraduzuIpcClientRequestApiHandle* VIraduzuIpcClientRequestApiHandle::instance()
{
    return ipccore::applicationHandle<VIraduzuIpcClientRequestApiHandle>();
}

int VIraduzuIpcClientRequestApiHandle::startRequest(const QString& name, ProxyOperation operation,
                                                    kjs::Call& call)
{
    ipccore::logStart(policy().handleName, name);
    return unifyCopilotClientRequest(operation, call);
}

int VIraduzuIpcClientRequestApiHandle::unifyCopilotClientRequest(ProxyOperation operation,
                                                                 kjs::Call& call)
{
    auto send = [this, operation](const ipccore::RequestInput& input) {
        DErazeviVerezoRequestProxy* proxy = lazyProxy(QString());
        // A null operation is not refused by the core, which gets false for operationRequired, so
        // it must be stopped before the call through the pointer below.
        if (!proxy || !operation)
            return ipccore::SendOutcome{};
        // The policy reads the page's data as an object, but this proxy takes text, so the compact
        // JSON form in dataText is sent instead of input.data.
        return ipccore::SendOutcome{true, (proxy->*operation)(input.dataText, this, ipccore::responseSlot(),
                                                              input.source, QJsonObject::fromVariantMap(input.ext))};
    };
    return m_requests.unifyRequest(policy(), false, operation != nullptr, send, call);
}

// Uses a session proxy of its own and not the one behind the named requests. Both kinds of request
// still wait in the same core and are answered through the same slot.
int VIraduzuIpcClientRequestApiHandle::copilotIpcAsyncCall(kjs::Call& call)
{
    auto send = [this](const ipccore::RequestInput& input) {
        // The guarded proxy is made anew whenever it is gone.
        if (!m_copilotIpcCallProxy)
            m_copilotIpcCallProxy = new DErazeviVerezoSessionProxy(nullptr, QString());
        if (!m_copilotIpcCallProxy)
            return ipccore::SendOutcome{};
        // With false the record carries the data object as JSON text. The local must outlive the
        // call, because the generic argument only points at it.
        const mirelo::VIraduzuIpcArg arg = ipccore::ipcArg(input, false);
        return ipccore::SendOutcome{
            true, m_copilotIpcCallProxy->copilotIpcAsyncCall(ipccore::ipcArgument(arg), this, ipccore::responseSlot())};
    };
    return m_requests.genericRequest(policy(), send, call);
}

// Fetches the configuration and returns it in the same call. It ends in one of three ways: the
// no-proxy text, the text for an unavailable library, or the map itself.
int VIraduzuIpcClientRequestApiHandle::getCopilotCommonConfig(kjs::Call& call)
{
    static const ailog::Func func(policy().handleName, "getCopilotCommonConfig");
    ailog::info(func, {L"start reqeust"});
    DErazeviVerezoRequestProxy* proxy = lazyProxy(QString());
    if (!proxy)
        return call.fail(policy().noProxyText);
    // Starts as false, so the configuration counts as missing unless the proxy says otherwise. The
    // flag decides, not the map: an empty map with the flag set is still a valid answer.
    bool available = false;
    const QVariantMap config = proxy->getCopilotCommonConfig(&available);
    if (!available) {
        ailog::warning(func, {noLibraryText()});
        return call.fail(noLibraryText());
    }
    ailog::info(func, {L"copilotCommonConfig: ", ailog::json(config, m_commonConfigText)});
    return answerMap(call, config);
}

// Works like getCopilotCommonConfig, but first needs a JSON argument from the page, which is
// handed to the proxy as the scene sign.
int VIraduzuIpcClientRequestApiHandle::getCopilotSceneConfig(kjs::Call& call)
{
    static const ailog::Func func(policy().handleName, "getCopilotSceneConfig");
    ailog::info(func, {L"start reqeust"});
    // Checked before lazyProxy, so a call with unusable arguments does not create the proxy, and
    // before jsonMap, which reads those arguments.
    if (!call.jsonArgs())
        return 1;
    DErazeviVerezoRequestProxy* proxy = lazyProxy(QString());
    if (!proxy)
        return call.fail(policy().noProxyText);
    const QVariantMap sceneSign = call.jsonMap();
    ailog::info(func, {L"copilotSceneSign: ", ailog::json(sceneSign)});
    bool available = false;
    const QVariantMap config = proxy->getCopilotSceneConfig(sceneSign, &available);
    // Tested before the map is logged or answered, so a map without a valid flag does not reach
    // the page.
    if (!available) {
        ailog::warning(func, {noLibraryText()});
        return call.fail(noLibraryText());
    }
    ailog::info(func, {L"copilotCommonCfg: ", ailog::json(config, m_sceneConfigText)});
    return answerMap(call, config);
}

// Answers from both the named requests' proxy and the generic call's proxy arrive here, told apart
// by task id alone. The ids of the two must not collide, since a repeated id replaces the callback
// already waiting under it.
void VIraduzuIpcClientRequestApiHandle::onHandleResponseResult(const QString& taskId,
                                                               const mirelo::VIraduzuIpcResult& result)
{
    m_requests.deliver(taskId, result);
}
