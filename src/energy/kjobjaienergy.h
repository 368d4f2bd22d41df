#pragma once

#include "jsobject/kjcextendjsobj.h"

// Value of the global AiEnergy: energy configuration, privilege updates and dialogs.
class KJObjAiEnergy : public KJCExtendJsEventObj<KJObjAiEnergy>
{
public:
    static KJSMemberList members();
};
