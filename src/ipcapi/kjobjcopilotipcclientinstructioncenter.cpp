#include "kjobjcopilotipcclientinstructioncenter.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/viraduzuipcclientinstructioncenterapihandle.h"

KJSMemberList KJObjCopilotIpcClientInstructionCenter::members()
{
    using Handle = VIraduzuIpcClientInstructionCenterApiHandle;
    return ipcmembers::named<kjs::BySingleton<&Handle::instance>, ipcmethods::kInstructionCenterRows,
                             Handle::kOperations>();
}
