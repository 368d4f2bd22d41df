#include "kjsdelivery.h"

#include <orvlite/kjsapiutil.h>

namespace kjs {

IJSFunctionCaller* functionService()
{
    IORVJSCore* core = orvlite::GetORVJSCore();
    return core ? core->getFunctionCaller() : nullptr;
}

KJSVariantList answerArguments(bool success, const QString& message, const QVariantMap& data, const Delivery& rule)
{
    if (rule.form == DataForm::JsonText)
        return KJSApiUtil::getAsynRetValList(success, message, KJSApiUtil::convertQVariantMapToJsonString(data));
    return KJSApiUtil::getAsynRetValList(success, message, data);
}

Delivered deliver(const PendingJsCallBack& callback, const KJSVariantList& arguments, const Delivery& rule,
                  IJSFunctionCaller* service)
{
    if (!rule.reaches(callback))
        return Delivered::NoFunction;
    if (!service)
        service = functionService();
    if (!service)
        return Delivered::NoService;
    // A copy: the page function may replace or drop the stored callback while it runs.
    const PendingJsCallBack pending = callback;
    service->callFunction(&pending.context, pending.jsCallBackFunc, arguments, 1);
    return Delivered::Called;
}

Delivered deliver(const PendingJsCallBack& callback, bool success, const QString& message, const QVariantMap& data,
                  const Delivery& rule)
{
    if (!rule.reaches(callback))
        return Delivered::NoFunction;
    return deliver(callback, answerArguments(success, message, data, rule), rule);
}

} // namespace kjs
