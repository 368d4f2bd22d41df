#pragma once

#include "jsobject/kjcextendjsobj.h"

// Value of the global CopilotIpcClient: requests to the copilot service without a copilot.
class KJObjCopilotIpcClient : public KJCExtendJsObj<KJObjCopilotIpcClient>
{
public:
    static KJSMemberList members();
};
