#include "kjobjcopilot.h"

#include <orvlite/kjsapiutil.h>

#include "copilot/kcommonaihandle.h"
#include "copilot/viraduzuhandle.h"
#include "host/kailog.h"

VIraduzuHandle* KJObjCopilot::handleOf(const QString& copilotId)
{
    KCommonAIHandle* common = KCommonAIHandle::instance();
    return common ? common->getCopilotHandle(copilotId).data() : nullptr;
}

namespace {

// What a method body gets once the object, its handle and (when asked for) its JSON
// argument have been found.
struct CopilotCall
{
    VIraduzuHandle& handle;
    const JSCallContext* context;
    JSApiArguments* arguments;
    KJSVariant* result;
    IJSONValue* json; // argument 1, when the method takes a JSON object

    QString text(const char* name) const
    {
        return json ? json->getString(QLatin1String(name), QString()) : QString();
    }
    // The object member as a map; false when absent.
    bool object(const char* name, QVariantMap* map) const
    {
        IJSONValue* member = nullptr;
        if (!json || FAILED(json->getObject(QLatin1String(name), &member)) || !member)
            return false;
        KComPtr<IJSONValue> owned(member);
        *map = KJSApiUtil::v8JsonValueToQVariantMap(owned.get());
        return true;
    }
    QVariantMap wholeMap() const { return KJSApiUtil::v8JsonValueToQVariantMap(json); }
    PendingJsCallBack callback(int index) const
    {
        return PendingJsCallBack{context ? *context : JSCallContext(), kjs::readValue(arguments, index)};
    }
};

using CopilotBody = int (*)(const CopilotCall&, const QString& method);

// "empty this", "empty inner", then "empty json obj" for methods taking a JSON object.
template <CopilotBody Body, bool TakesJson>
int copilotMethod(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                  KJSVariant* result, KJSVariant* error, const QString& method)
{
    if (!object)
        return kjs::setError(error, QStringLiteral("empty this"));
    VIraduzuHandle* handle = KJObjCopilot::handleOf(kjs::userDataText(object));
    if (!handle)
        return kjs::setError(error, QStringLiteral("empty inner"));
    KComPtr<IJSONValue> json;
    if (TakesJson) {
        json = kjs::readJson(arguments, 0);
        if (!json)
            return kjs::setError(error, QStringLiteral("empty json obj"));
    }
    return Body(CopilotCall{*handle, context, arguments, result, json.get()}, method);
}

// A failed parameter check: warning, failure result, status 1.
int refuse(const CopilotCall& call, const QString& method, const QString& text)
{
    ailog::warning(QStringLiteral("KJObjCopilot::") + method,
                   QStringLiteral("%1, errorMsg: %2").arg(ailog::copilotPrefix(call.handle.copilotId()), text));
    kjs::setFailure(call.result, text);
    return 1;
}

QString paraIsEmpty(const char* name)
{
    return QStringLiteral("%1 para is empty").arg(QLatin1String(name));
}

QString isEmpty(const char* name)
{
    return QStringLiteral("%1 is empty").arg(QLatin1String(name));
}

int receiveQuestion(const CopilotCall& call, const QString& method)
{
    if (call.text("bubble_id").isEmpty())
        return refuse(call, method, paraIsEmpty("bubble_id"));
    call.handle.receiveQuestion(call.wholeMap(), call.callback(1));
    kjs::setSuccess(call.result);
    return 0;
}

int stopQuestion(const CopilotCall& call, const QString& method)
{
    if (call.text("bubble_id").isEmpty())
        return refuse(call, method, paraIsEmpty("bubble_id"));
    call.handle.stopQuestion({{QStringLiteral("bubble_id"), call.text("bubble_id")},
                              {QStringLiteral("msg_seq"), call.text("msg_seq")},
                              {QStringLiteral("event_type"), call.text("event_type")}});
    kjs::setSuccess(call.result);
    return 0;
}

int triggerBubble(const CopilotCall& call, const QString& method)
{
    const QString triggerType = call.text("trigger_type");
    if (triggerType.isEmpty())
        return refuse(call, method, paraIsEmpty("trigger_type"));
    QVariantMap data;
    if (!call.object("data", &data))
        return refuse(call, method, QStringLiteral("%1 para data is null").arg(QStringLiteral("data")));
    if (data.value(QStringLiteral("bubble_id")).toString().isEmpty()
        && data.value(QStringLiteral("trigger_id")).toString().isEmpty()) {
        return refuse(call, method,
                      QStringLiteral("%1 para and %2 para both are empty")
                          .arg(QStringLiteral("bubble_id"), QStringLiteral("trigger_id")));
    }
    call.handle.triggerBubble(triggerType, data, call.callback(1));
    kjs::setSuccess(call.result);
    return 0;
}

int notifyEvent(const CopilotCall& call, const QString& method)
{
    const QString eventType = call.text("event_type");
    if (eventType.isEmpty())
        return refuse(call, method, paraIsEmpty("event_type"));
    QVariantMap data;
    call.object("data", &data);
    call.handle.notifyEvent(eventType, data);
    kjs::setSuccess(call.result);
    return 0;
}

int dispatchBubbleId(const CopilotCall& call, const QString& method)
{
    const QString key = call.text("create_bubble_key");
    if (key.isEmpty())
        return refuse(call, method, paraIsEmpty("create_bubble_key"));
    const QString bubbleId = call.text("bubble_id");
    if (bubbleId.isEmpty())
        return refuse(call, method, paraIsEmpty("bubble_id"));
    call.handle.dispatchBubbleId({{QStringLiteral("create_bubble_key"), key}, {QStringLiteral("bubble_id"), bubbleId}});
    kjs::setSuccess(call.result);
    return 0;
}

int triggerQuote(const CopilotCall& call, const QString& method)
{
    const QString quoteId = call.text("quote_id");
    if (quoteId.isEmpty())
        return refuse(call, method, isEmpty("quote_id"));
    call.handle.triggerQuote(quoteId);
    kjs::setSuccess(call.result);
    return 0;
}

int clearQuote(const CopilotCall& call, const QString& method)
{
    const QString quoteId = call.text("quote_id");
    if (quoteId.isEmpty())
        return refuse(call, method, isEmpty("quote_id"));
    call.handle.clearQuote(quoteId);
    kjs::setSuccess(call.result);
    return 0;
}

int getAction(const CopilotCall& call, const QString& method)
{
    const QString actionType = call.text("action_type");
    if (actionType.isEmpty())
        return refuse(call, method, isEmpty("action_type"));
    kjs::setSuccess(call.result, call.handle.getAction(actionType));
    return 0;
}

int getIcon(const CopilotCall& call, const QString&)
{
    // Only a list counts; each element is read as text.
    QStringList ids;
    const QVariant iconIds = call.wholeMap().value(QStringLiteral("icon_ids"));
    for (const KJSVariant& iconId : KJSApiUtil::getArgList(iconIds.toList()))
        ids.append(iconId.toText(QString()));
    const QVariantMap icons = call.handle.getIcon(ids, call.text("theme"));
    QVariantList list;
    for (auto it = icons.constBegin(); it != icons.constEnd(); ++it)
        list.append(QVariantMap{{QStringLiteral("icon_id"), it.key()}, {QStringLiteral("icon_data"), it.value().toString()}});
    kjs::setSuccess(call.result, QVariantMap{{QStringLiteral("data"), list}});
    return 0;
}

int getSceneSign(const CopilotCall& call, const QString&)
{
    kjs::setSuccess(call.result, call.handle.getSceneSign());
    return 0;
}

int checkFunctionSupport(const CopilotCall& call, const QString&)
{
    kjs::setSuccess(call.result, call.handle.checkFunctionSupport(call.wholeMap()));
    return 0;
}

int createBubbleId(const CopilotCall& call, const QString&)
{
    kjs::setSuccess(call.result, QVariantMap{{QStringLiteral("bubble_id"), call.handle.createBubbleId()}});
    return 0;
}

template <void (VIraduzuHandle::*Register)(const PendingJsCallBack&)>
int registerCallback(const CopilotCall& call, const QString&)
{
    (call.handle.*Register)(call.callback(0));
    kjs::setSuccess(call.result);
    return 0;
}

// Binds a body and its method name into a handler of the member table.
#define COPILOT_METHOD(name, body, takesJson)                                                                      \
    [](IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,  \
       KJSVariant* error) {                                                                                       \
        return copilotMethod<body, takesJson>(object, context, arguments, result, error, QStringLiteral(name));   \
    }

template <int (VIraduzuHandle::*Operation)(IJSExtentionObject*, const JSCallContext*, JSApiArguments*, KJSVariant*,
                                           KJSVariant*)>
constexpr JSMethodHandler forward = &kjs::forwardByUserData<&KJObjCopilot::handleOf, Operation>;

} // namespace

