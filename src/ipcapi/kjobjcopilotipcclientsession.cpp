#include "kjobjcopilotipcclientsession.h"

#include "ipcapi/viraduzuipcclientsessionapihandle.h"

namespace {

using Handle = VIraduzuIpcClientSessionApiHandle;
using SessionOperation = int (Handle::*)(const QString&, IJSExtentionObject*, const JSCallContext*,
                                         JSApiArguments*, KJSVariant*, KJSVariant*);

int createHandler(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                  KJSVariant* result, KJSVariant* error)
{
    if (!object)
        return kjs::setError(error, QStringLiteral("empty this"));
    Handle* handle = Handle::instance();
    if (!handle)
        return kjs::setError(error, QStringLiteral("empty handle"));
    return handle->createCopilotClientSessionProxy(object, context, arguments, result, error);
}

// Every method but create needs the object's chat session key.
template <SessionOperation Operation>
int forwardWithKey(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                   KJSVariant* result, KJSVariant* error)
{
    if (!object)
        return kjs::setError(error, QStringLiteral("empty this"));
    Handle* handle = Handle::instance();
    if (!handle)
        return kjs::setError(error, QStringLiteral("empty handle"));
    const QString key = kjs::userDataText(object);
    if (key.isEmpty())
        return kjs::setError(error, QStringLiteral("chatSessionKey is emtpy"));
    return (handle->*Operation)(key, object, context, arguments, result, error);
}

} // namespace

KJSMemberList KJObjCopilotIpcClientSession::members()
{
    const auto request = {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()};
    const auto message = [&request](const wchar_t* name, JSMethodHandler handler) {
        return kjs::method(name, kjs::kAsyncMethodFlags, KJSHostObject, handler, request);
    };
    return {
        kjs::method(L"create", kjs::kAsyncMethodFlags, VT_UNKNOWN, createHandler),
        kjs::method(L"destroy", kjs::kAsyncMethodFlags, KJSHostObject,
                    forwardWithKey<&Handle::destroyCopilotClientSessionProxy>),
        kjs::method(L"ipcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    forwardWithKey<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{callMethod, action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"copilotIpcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    forwardWithKey<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"getChatSessionId", kjs::kAsyncMethodFlags, KJSHostObject,
                    forwardWithKey<&Handle::getChatSessionId>),
        message(L"getChatSession", forwardWithKey<&Handle::getChatSession>),
        message(L"closeSession", forwardWithKey<&Handle::closeSession>),
        message(L"sendCompletionMsg", forwardWithKey<&Handle::sendCompletionMsg>),
        message(L"chatMsgComment", forwardWithKey<&Handle::chatMsgComment>),
        message(L"paperFormatting", forwardWithKey<&Handle::paperFormatting>),
        message(L"sendCompletionVyMsg", forwardWithKey<&Handle::sendCompletionVyMsg>),
        message(L"chatFileCreateMsg", forwardWithKey<&Handle::chatFileCreateMsg>),
        message(L"chatFileChatPdfMsg", forwardWithKey<&Handle::chatFileChatPdfMsg>),
        message(L"chatFileChatDocMsg", forwardWithKey<&Handle::chatFileChatDocMsg>),
        message(L"chatFileChatImageMsg", forwardWithKey<&Handle::chatFileChatImageMsg>),
        message(L"createMsgHistory", forwardWithKey<&Handle::createMsgHistory>),
        message(L"deleteMsgHistory", forwardWithKey<&Handle::deleteMsgHistory>),
        message(L"chatFileChatArticleMsg", forwardWithKey<&Handle::chatFileChatArticleMsg>),
        message(L"chatVyCreateMsg", forwardWithKey<&Handle::chatVyCreateMsg>),
        message(L"chatVyInsightMsg", forwardWithKey<&Handle::chatVyInsightMsg>),
    };
}

int KJObjCopilotIpcClientSession::emptySessionGetter(IJSExtentionObject*, const JSCallContext*, KJSVariant* result,
                                                     KJSVariant*)
{
    IJSRegistry* registry = kjs::registry();
    if (!registry)
        return 1;
    auto* session = new KJObjCopilotIpcClientSession;
    session->setMark(1);
    // The first reference passes to the host.
    return registry->attachObject(session, result, nullptr, 0);
}
