#include "kwebvalues.h"

#include <orvlite/kjsonobject.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

#include "kwebfunction.h"

namespace orvlite {

namespace {

QJsonValue tagged(const char* tag, const QJsonValue& value)
{
    return QJsonObject{{QLatin1String(tag), value}};
}

QJsonValue undefinedValue()
{
    return tagged("u", 0);
}

QJsonValue number(double d)
{
    if (std::isnan(d))
        return tagged("x", QStringLiteral("NaN"));
    if (std::isinf(d))
        return tagged("x", d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (d == 0 && std::signbit(d))
        return tagged("x", QStringLiteral("-0"));
    return QJsonValue(d);
}

QString bstrText(BSTR bstr)
{
    return bstr ? QString::fromUtf16(reinterpret_cast<const ushort*>(bstr), int(SysStringLen(bstr))) : QString();
}

} // namespace

QJsonValue KWebValues::toWire(KWebPage* page, const KJSVariant& value)
{
    QList<IUnknown*> ancestors;
    return toWire(page, value.raw(), 0, ancestors);
}

QJsonValue KWebValues::toWire(KWebPage* page, const VARIANT& v, int depth, QList<IUnknown*>& ancestors)
{
    if (depth > kPageValueDepth)
        return QJsonValue(QJsonValue::Null);
    switch (v.vt) {
    case VT_EMPTY:
        return undefinedValue();
    case VT_NULL:
        return QJsonValue(QJsonValue::Null);
    case VT_BOOL:
        return QJsonValue(v.boolVal != VARIANT_FALSE);
    case VT_I1:
        return QJsonValue(int(v.cVal));
    case VT_UI1:
        return QJsonValue(int(v.bVal));
    case VT_I2:
        return QJsonValue(int(v.iVal));
    case VT_UI2:
        return QJsonValue(int(v.uiVal));
    case VT_I4:
    case VT_INT:
        return QJsonValue(int(v.lVal));
    case VT_UI4:
    case VT_UINT:
        return QJsonValue(double(v.ulVal));
    case VT_I8:
        return QJsonValue(double(v.llVal));
    case VT_UI8:
        return QJsonValue(double(v.ullVal));
    case VT_R4:
        return number(double(v.fltVal));
    case VT_R8:
        return number(v.dblVal);
    case VT_BSTR:
    case KJSHostString:
        return QJsonValue(bstrText(v.bstrVal));
    case VT_BYREF | VT_VARIANT:
        return v.pvarVal ? toWire(page, *v.pvarVal, depth + 1, ancestors) : undefinedValue();
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = v.vt == VT_UNKNOWN ? v.punkVal : v.pdispVal;
        if (!unknown)
            return QJsonValue(QJsonValue::Null);
        void* found = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_IJSExtentionObject, &found)) && found) {
            auto* object = static_cast<IJSExtentionObject*>(found);
            const QJsonValue wire = page->objectWire(object);
            object->Release();
            return wire;
        }
        if (KWebFunction* function = KWebFunction::of(v)) {
            if (function->page() != page)
                return undefinedValue();
            return tagged("f", double(function->id()));
        }
        found = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IJSONValue, &found)) || !found)
            return undefinedValue();
        auto* json = static_cast<IJSONValue*>(found);
        QJsonValue object;
        if (ancestors.contains(json)) {
            object = QJsonValue(QJsonValue::Null); // a cycle: cut here
        } else {
            ancestors.append(json);
            QJsonArray pairs;
            const int n = json->size();
            if (n > 0) {
                QVector<KJSVariant> names(n), values(n);
                json->getEntries(n, names.data(), values.data());
                for (int i = 0; i < n; ++i) {
                    pairs.append(names.at(i).bstrText());
                    pairs.append(toWire(page, values.at(i).raw(), depth + 1, ancestors));
                }
            }
            ancestors.removeLast();
            object = tagged("o", pairs);
        }
        json->Release();
        return object;
    }
    case VT_SAFEARRAY:
    case VT_ARRAY | VT_VARIANT: {
        SAFEARRAY* array = v.parray;
        VARTYPE elementType = VT_EMPTY;
        QJsonArray list;
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &elementType))
            || elementType != VT_VARIANT)
            return list;
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        for (LONG i = lower; i <= upper; ++i) {
            VARIANT element;
            VariantInit(&element);
            list.append(SUCCEEDED(SafeArrayGetElement(array, &i, &element))
                            ? toWire(page, element, depth + 1, ancestors)
                            : undefinedValue());
            VariantClear(&element);
        }
        return list;
    }
    default:
        break;
    }
    // Host codes are the host's own; other standard types go as their text.
    if (v.vt >= KJSHostCodeFirst)
        return undefinedValue();
    VARIANT text;
    VariantInit(&text);
    QJsonValue out = undefinedValue();
    if (SUCCEEDED(VariantChangeType(&text, &v, 0, VT_BSTR)))
        out = QJsonValue(bstrText(text.bstrVal));
    VariantClear(&text);
    return out;
}

