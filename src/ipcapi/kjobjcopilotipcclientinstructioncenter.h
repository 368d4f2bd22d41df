/*
 * Declares the script object whose member table routes instruction requests to their API handle.
 */
#pragma once

#include "jsobject/kjcextendjsobj.h"

// CopilotIpcClient.Request.InstructionCenter: the instruction center's requests.
class KJObjCopilotIpcClientInstructionCenter : public KJCExtendJsObj<KJObjCopilotIpcClientInstructionCenter>
{
public:
    static KJSMemberList members();
};
