#include "kjobjaienergy.h"

KJSMemberList KJObjAiEnergy::members()
{
    return {};
}
