#include "kjobjcopilotipcclientinstructioncenter.h"

#include "ipcapi/viraduzuipcclientinstructioncenterapihandle.h"

KJSMemberList KJObjCopilotIpcClientInstructionCenter::members()
{
    using Handle = VIraduzuIpcClientInstructionCenterApiHandle;
    const auto request = {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()};
    const auto entry = [&request](const wchar_t* name, JSMethodHandler handler) {
        return kjs::method(name, kjs::kAsyncMethodFlags, KJSHostObject, handler, request);
    };
    return {
        entry(L"instructionCreate", kjs::forwardToHandle<&Handle::instance, &Handle::instructionCreate>),
        entry(L"instructionEdit", kjs::forwardToHandle<&Handle::instance, &Handle::instructionEdit>),
        entry(L"instructionDelete", kjs::forwardToHandle<&Handle::instance, &Handle::instructionDelete>),
        entry(L"instructionDetails", kjs::forwardToHandle<&Handle::instance, &Handle::instructionDetails>),
        entry(L"instructionManagerUpdate",
              kjs::forwardToHandle<&Handle::instance, &Handle::instructionManagerUpdate>),
        entry(L"instructionManagerList", kjs::forwardToHandle<&Handle::instance, &Handle::instructionManagerList>),
        entry(L"instructionOperation", kjs::forwardToHandle<&Handle::instance, &Handle::instructionOperation>),
        entry(L"instructionList", kjs::forwardToHandle<&Handle::instance, &Handle::instructionList>),
        entry(L"instructionComposition", kjs::forwardToHandle<&Handle::instance, &Handle::instructionComposition>),
        entry(L"instructionCategory", kjs::forwardToHandle<&Handle::instance, &Handle::instructionCategory>),
        entry(L"instructionApply", kjs::forwardToHandle<&Handle::instance, &Handle::instructionApply>),
    };
}
