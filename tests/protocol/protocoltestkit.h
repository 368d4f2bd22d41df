#pragma once

// Shared by the protocol suites: the Protocol object and the answers pages receive.

#include <QVariantMap>

#include <orvlite/kjsapiutil.h>

#include "jstestkit.h"
#include "jsobject/kcomptr.h"

namespace protocoltest {

inline IJSExtentionObject* protocolObject()
{
    return testkit::objectOf(testkit::get(testkit::rootObject(), QStringLiteral("Protocol")).result);
}

// The single JSON object a plug-in answer hands to the page callback.
inline QVariantMap answerOf(const RecordedCall& call)
{
    if (call.arguments.size() != 1 || call.arguments.at(0).vt() != VT_UNKNOWN)
        return {{QStringLiteral("unexpected"), true}};
    KJSVariant argument = call.arguments.at(0);
    KComPtr<IJSONValue> json(KJSApiUtil::toJsonValue(argument));
    return json ? KJSApiUtil::v8JsonValueToQVariantMap(json.get()) : QVariantMap{{QStringLiteral("unexpected"), true}};
}

// The raw VT_BOOL word of one member of that object, or -2 when it is no VT_BOOL.
inline int rawBool(const RecordedCall& call, const QString& name)
{
    if (call.arguments.size() != 1)
        return -2;
    KJSVariant argument = call.arguments.at(0);
    KComPtr<IJSONValue> json(KJSApiUtil::toJsonValue(argument));
    if (!json)
        return -2;
    VARIANT value;
    VariantInit(&value);
    if (FAILED(json->getValue(name, &value)) || value.vt != VT_BOOL) {
        VariantClear(&value);
        return -2;
    }
    const int word = value.boolVal;
    VariantClear(&value);
    return word;
}

inline bool sameContext(const JSCallContext& a, const JSCallContext& b)
{
    return a.id == b.id && a.id64 == b.id64;
}

} // namespace protocoltest
