#include "kjobjcopilotipcclient.h"

KJSMemberList KJObjCopilotIpcClient::members()
{
    return {};
}
