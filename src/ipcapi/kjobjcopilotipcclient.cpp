/*
 * Builds the table of members that pages see on the CopilotIpcClient object. Each method entry
 * ties a script name to a method of VIraduzuIpcClientApiHandle, which is found through its
 * instance() at call time, so no request state lives in this object. The Request and Session
 * properties lead on to further objects.
 */
#include "kjobjcopilotipcclient.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/kjobjcopilotipcclientrequest.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"
#include "ipcapi/viraduzuipcclientapihandle.h"

KJSMemberList KJObjCopilotIpcClient::members()
{
    using Handle = VIraduzuIpcClientApiHandle;
    using On = kjs::Bind<kjs::BySingleton<&Handle::instance>>;
    using ipcmembers::request;
    // Request returns a shared singleton, while Session runs a getter that makes a new object on
    // each read, because a session object carries its own key.
    return kjs::concat({
        {kjs::property(L"Request", &kjs::singletonGetter<KJObjCopilotIpcClientRequest>),
         kjs::property(L"Session", &KJObjCopilotIpcClientSession::emptySessionGetter)},
        ipcmembers::genericCall(On::to<&Handle::copilotIpcAsyncCall>),
        {request(L"getGuideContent", On::to<&Handle::getGuideContent>),
         request(L"getPromptTplList", On::to<&Handle::getPromptTplList>),
         request(L"getGuessTplList", On::to<&Handle::getGuessTplList>),
         request(L"getChatSession", On::to<&Handle::getChatSession>),
         request(L"sendCompletionMsg", On::to<&Handle::sendCompletionMsg>),
         request(L"chatMsgComment", On::to<&Handle::chatMsgComment>),
         request(L"commitTask", On::to<&Handle::commitTask>)},
    });
}
