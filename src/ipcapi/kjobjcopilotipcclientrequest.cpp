#include "kjobjcopilotipcclientrequest.h"

#include "ipcapi/kjobjcopilotipcclientinstructioncenter.h"
#include "ipcapi/viraduzuipcclientrequestapihandle.h"

KJSMemberList KJObjCopilotIpcClientRequest::members()
{
    using Handle = VIraduzuIpcClientRequestApiHandle;
    using On = kjs::Bind<kjs::BySingleton<&Handle::instance>>;
    const auto request = {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()};
    return {
        kjs::property(L"InstructionCenter", &kjs::singletonGetter<KJObjCopilotIpcClientInstructionCenter>),
        kjs::method(L"ipcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{callMethod, action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"copilotIpcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::copilotIpcAsyncCall>,
                    {kjs::jsonParam(L"{action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"getGuideContent", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getGuideContent>, request),
        kjs::method(L"getGuessTplList", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getGuessTplList>, request),
        kjs::method(L"getPromptTplList", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getPromptTplList>, request),
        kjs::method(L"getPresetList", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getPresetList>, request),
        kjs::method(L"getUserSessList", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getUserSessList>, request),
        kjs::method(L"getSessMsgHistory", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getSessMsgHistory>, request),
        kjs::method(L"chatFilePdf2Xml", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::chatFilePdf2Xml>, request),
        kjs::method(L"getCopilotSceneConfig", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getCopilotSceneConfig>,
                    {kjs::jsonParam(L"{copilotSceneSign}")}),
        kjs::method(L"getCopilotCommonConfig", kjs::kAsyncMethodFlags, KJSHostObject,
                    On::to<&Handle::getCopilotCommonConfig>),
    };
}
