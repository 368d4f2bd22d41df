#include "kqjsconvert.h"

#include <orvlite/kjsonobject.h>

#include <QDateTime>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QVector>

#include <cmath>
#include <limits>

#include "kqjsbridge.h"

namespace orvlite {

namespace {

QString textOf(BSTR text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const ushort*>(text), int(SysStringLen(text))) : QString();
}

} // namespace

QJSValue KQjsValueConverter::toScript(const VARIANT& value)
{
    m_hostAncestors.clear();
    return toScript(value, 0);
}

QJSValue KQjsValueConverter::toScript(const VARIANT& v, int depth)
{
    QJSEngine* engine = m_page->engine();
    if (!engine)
        return QJSValue();
    switch (v.vt) {
    case VT_EMPTY:
        return QJSValue();
    case VT_NULL:
        return QJSValue(QJSValue::NullValue);
    case VT_BOOL:
        return QJSValue(v.boolVal != VARIANT_FALSE);
    case VT_I1:
        return QJSValue(int(v.cVal));
    case VT_UI1:
        return QJSValue(int(v.bVal));
    case VT_I2:
        return QJSValue(int(v.iVal));
    case VT_UI2:
        return QJSValue(int(v.uiVal));
    case VT_I4:
    case VT_INT:
        return QJSValue(int(v.lVal));
    case VT_UI4:
    case VT_UINT:
        return QJSValue(double(v.ulVal));
    case VT_I8:
        return QJSValue(double(v.llVal));
    case VT_UI8:
        return QJSValue(double(v.ullVal));
    case VT_R4:
        return QJSValue(double(v.fltVal));
    case VT_R8:
        return QJSValue(v.dblVal);
    case VT_BSTR:
    case KJSHostString:
        return QJSValue(textOf(v.bstrVal));
    case VT_BYREF | VT_VARIANT:
        if (depth >= maxDepth)
            return QJSValue(QJSValue::NullValue);
        return v.pvarVal ? toScript(*v.pvarVal, depth + 1) : QJSValue();
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = v.vt == VT_UNKNOWN ? v.punkVal : v.pdispVal;
        if (!unknown)
            return QJSValue(QJSValue::NullValue);
        void* found = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_IJSExtentionObject, &found)) && found) {
            auto* object = static_cast<IJSExtentionObject*>(found);
            QJSValue wrapped = m_page->wrapObject(object);
            object->Release();
            return wrapped;
        }
        if (KQjsFunction* function = KQjsFunction::of(v)) {
            if (function->page() != m_page)
                return QJSValue();
            auto it = m_page->m_functions.find(function->key());
            return it == m_page->m_functions.end() ? QJSValue() : it->second;
        }
        found = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IJSONValue, &found)) || !found)
            return QJSValue();
        auto* json = static_cast<IJSONValue*>(found);
        QJSValue object = objectToScript(json, depth);
        json->Release();
        return object;
    }
    case VT_SAFEARRAY:
    case VT_ARRAY | VT_VARIANT:
        return arrayToScript(v.parray, depth);
    default:
        break;
    }
    // Host codes are the host's own; other standard types go as their text.
    if (v.vt >= KJSHostCodeFirst)
        return QJSValue();
    VARIANT text;
    VariantInit(&text);
    QJSValue out;
    if (SUCCEEDED(VariantChangeType(&text, &v, 0, VT_BSTR)))
        out = QJSValue(textOf(text.bstrVal));
    VariantClear(&text);
    return out;
}

// As going out, a value keeps maxDepth levels of objects and arrays (and references); one
// nested deeper arrives as null.
QJSValue KQjsValueConverter::objectToScript(IJSONValue* json, int depth)
{
    if (depth >= maxDepth)
        return QJSValue(QJSValue::NullValue);
    if (m_hostAncestors.contains(json))
        return QJSValue(QJSValue::NullValue); // a cycle: cut here
    m_hostAncestors.append(json);
    QJSValue object = m_page->engine()->newObject();
    if (auto* own = dynamic_cast<KJsonObject*>(json)) {
        // The host's own object is read in place (a shared copy of its list).
        const QVector<QPair<QString, KJSVariant>> members = own->members();
        for (const auto& member : members)
            object.setProperty(member.first, toScript(member.second.raw(), depth + 1));
    } else if (const int n = json->size(); n > 0) {
        QVector<KJSVariant> names(n), values(n);
        json->getEntries(n, names.data(), values.data());
        for (int i = 0; i < n; ++i)
            object.setProperty(names.at(i).bstrText(), toScript(values.at(i).raw(), depth + 1));
    }
    m_hostAncestors.removeLast();
    return object;
}

