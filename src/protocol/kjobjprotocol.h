#pragma once

#include "jsobject/kjcextendjsobj.h"

// Value of the global Protocol: agreement and certification queries.
class KJObjProtocol : public KJCExtendJsObj<KJObjProtocol>
{
public:
    static KJSMemberList members();
};
