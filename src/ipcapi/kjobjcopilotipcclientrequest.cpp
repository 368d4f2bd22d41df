/*
 * Builds the member table of the Request object: the nested InstructionCenter singleton, the
 * generic call, the named requests and two configuration queries. The methods all land on the
 * single VIraduzuIpcClientRequestApiHandle, whose request core pairs later answers with page
 * callbacks.
 */
#include "kjobjcopilotipcclientrequest.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/kjobjcopilotipcclientinstructioncenter.h"
#include "ipcapi/viraduzuipcclientrequestapihandle.h"

KJSMemberList KJObjCopilotIpcClientRequest::members()
{
    using Handle = VIraduzuIpcClientRequestApiHandle;
    using On = kjs::Bind<kjs::BySingleton<&Handle::instance>>;
    using ipcmembers::request;
    // The two configuration queries are declared with kjs::method instead of request because their
    // handle methods give the configuration back from the call itself, without a task id or
    // callback. The scene query declares one JSON parameter; the common query declares none, and
    // its handle method reads none.
    return kjs::concat({
        {kjs::property(L"InstructionCenter", &kjs::singletonGetter<KJObjCopilotIpcClientInstructionCenter>)},
        ipcmembers::genericCall(On::to<&Handle::copilotIpcAsyncCall>),
        {request(L"getGuideContent", On::to<&Handle::getGuideContent>),
         request(L"getGuessTplList", On::to<&Handle::getGuessTplList>),
         request(L"getPromptTplList", On::to<&Handle::getPromptTplList>),
         request(L"getPresetList", On::to<&Handle::getPresetList>),
         request(L"getUserSessList", On::to<&Handle::getUserSessList>),
         request(L"getSessMsgHistory", On::to<&Handle::getSessMsgHistory>),
         request(L"chatFilePdf2Xml", On::to<&Handle::chatFilePdf2Xml>),
         kjs::method(L"getCopilotSceneConfig", kjs::kAsyncMethodFlags, KJSHostObject,
                     On::to<&Handle::getCopilotSceneConfig>, {kjs::jsonParam(L"{copilotSceneSign}")}),
         kjs::method(L"getCopilotCommonConfig", kjs::kAsyncMethodFlags, KJSHostObject,
                     On::to<&Handle::getCopilotCommonConfig>)},
    });
}
