#pragma once

#include <orvlite/jscore.h>

// A page callback waiting for an answer: where the call came from and what to call.
// kjs::deliver (kjsdelivery.h) calls it.
struct PendingJsCallBack
{
    JSCallContext context;
    KJSVariant jsCallBackFunc;

    // The page destroyed the object the callback belongs to: the calls of it that the core
    // has queued to the page and not yet run are cancelled (where the core queues them and
    // offers it), and the callback is let go. Letting go alone leaves queued calls to run.
    void revoke();
    // Whether the core holds calls of it queued to the page that have not run.
    bool hasQueuedCalls() const;
};
