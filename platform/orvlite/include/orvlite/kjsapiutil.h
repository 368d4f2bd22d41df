#pragma once

#include <QVariant>
#include <QVariantMap>

#include "jscore.h"

// Result and argument helpers shared by the host and its extension modules.
//
// How the host presents what these build:
// - setRetVal stores an object {success, message, data} (data absent when none is given);
// - getAsynRetValList builds the arguments (success, message, data) of a page callback,
//   data an object (JSON text is parsed; text that is no object gives an empty object).
class ORVLITE_API KJSApiUtil
{
public:
    // success: -1 true, 0 false.
    static void setRetVal(KJSVariant* result, short success, const QString& message, IJSONValue* data = nullptr);
    static void setRetVal(KJSVariant* result, short success, const QString& message, bool data);

    static KJSVariantList getAsynRetValList(bool success, const QString& message, const QString& data);
    static KJSVariantList getAsynRetValList(bool success, const QString& message, const QVariantMap& data);

    // True when argument 1 is a JSON object; otherwise writes the error value.
    static bool isJsonArgs(const JSApiArguments* arguments, KJSVariant* error);

    // The JSON object behind a value (by-reference followed, VT_UNKNOWN / VT_DISPATCH or
    // convertible to VT_UNKNOWN, then asked for IJSONValue); null when there is none.
    // The caller releases the answer.
    static IJSONValue* toJsonValue(KJSVariant& value);

    static QVariantMap v8JsonValueToQVariantMap(IJSONValue* value);
    static bool variantMapToV8JsonValue(const QVariantMap& map, IJSONValue** out);
    static QString convertQVariantMapToJsonString(const QVariantMap& map);

    static KJSVariant ConvertQVariantToJSVariant(const QVariant& value);
    static QVariant ConvertJSVariantToQVariant(const KJSVariant& value);
    static KJSVariantList getArgList(const QVariantList& values);
};

class ORVLITE_API JsonHelper
{
public:
    static QJsonObject convertStringToQJson(const QString& text);
    static QJsonObject convertByteArrayToQJson(const QByteArray& bytes);
    static QString convertQJsonToString(const QJsonObject& object);
    static QString variantMapSerialize(const QVariantMap& map);
};
