#pragma once

#include "jsobject/kjcextendjsobj.h"

// Value of the global AiEnergy: energy configuration, privilege updates and dialogs.
class KJObjAiEnergy : public KJCExtendJsEventObj<KJObjAiEnergy>
{
public:
    static KJSMemberList members();

    // The object the first accepted AiEnergy call arrived on; the target of the energy
    // event. Kept (with a reference) for the life of the process.
    static KJObjAiEnergy* rememberedObject();
    static void remember(IJSExtentionObject* object);
};
