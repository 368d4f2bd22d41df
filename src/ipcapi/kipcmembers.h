#pragma once

// The entries the IPC families' member tables share.

#include "jsobject/kjsmembers.h"

namespace ipcmembers {

// A request method: asynchronous, ({data, source}, callback).
inline KJSMember request(const wchar_t* name, JSMethodHandler handler)
{
    return kjs::method(name, kjs::kAsyncMethodFlags, KJSHostObject, handler,
                       {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()});
}

// The generic call under both its names.
inline KJSMemberList genericCall(JSMethodHandler handler)
{
    return {
        kjs::method(L"ipcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject, handler,
                    {kjs::jsonParam(L"{callMethod, action, data, source}"), kjs::callbackParam()}),
        kjs::method(L"copilotIpcAsyncCall", kjs::kAsyncMethodFlags, KJSHostObject, handler,
                    {kjs::jsonParam(L"{action, data, source}"), kjs::callbackParam()}),
    };
}

} // namespace ipcmembers
