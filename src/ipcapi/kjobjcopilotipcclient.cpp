#include "kjobjcopilotipcclient.h"

#include "ipcapi/kjobjcopilotipcclientrequest.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"
#include "ipcapi/viraduzuipcclientapihandle.h"

KJSMemberList KJObjCopilotIpcClient::members()
{
    using Handle = VIraduzuIpcClientApiHandle;
    const auto request = {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()};
    return {
        kjs::property(L"Request", &kjs::singletonGetter<KJObjCopilotIpcClientRequest>),
        kjs::property(L"Session", &KJObjCopilotIpcClientSession::emptySessionGetter),
        kjs::method(L"ipcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{callMethod, action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"copilotIpcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"getGuideContent", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::getGuideContent>, request),
        kjs::method(L"getPromptTplList", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::getPromptTplList>, request),
        kjs::method(L"getGuessTplList", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::getGuessTplList>, request),
        kjs::method(L"getChatSession", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::getChatSession>, request),
        kjs::method(L"sendCompletionMsg", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::sendCompletionMsg>, request),
        kjs::method(L"chatMsgComment", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::chatMsgComment>, request),
        kjs::method(L"commitTask", kjs::kAsyncMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&Handle::instance, &Handle::commitTask>, request),
    };
}
