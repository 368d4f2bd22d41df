#pragma once

#include "jsobject/kjcextendjsobj.h"

// CopilotIpcClient.Request: requests outside a chat session and the configuration queries.
class KJObjCopilotIpcClientRequest : public KJCExtendJsObj<KJObjCopilotIpcClientRequest>
{
public:
    static KJSMemberList members();
};
