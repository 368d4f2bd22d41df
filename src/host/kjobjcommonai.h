#pragma once

#include "jsobject/kjcextendjsobj.h"

// The root object: createCopilot, the CopilotIpcClient, AiEnergy and Protocol
// properties, and the event methods.
class KJObjCommonAI : public KJCExtendJsEventObj<KJObjCommonAI>
{
public:
    static KJSMemberList members();
    // The first run in the process hands the root dispatcher to KCommonAIHandle.
    void STDMETHODCALLTYPE onAttach() override;
};
