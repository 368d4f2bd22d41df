#pragma once

#include "jsobject/kjcextendjsobj.h"

class VIraduzuHandle;

// The page's copilot object: carries the copilot id; every method finds the copilot
// handle by it ("empty inner" once the instance has ended).
class KJObjCopilot : public KJCExtendJsObj_VaraintUserData<KJObjCopilot>
{
public:
    static KJSMemberList members();
    // The live copilot handle registered under the id, or null (also once it has ended).
    static VIraduzuHandle* handleOf(const QString& copilotId);
};
