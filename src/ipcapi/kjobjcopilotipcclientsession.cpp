#include "kjobjcopilotipcclientsession.h"

#include "ipcapi/viraduzuipcclientsessionapihandle.h"

namespace {

using Handle = VIraduzuIpcClientSessionApiHandle;
using Creator = kjs::WithThis<kjs::BySingleton<&Handle::instance>>;

// Every method but create acts on the object's chat session key.
struct WithKey
{
    static Handle* find(kjs::Call& call)
    {
        Handle* handle = Creator::find(call);
        if (handle && call.userData().isEmpty()) {
            call.error(QStringLiteral("chatSessionKey is emtpy"));
            return nullptr;
        }
        return handle;
    }
};

} // namespace

KJSMemberList KJObjCopilotIpcClientSession::members()
{
    using On = kjs::Bind<WithKey>;
    const auto request = {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()};
    const auto message = [&request](const wchar_t* name, JSMethodHandler handler) {
        return kjs::method(name, kjs::kAsyncMethodFlags, KJSHostObject, handler, request);
    };
    return {
        kjs::method(L"create", kjs::kAsyncMethodFlags, VT_UNKNOWN,
                    kjs::Bind<Creator>::to<&Handle::createCopilotClientSessionProxy>),
        kjs::method(L"destroy", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::destroyCopilotClientSessionProxy>),
        kjs::method(L"ipcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{callMethod, action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"copilotIpcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"getChatSessionId", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getChatSessionId>),
        message(L"getChatSession", On::to<&Handle::getChatSession>),
        message(L"closeSession", On::to<&Handle::closeSession>),
        message(L"sendCompletionMsg", On::to<&Handle::sendCompletionMsg>),
        message(L"chatMsgComment", On::to<&Handle::chatMsgComment>),
        message(L"paperFormatting", On::to<&Handle::paperFormatting>),
        message(L"sendCompletionVyMsg", On::to<&Handle::sendCompletionVyMsg>),
        message(L"chatFileCreateMsg", On::to<&Handle::chatFileCreateMsg>),
        message(L"chatFileChatPdfMsg", On::to<&Handle::chatFileChatPdfMsg>),
        message(L"chatFileChatDocMsg", On::to<&Handle::chatFileChatDocMsg>),
        message(L"chatFileChatImageMsg", On::to<&Handle::chatFileChatImageMsg>),
        message(L"createMsgHistory", On::to<&Handle::createMsgHistory>),
        message(L"deleteMsgHistory", On::to<&Handle::deleteMsgHistory>),
        message(L"chatFileChatArticleMsg", On::to<&Handle::chatFileChatArticleMsg>),
        message(L"chatVyCreateMsg", On::to<&Handle::chatVyCreateMsg>),
        message(L"chatVyInsightMsg", On::to<&Handle::chatVyInsightMsg>),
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
