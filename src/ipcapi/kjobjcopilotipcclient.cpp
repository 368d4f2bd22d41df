#include "kjobjcopilotipcclient.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/kjobjcopilotipcclientrequest.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"
#include "ipcapi/viraduzuipcclientapihandle.h"

KJSMemberList KJObjCopilotIpcClient::members()
{
    using Handle = VIraduzuIpcClientApiHandle;
    return kjs::concat({
        {kjs::property(L"Request", &kjs::singletonGetter<KJObjCopilotIpcClientRequest>),
         kjs::property(L"Session", &KJObjCopilotIpcClientSession::emptySessionGetter)},
        ipcmembers::named<kjs::BySingleton<&Handle::instance>, ipcmethods::kClientRows, Handle::kOperations>(),
    });
}
