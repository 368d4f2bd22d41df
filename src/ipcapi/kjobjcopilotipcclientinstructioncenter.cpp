#include "kjobjcopilotipcclientinstructioncenter.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/viraduzuipcclientinstructioncenterapihandle.h"

KJSMemberList KJObjCopilotIpcClientInstructionCenter::members()
{
    using Handle = VIraduzuIpcClientInstructionCenterApiHandle;
    return ipcmembers::rows<kjs::BySingleton<&Handle::instance>, Handle, ipcmethods::kInstructionCenterRows>();
}
