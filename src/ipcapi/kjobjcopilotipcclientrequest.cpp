#include "kjobjcopilotipcclientrequest.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/kjobjcopilotipcclientinstructioncenter.h"
#include "ipcapi/viraduzuipcclientrequestapihandle.h"

KJSMemberList KJObjCopilotIpcClientRequest::members()
{
    using Handle = VIraduzuIpcClientRequestApiHandle;
    using Lookup = kjs::BySingleton<&Handle::instance>;
    using On = kjs::Bind<Lookup>;
    return kjs::concat({
        {kjs::property(L"InstructionCenter", &kjs::singletonGetter<KJObjCopilotIpcClientInstructionCenter>)},
        ipcmembers::named<Lookup, ipcmethods::kRequestRows, Handle::kOperations>(),
        {kjs::method(L"getCopilotSceneConfig", kjs::kAsyncMethodFlags, KJSHostObject,
                     On::to<&Handle::getCopilotSceneConfig>, {kjs::jsonParam(L"{copilotSceneSign}")}),
         kjs::method(L"getCopilotCommonConfig", kjs::kAsyncMethodFlags, KJSHostObject,
                     On::to<&Handle::getCopilotCommonConfig>)},
    });
}
