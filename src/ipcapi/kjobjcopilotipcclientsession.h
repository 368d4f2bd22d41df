#pragma once

#include "jsobject/kjcextendjsobj.h"

// CopilotIpcClient.Session: carries the chat session key its create handed out (none
// for the property's own objects, which can only create).
class KJObjCopilotIpcClientSession : public KJCExtendJsObj_VaraintUserData<KJObjCopilotIpcClientSession>
{
public:
    static KJSMemberList members();

    // Getter of CopilotIpcClient.Session: a new object without a key on every read.
    static int emptySessionGetter(IJSExtentionObject* object, const JSCallContext* context, KJSVariant* result,
                                  KJSVariant* error);
};
