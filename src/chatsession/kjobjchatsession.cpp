#include "kjobjchatsession.h"

#include "chatsession/kchatsessioneventhandle.h"
#include "chatsession/kchatsessionhandle.h"
#include "copilot/kjobjcopilot.h"
#include "copilot/viraduzuhandle.h"
#include "jsobject/kjsonvalue.h"

KChatSessionHandle* KJObjChatSession::handleOf(const QString& copilotId)
{
    VIraduzuHandle* copilot = KJObjCopilot::handleOf(copilotId);
    return copilot ? copilot->chatSessionHandle().data() : nullptr;
}

namespace {

using ListenerOperation = int (KChatSessionEventHandle::*)(KChatSessionHandle*, const JSCallContext*,
                                                           JSApiArguments*, KJSVariant*, KJSVariant*);

template <ListenerOperation Operation>
int listenerMethod(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                   KJSVariant* result, KJSVariant* error)
{
    if (!object)
        return kjs::setError(error, QStringLiteral("empty this"));
    KChatSessionHandle* handle = KJObjChatSession::handleOf(kjs::userDataText(object));
    if (!handle)
        return kjs::setError(error, QStringLiteral("empty inner"));
    KChatSessionEventHandle* events = KChatSessionEventHandle::instance();
    if (!events)
        return kjs::setError(error, QStringLiteral("empty event handle"));
    return (events->*Operation)(handle, context, arguments, result, error);
}

int getChatSessionId(IJSExtentionObject* object, const JSCallContext*, JSApiArguments*, KJSVariant* result,
                     KJSVariant* error)
{
    if (!object)
        return kjs::setError(error, QStringLiteral("empty this"));
    KChatSessionHandle* handle = KJObjChatSession::handleOf(kjs::userDataText(object));
    if (!handle)
        return kjs::setError(error, QStringLiteral("empty inner"));
    kjs::setSuccess(result, QVariantMap{{QStringLiteral("chat_sess_id"), handle->getChatSessionId()}});
    return 0;
}

template <int (KChatSessionHandle::*Operation)(IJSExtentionObject*, const JSCallContext*, JSApiArguments*,
                                               KJSVariant*, KJSVariant*)>
int forward(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
            KJSVariant* error)
{
    if (!object)
        return kjs::setError(error, QStringLiteral("empty this"));
    KChatSessionHandle* handle = KJObjChatSession::handleOf(kjs::userDataText(object));
    if (!handle)
        return kjs::setError(error, QStringLiteral("empty inner"));
    return (handle->*Operation)(object, context, arguments, result, error);
}

} // namespace

KJSMemberList KJObjChatSession::members()
{
    using namespace kjs;
    const JSParamSpec message = jsonParam(L"{data, source}");
    const JSParamSpec callback = callbackParam();
    return {
        method(L"addChatSessionEstablistedListener", kAsyncMethodFlags, KJSHostObject,
               &listenerMethod<&KChatSessionEventHandle::addChatSessionEstablistedListener>, {callback}),
        method(L"removeChatSessionEstablistedListener", kAsyncMethodFlags, KJSHostObject,
               &listenerMethod<&KChatSessionEventHandle::removeChatSessionEstablistedListener>),
        method(L"addChatSessionClosedListener", kAsyncMethodFlags, KJSHostObject,
               &listenerMethod<&KChatSessionEventHandle::addChatSessionClosedListener>, {callback}),
        method(L"removeChatSessionClosedListener", kAsyncMethodFlags, KJSHostObject,
               &listenerMethod<&KChatSessionEventHandle::removeChatSessionClosedListener>),
        method(L"getChatSessionId", kAsyncMethodFlags, KJSHostObject, &getChatSessionId),
        method(L"establishChatSession", kAsyncMethodFlags, KJSHostObject,
               forward<&KChatSessionHandle::establishChatSession>, {jsonParam(L"{platform_info}")}),
        method(L"closeChatSession", kAsyncMethodFlags, KJSHostObject,
               forward<static_cast<int (KChatSessionHandle::*)(IJSExtentionObject*, const JSCallContext*,
                                                               JSApiArguments*, KJSVariant*, KJSVariant*)>(
                   &KChatSessionHandle::closeChatSession)>),
        method(L"chatMsgComment", kAsyncMethodFlags, KJSHostObject, forward<&KChatSessionHandle::chatMsgComment>,
               {message, callback}),
        method(L"commitTask", kAsyncMethodFlags, KJSHostObject, forward<&KChatSessionHandle::commitTask>,
               {message, callback}),
        method(L"chatVyCreateMsg", kAsyncMethodFlags, KJSHostObject, forward<&KChatSessionHandle::chatVyCreateMsg>,
               {message, callback}),
        method(L"chatVyInsightMsg", kAsyncMethodFlags, KJSHostObject, forward<&KChatSessionHandle::chatVyInsightMsg>,
               {message, callback}),
    };
}
