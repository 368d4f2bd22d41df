#include "kjobjcopilotipcclient.h"

#include "ipcapi/kjobjcopilotipcclientrequest.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"
#include "ipcapi/viraduzuipcclientapihandle.h"

KJSMemberList KJObjCopilotIpcClient::members()
{
    using Handle = VIraduzuIpcClientApiHandle;
    using On = kjs::Bind<kjs::BySingleton<&Handle::instance>>;
    const auto request = {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()};
    return {
        kjs::property(L"Request", &kjs::singletonGetter<KJObjCopilotIpcClientRequest>),
        kjs::property(L"Session", &KJObjCopilotIpcClientSession::emptySessionGetter),
        kjs::method(L"ipcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{callMethod, action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"copilotIpcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"getGuideContent", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getGuideContent>, request),
        kjs::method(L"getPromptTplList", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getPromptTplList>, request),
        kjs::method(L"getGuessTplList", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getGuessTplList>, request),
        kjs::method(L"getChatSession", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getChatSession>, request),
        kjs::method(L"sendCompletionMsg", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::sendCompletionMsg>, request),
        kjs::method(L"chatMsgComment", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::chatMsgComment>, request),
        kjs::method(L"commitTask", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::commitTask>, request),
    };
}
