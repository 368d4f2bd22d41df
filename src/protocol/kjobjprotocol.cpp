#include "kjobjprotocol.h"

KJSMemberList KJObjProtocol::members()
{
    return {};
}
