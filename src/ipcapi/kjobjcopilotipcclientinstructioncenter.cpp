/*
 * Builds the member table of the InstructionCenter object. Each entry ties a script name to the
 * method of the same name on VIraduzuIpcClientInstructionCenterApiHandle, which is looked up
 * through instance(). Unlike its sibling tables, it has no generic call entry.
 */
#include "kjobjcopilotipcclientinstructioncenter.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/viraduzuipcclientinstructioncenterapihandle.h"

KJSMemberList KJObjCopilotIpcClientInstructionCenter::members()
{
    using Handle = VIraduzuIpcClientInstructionCenterApiHandle;
    using On = kjs::Bind<kjs::BySingleton<&Handle::instance>>;
    // Taking the address with auto compiles only while ipcmembers::request is one plain function
    // without overloads, and calls through the pointer get no default arguments.
    const auto entry = &ipcmembers::request;
    return {
        entry(L"instructionCreate", On::to<&Handle::instructionCreate>),
        entry(L"instructionEdit", On::to<&Handle::instructionEdit>),
        entry(L"instructionDelete", On::to<&Handle::instructionDelete>),
        entry(L"instructionDetails", On::to<&Handle::instructionDetails>),
        entry(L"instructionManagerUpdate", On::to<&Handle::instructionManagerUpdate>),
        entry(L"instructionManagerList", On::to<&Handle::instructionManagerList>),
        entry(L"instructionOperation", On::to<&Handle::instructionOperation>),
        entry(L"instructionList", On::to<&Handle::instructionList>),
        entry(L"instructionComposition", On::to<&Handle::instructionComposition>),
        entry(L"instructionCategory", On::to<&Handle::instructionCategory>),
        entry(L"instructionApply", On::to<&Handle::instructionApply>),
    };
}