KJSVariant KWebValues::fromWire(KWebPage* page, const QJsonValue& value)
{
    return fromWire(page, value, 0);
}

KJSVariant KWebValues::fromWire(KWebPage* page, const QJsonValue& value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return KJSVariant::null();
    case QJsonValue::Bool:
        return KJSVariant::fromBool(value.toBool());
    case QJsonValue::Double:
        return numberFromPage(value.toDouble());
    case QJsonValue::String:
        return KJSVariant::fromString(value.toString());
    case QJsonValue::Array: {
        // The page cuts nesting and cycles; a page that sends deeper is cut here.
        const QJsonArray items = value.toArray();
        if (depth >= kPageValueDepth)
            return KJSVariant::null();
        KJSVariant out;
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(items.size()));
        if (!array)
            return out;
        for (int i = 0; i < items.size(); ++i) {
            KJSVariant element = fromWire(page, items.at(i), depth + 1);
            LONG index = LONG(i);
            SafeArrayPutElement(array, &index, &element.raw());
        }
        out.raw().vt = VT_ARRAY | VT_VARIANT;
        out.raw().parray = array;
        return out;
    }
    case QJsonValue::Object:
        break;
    default:
        return KJSVariant();
    }
    const QJsonObject o = value.toObject();
    if (o.contains(QLatin1String("x"))) {
        const QString text = o.value(QLatin1String("x")).toString();
        if (text == QLatin1String("-0"))
            return KJSVariant::fromDouble(-0.0);
        if (text == QLatin1String("Infinity") || text == QLatin1String("-Infinity"))
            return KJSVariant::fromDouble(text.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY);
        return KJSVariant::fromDouble(std::nan(""));
    }
    if (o.contains(QLatin1String("f"))) {
        const auto id = quint64(o.value(QLatin1String("f")).toDouble());
        const auto key = quint64(o.value(QLatin1String("k")).toDouble());
        if (id == 0)
            return KJSVariant();
        auto* holder = new KWebFunction(page, id, key);
        KJSVariant held = KJSVariant::fromUnknown(holder);
        holder->Release();
        return held;
    }
    if (o.contains(QLatin1String("h"))) {
        IJSExtentionObject* object = page->objectOf(o.value(QLatin1String("h")).toInt());
        return object ? KJSVariant::fromUnknown(object) : KJSVariant::null();
    }
    if (o.contains(QLatin1String("t")))
        return dateFromPage(o.value(QLatin1String("t")).toDouble());
    if (o.contains(QLatin1String("o"))) {
        if (depth >= kPageValueDepth)
            return KJSVariant::null();
        const QJsonArray pairs = o.value(QLatin1String("o")).toArray();
        KJsonObject* object = KJsonObject::create();
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            object->setValue(pairs.at(i).toString(), fromWire(page, pairs.at(i + 1), depth + 1));
        KJSVariant out = KJSVariant::fromUnknown(object);
        object->Release();
        return out;
    }
    return KJSVariant();
}

} // namespace orvlite
