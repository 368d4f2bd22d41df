#include "pendingjscallback.h"

namespace {

// The core's page function behind the callback, when the core queues calls (one
// reference, for the caller to release), or null.
IJSPageFunction* pageFunctionOf(const KJSVariant& callback)
{
    const VARIANT& function = callback.raw();
    void* found = nullptr;
    if (function.vt != VT_UNKNOWN || !function.punkVal
        || FAILED(function.punkVal->QueryInterface(IID_IJSPageFunction, &found)))
        return nullptr;
    return static_cast<IJSPageFunction*>(found);
}

} // namespace

void PendingJsCallBack::revoke()
{
    if (IJSPageFunction* function = pageFunctionOf(jsCallBackFunc)) {
        function->cancelQueuedCalls();
        function->Release();
    }
    *this = PendingJsCallBack();
}

bool PendingJsCallBack::hasQueuedCalls() const
{
    IJSPageFunction* function = pageFunctionOf(jsCallBackFunc);
    if (!function)
        return false;
    const bool queued = function->queuedCalls() > 0;
    function->Release();
    return queued;
}
