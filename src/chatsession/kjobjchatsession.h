#pragma once

#include "jsobject/kjcextendjsobj.h"

class KChatSessionHandle;

// The page's chat session object: carries the copilot id and reaches that copilot's
// chat session ("empty inner" when the copilot or its chat session is gone).
class KJObjChatSession : public KJCExtendJsObj_VaraintUserData<KJObjChatSession>
{
public:
    static KJSMemberList members();
    // The chat session handle of the copilot registered under the id, or null.
    static KChatSessionHandle* handleOf(const QString& copilotId);
};
