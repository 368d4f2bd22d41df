/*
 * Builds the table that binds the page's method names to C++ methods. On a call, the copilot id
 * carried by the page object is looked up, leading to the copilot and from there to its chat
 * session. Session methods run on that handle; the listener methods run on the shared event handle
 * and take the session as an argument.
 */
#include "kjobjchatsession.h"

#include "chatsession/kchatsessioneventhandle.h"
#include "chatsession/kchatsessionhandle.h"
#include "copilot/kjobjcopilot.h"
#include "copilot/viraduzuhandle.h"
#include "jsobject/kjsonvalue.h"

KChatSessionHandle* KJObjChatSession::handleOf(const QString& copilotId)
{
    // Looked up by id each time, with no pointer kept between calls; null comes back when either
    // the copilot or its chat session is missing.
    VIraduzuHandle* copilot = KJObjCopilot::handleOf(copilotId);
    return copilot ? copilot->chatSessionHandle().data() : nullptr;
}

namespace {

using Session = kjs::ByUserData<&KJObjChatSession::handleOf>;

// The listener methods run on the event handle, for the object's chat session.
struct SessionEvents
{
    static kjs::HandleFor<KChatSessionEventHandle, KChatSessionHandle> find(kjs::Call& call)
    {
        KChatSessionHandle* session = Session::find(call);
        if (!session)
            return {};
        // The event handle is null when no application object exists. The session is found first
        // because the listener methods use it without a null check.
        KChatSessionEventHandle* events = KChatSessionEventHandle::instance();
        if (!events)
            call.error(QStringLiteral("empty event handle"));
        return {events, session};
    }
};

} // namespace

KJSMemberList KJObjChatSession::members()
{
    using namespace kjs;
    using Handle = KChatSessionHandle;
    using Events = KChatSessionEventHandle;
    using On = Bind<Session>;
    using OnEvents = Bind<SessionEvents>;
    const JSParamSpec message = jsonParam(L"{data, source}");
    const JSParamSpec callback = callbackParam();
    // Parameter order matters: the add methods read their callback as argument 0, so it stands
    // alone there, while for messages it follows the JSON. The remove methods need none, as the
    // listener is found by key.
    return {
        method(L"addChatSessionEstablistedListener", kAsyncMethodFlags, KJSHostObject,
               OnEvents::to<&Events::addChatSessionEstablistedListener>, {callback}),
        method(L"removeChatSessionEstablistedListener", kAsyncMethodFlags, KJSHostObject,
               OnEvents::to<&Events::removeChatSessionEstablistedListener>),
        method(L"addChatSessionClosedListener", kAsyncMethodFlags, KJSHostObject,
               OnEvents::to<&Events::addChatSessionClosedListener>, {callback}),
        method(L"removeChatSessionClosedListener", kAsyncMethodFlags, KJSHostObject,
               OnEvents::to<&Events::removeChatSessionClosedListener>),
        method(L"getChatSessionId", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::getChatSessionId>),
        method(L"establishChatSession", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::establishChatSession>,
               {jsonParam(L"{platform_info}")}),
        method(L"closeChatSession", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::closeChatSession>),
        method(L"chatMsgComment", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::chatMsgComment>,
               {message, callback}),
        method(L"commitTask", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::commitTask>, {message, callback}),
        method(L"chatVyCreateMsg", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::chatVyCreateMsg>,
               {message, callback}),
        method(L"chatVyInsightMsg", kAsyncMethodFlags, KJSHostObject, On::to<&Handle::chatVyInsightMsg>,
               {message, callback}),
    };
}
