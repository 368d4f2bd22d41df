/*
 * Builds the method table of a chat session object and the getter behind the Session property. Two
 * bindings split the table: create goes through Creator, which needs only the handle, while the
 * other methods go through WithKey, which also demands a chat session key in the object's user
 * data. A page therefore has to call create first and use the keyed methods on an object that
 * holds a key.
 */
#include "kjobjcopilotipcclientsession.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/viraduzuipcclientsessionapihandle.h"

namespace {

using Handle = VIraduzuIpcClientSessionApiHandle;
using Creator = kjs::WithThis<kjs::BySingleton<&Handle::instance>>;

// Every method but create acts on the object's chat session key.
struct WithKey
{
    // Gives null both without a handle and without a key. Only the missing key sets an error here;
    // a null handle is passed on as Creator::find returned it.
    static Handle* find(kjs::Call& call)
    {
        Handle* handle = Creator::find(call);
        // The handle is tested first, so a missing handle is not reported as an empty key.
        if (handle && call.userData().isEmpty()) {
            call.error(QStringLiteral("chatSessionKey is emtpy"));
            return nullptr;
        }
        return handle;
    }
};

} // namespace

// A method added under On cannot be used on an object fresh from the Session property. The create
// entry has to stay on Creator, since it is called before any key exists.
KJSMemberList KJObjCopilotIpcClientSession::members()
{
    using On = kjs::Bind<WithKey>;
    using ipcmembers::request;
    return kjs::concat({
        {kjs::method(L"create", kjs::kAsyncMethodFlags, VT_UNKNOWN,
                     kjs::Bind<Creator>::to<&Handle::createCopilotClientSessionProxy>),
         kjs::method(L"destroy", kjs::kAsyncMethodFlags, KJSHostObject,
                     On::to<&Handle::destroyCopilotClientSessionProxy>)},
        ipcmembers::genericCall(On::to<&Handle::copilotIpcAsyncCall>),
        {kjs::method(L"getChatSessionId", kjs::kAsyncMethodFlags, KJSHostObject, On::to<&Handle::getChatSessionId>),
         request(L"getChatSession", On::to<&Handle::getChatSession>),
         request(L"closeSession", On::to<&Handle::closeSession>),
         request(L"sendCompletionMsg", On::to<&Handle::sendCompletionMsg>),
         request(L"chatMsgComment", On::to<&Handle::chatMsgComment>),
         request(L"paperFormatting", On::to<&Handle::paperFormatting>),
         request(L"sendCompletionVyMsg", On::to<&Handle::sendCompletionVyMsg>),
         request(L"chatFileCreateMsg", On::to<&Handle::chatFileCreateMsg>),
         request(L"chatFileChatPdfMsg", On::to<&Handle::chatFileChatPdfMsg>),
         request(L"chatFileChatDocMsg", On::to<&Handle::chatFileChatDocMsg>),
         request(L"chatFileChatImageMsg", On::to<&Handle::chatFileChatImageMsg>),
         request(L"createMsgHistory", On::to<&Handle::createMsgHistory>),
         request(L"deleteMsgHistory", On::to<&Handle::deleteMsgHistory>),
         request(L"chatFileChatArticleMsg", On::to<&Handle::chatFileChatArticleMsg>),
         request(L"chatVyCreateMsg", On::to<&Handle::chatVyCreateMsg>),
         request(L"chatVyInsightMsg", On::to<&Handle::chatVyInsightMsg>)},
    });
}

int KJObjCopilotIpcClientSession::emptySessionGetter(IJSExtentionObject*, const JSCallContext*, KJSVariant* result,
                                                     KJSVariant*)
{
    IJSRegistry* registry = kjs::registry();
    // Nothing is allocated yet at this point, so the early return leaves no object behind and does
    // not touch result.
    if (!registry)
        return 1;
    // No user data is set on the new object, which is why WithKey turns away its keyed methods.
    auto* session = new KJObjCopilotIpcClientSession;
    session->setMark(1);
    // The first reference passes to the host.
    return registry->attachObject(session, result, nullptr, 0);
}
