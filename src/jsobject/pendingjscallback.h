#pragma once

#include <orvlite/jscore.h>

// A page callback waiting for an answer: where the call came from and what to call.
// kjs::deliver (kjsdelivery.h) calls it.
struct PendingJsCallBack
{
    JSCallContext context;
    KJSVariant jsCallBackFunc;
};
