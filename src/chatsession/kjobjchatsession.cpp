#include "kjobjchatsession.h"

#include "chatsession/kchatsessioneventhandle.h"
#include "chatsession/kchatsessionhandle.h"
#include "copilot/kjobjcopilot.h"
#include "copilot/viraduzuhandle.h"
#include "ipcapi/kipcmembers.h"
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
    const JSParamSpec callback = callbackParam();
    const KJSMemberList own = {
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
    };
    // The messages are the session's rows after establishment and close.
    constexpr std::size_t messages = 2;
    return concat({own, ipcmembers::named<Session, ipcmethods::kChatSessionRows, Handle::kOperations, messages>()});
}