KJSMemberList KJObjCopilot::members()
{
    using namespace kjs;
    const JSParamSpec json = jsonParam();
    const JSParamSpec callback = callbackParam();
    return {
        method(L"getChatSession", kMethodFlags, VT_UNKNOWN, forward<&VIraduzuHandle::getChatSession>),
        method(L"destroy", kObjectMethodFlags, KJSHostObject, forward<&VIraduzuHandle::destroy>),
        method(L"registerEventNotify", kObjectMethodFlags, KJSHostObject,
               COPILOT_METHOD("registerEventNotify", registerCallback<&VIraduzuHandle::registerEventNotify>, false),
               {callback}),
        method(L"registerReplyQuestionCb", kObjectMethodFlags, KJSHostObject,
               COPILOT_METHOD("registerReplyQuestionCb", registerCallback<&VIraduzuHandle::registerReplyQuestionCb>,
                              false),
               {callback}),
        method(L"receiveQuestion", kMethodFlags, KJSHostObject, COPILOT_METHOD("receiveQuestion", receiveQuestion, true),
               {json, callback}),
        method(L"stopQuestion", kMethodFlags, KJSHostObject, COPILOT_METHOD("stopQuestion", stopQuestion, true), {json}),
        method(L"triggerBubble", kMethodFlags, KJSHostObject, COPILOT_METHOD("triggerBubble", triggerBubble, true),
               {json, callback}),
        method(L"notifyEvent", kMethodFlags, KJSHostObject, COPILOT_METHOD("notifyEvent", notifyEvent, true), {json}),
        method(L"dispatchBubbleId", kMethodFlags, KJSHostObject,
               COPILOT_METHOD("dispatchBubbleId", dispatchBubbleId, true), {json}),
        method(L"getIcon", kMethodFlags, KJSHostObject, COPILOT_METHOD("getIcon", getIcon, true), {json}),
        method(L"getSceneSign", kObjectMethodFlags, KJSHostObject, COPILOT_METHOD("getSceneSign", getSceneSign, false)),
        method(L"getUserSessList", kObjectMethodFlags, KJSHostObject, forward<&VIraduzuHandle::getUserSessList>,
               {json, callback}),
        method(L"getSessMsgHistory", kObjectMethodFlags, KJSHostObject, forward<&VIraduzuHandle::getSessMsgHistory>,
               {json, callback}),
        method(L"reportSessMsgHistory", kObjectMethodFlags, KJSHostObject,
               forward<&VIraduzuHandle::reportSessMsgHistory>, {json, callback}),
        method(L"registerSceneNotify", kObjectMethodFlags, KJSHostObject,
               COPILOT_METHOD("registerSceneNotify", registerCallback<&VIraduzuHandle::registerSceneNotify>, false),
               {callback}),
        method(L"triggerQuote", kObjectMethodFlags, KJSHostObject, COPILOT_METHOD("triggerQuote", triggerQuote, true),
               {json}),
        method(L"clearQuote", kObjectMethodFlags, KJSHostObject, COPILOT_METHOD("clearQuote", clearQuote, true),
               {json}),
        method(L"getAction", kObjectMethodFlags, KJSHostObject, COPILOT_METHOD("getAction", getAction, true), {json}),
        method(L"registerQuoteNotify", kObjectMethodFlags, KJSHostObject,
               COPILOT_METHOD("registerQuoteNotify", registerCallback<&VIraduzuHandle::registerQuoteNotify>, false),
               {callback}),
        method(L"checkFunctionSupport", kObjectMethodFlags, KJSHostObject,
               COPILOT_METHOD("checkFunctionSupport", checkFunctionSupport, true), {json}),
        method(L"createBubbleId", kObjectMethodFlags, KJSHostObject,
               COPILOT_METHOD("createBubbleId", createBubbleId, false)),
    };
}
