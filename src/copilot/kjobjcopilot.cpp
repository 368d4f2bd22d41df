#include "kjobjcopilot.h"

#include "copilot/kcommonaihandle.h"
#include "copilot/viraduzuhandle.h"

VIraduzuHandle* KJObjCopilot::handleOf(const QString& copilotId)
{
    KCommonAIHandle* common = KCommonAIHandle::instance();
    VIraduzuHandle* handle = common ? common->getCopilotHandle(copilotId).data() : nullptr;
    // An ended instance answers at once as it will once deleted: nothing more goes out
    // for it, from the copilot or its chat session.
    return handle && !handle->hasEnded() ? handle : nullptr;
}

KJSMemberList KJObjCopilot::members()
{
    using namespace kjs;
    using Handle = VIraduzuHandle;
    using Copilot = ByUserData<&KJObjCopilot::handleOf>;
    using On = Bind<Copilot>;
    using OnJson = Bind<WithJson<Copilot>>; // "empty json obj" before the member runs
    // These only describe parameters. Listing json does not bring the JSON check with it, as that
    // comes from binding through OnJson: getUserSessList, getSessMsgHistory and
    // reportSessMsgHistory list json but are bound through On, so they run without it.
    const JSParamSpec json = jsonParam();
    const JSParamSpec callback = callbackParam();
    // Every entry needs a flag set and a result type, and one does not follow from the other:
    // getIcon and getSceneSign both use KJSHostObject but have different flags. getChatSession
    // alone is declared with VT_UNKNOWN. When adding a member, choose the binding by whether the
    // JSON check should run before it.
    return {
        method(L"getChatSession", kMethodFlags, VT_UNKNOWN, On::to<&Handle::getChatSession>),
        method(L"destroy", kObjectMethodFlags, KJSHostObject, On::to<&Handle::destroy>),
        method(L"registerEventNotify", kObjectMethodFlags, KJSHostObject, On::to<&Handle::registerEventNotify>,
               {callback}),
        method(L"registerReplyQuestionCb", kObjectMethodFlags, KJSHostObject,
               On::to<&Handle::registerReplyQuestionCb>, {callback}),
        method(L"receiveQuestion", kMethodFlags, KJSHostObject, OnJson::to<&Handle::receiveQuestion>,
               {json, callback}),
        method(L"stopQuestion", kMethodFlags, KJSHostObject, OnJson::to<&Handle::stopQuestion>, {json}),
        method(L"triggerBubble", kMethodFlags, KJSHostObject, OnJson::to<&Handle::triggerBubble>, {json, callback}),
        method(L"notifyEvent", kMethodFlags, KJSHostObject, OnJson::to<&Handle::notifyEvent>, {json}),
        method(L"dispatchBubbleId", kMethodFlags, KJSHostObject, OnJson::to<&Handle::dispatchBubbleId>, {json}),
        method(L"getIcon", kMethodFlags, KJSHostObject, OnJson::to<&Handle::getIcon>, {json}),
        method(L"getSceneSign", kObjectMethodFlags, KJSHostObject, On::to<&Handle::getSceneSign>),
        method(L"getUserSessList", kObjectMethodFlags, KJSHostObject, On::to<&Handle::getUserSessList>,
               {json, callback}),
        method(L"getSessMsgHistory", kObjectMethodFlags, KJSHostObject, On::to<&Handle::getSessMsgHistory>,
               {json, callback}),
        method(L"reportSessMsgHistory", kObjectMethodFlags, KJSHostObject, On::to<&Handle::reportSessMsgHistory>,
               {json, callback}),
        method(L"registerSceneNotify", kObjectMethodFlags, KJSHostObject, On::to<&Handle::registerSceneNotify>,
               {callback}),
        method(L"triggerQuote", kObjectMethodFlags, KJSHostObject, OnJson::to<&Handle::triggerQuote>, {json}),
        method(L"clearQuote", kObjectMethodFlags, KJSHostObject, OnJson::to<&Handle::clearQuote>, {json}),
        method(L"getAction", kObjectMethodFlags, KJSHostObject, OnJson::to<&Handle::getAction>, {json}),
        method(L"registerQuoteNotify", kObjectMethodFlags, KJSHostObject, On::to<&Handle::registerQuoteNotify>,
               {callback}),
        method(L"checkFunctionSupport", kObjectMethodFlags, KJSHostObject, OnJson::to<&Handle::checkFunctionSupport>,
               {json}),
        method(L"createBubbleId", kObjectMethodFlags, KJSHostObject, On::to<&Handle::createBubbleId>),
    };
}