QJSValue KQjsValueConverter::arrayToScript(SAFEARRAY* array, int depth)
{
    QJSEngine* engine = m_page->engine();
    if (depth >= maxDepth)
        return QJSValue(QJSValue::NullValue);
    VARTYPE elementType = VT_EMPTY;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &elementType))
        || elementType != VT_VARIANT)
        return engine->newArray();
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    QJSValue list = engine->newArray(uint(qMax<LONG>(0, upper - lower + 1)));
    for (LONG i = lower; i <= upper; ++i) {
        VARIANT element;
        VariantInit(&element);
        if (SUCCEEDED(SafeArrayGetElement(array, &i, &element)))
            list.setProperty(quint32(i - lower), toScript(element, depth + 1));
        VariantClear(&element);
    }
    return list;
}

KJSVariant KQjsValueConverter::fromScript(const QJSValue& value)
{
    m_scriptAncestors.clear();
    return fromScript(value, 0);
}

KJSVariant KQjsValueConverter::fromScript(const QJSValue& value, int depth)
{
    if (value.isUndefined())
        return KJSVariant();
    if (value.isNull())
        return KJSVariant::null();
    if (value.isBool())
        return KJSVariant::fromBool(value.toBool());
    if (value.isNumber()) {
        const double d = value.toNumber();
        const bool integral = std::isfinite(d) && std::trunc(d) == d && !(d == 0 && std::signbit(d))
            && d >= double(std::numeric_limits<qint32>::min()) && d <= double(std::numeric_limits<qint32>::max());
        return integral ? KJSVariant::fromInt(qint32(d)) : KJSVariant::fromDouble(d);
    }
    if (value.isString())
        return KJSVariant::fromString(value.toString());
    if (!m_page->engine())
        return KJSVariant();
    if (value.isCallable())
        return m_page->holdFunction(value);
    if (depth >= maxDepth)
        return KJSVariant::null();
    if (value.isDate()) // the instant in UTC, so it reads the same on every machine
        return KJSVariant::fromString(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    if (value.isRegExp() || value.isError())
        return KJSVariant::fromString(value.toString());
    if (value.isQObject())
        return KJSVariant::null(); // the host's own objects are not the module's business
    if (!value.isObject())
        return KJSVariant(); // symbols and what else has no value here
    if (IJSExtentionObject* object = m_page->unwrapObject(value))
        return KJSVariant::fromUnknown(object);
    for (const QJSValue& a : qAsConst(m_scriptAncestors)) {
        if (a.strictlyEquals(value))
            return KJSVariant::null(); // a cycle: cut here
    }
    m_scriptAncestors.append(value);
    KJSVariant out = value.isArray() ? arrayFromScript(value, depth) : objectFromScript(value, depth);
    m_scriptAncestors.removeLast();
    return out;
}

KJSVariant KQjsValueConverter::arrayFromScript(const QJSValue& value, int depth)
{
    KJSVariant out;
    const quint32 length = value.property(QStringLiteral("length")).toUInt();
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, length);
    if (!array)
        return out;
    for (quint32 i = 0; i < length; ++i) {
        KJSVariant element = fromScript(value.property(i), depth + 1);
        LONG index = LONG(i);
        SafeArrayPutElement(array, &index, &element.raw());
    }
    out.raw().vt = VT_ARRAY | VT_VARIANT;
    out.raw().parray = array;
    return out;
}

KJSVariant KQjsValueConverter::objectFromScript(const QJSValue& value, int depth)
{
    KJsonObject* object = KJsonObject::create();
    QJSValueIterator it(value);
    while (it.hasNext()) {
        it.next();
        object->setValue(it.name(), fromScript(it.value(), depth + 1));
    }
    KJSVariant out = KJSVariant::fromUnknown(object);
    object->Release();
    return out;
}

} // namespace orvlite
