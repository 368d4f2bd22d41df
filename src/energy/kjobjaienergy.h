#pragma once

#include "jsobject/kjcextendjsobj.h"

// Value of the global AiEnergy: energy configuration, privilege updates and dialogs.
class KJObjAiEnergy : public KJCExtendJsEventObj<KJObjAiEnergy>
{
public:
    static KJSMemberList members();

    // The object the first accepted AiEnergy call arrived on (the global's, which lives
    // for the process); the target of the energy event. Null before that call.
    static KJObjAiEnergy* rememberedObject();
    static void remember(IJSExtentionObject* object);
};
