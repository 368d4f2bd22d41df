#include "kqjsconvert.h"

#include <orvlite/kjsonobject.h>

#include <QDateTime>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QVector>

#include <cmath>

#include <orvlite/jspagevalues.h>

#include "kqjsbridge.h"

namespace orvlite {

QJSValue KQjsValueConverter::toScript(const VARIANT& value)
{
    if (!m_page->engine())
        return QJSValue();
    return KJSPageValueWriter<KQjsValueConverter>(*this).write(value);
}

QJSValue KQjsValueConverter::null()
{
    return QJSValue(QJSValue::NullValue);
}

QJSValue KQjsValueConverter::extension(IJSExtentionObject* object)
{
    return m_page->wrapObject(object);
}

bool KQjsValueConverter::heldFunction(const VARIANT& value, QJSValue* out)
{
    KQjsFunction* function = KQjsFunction::of(value);
    if (!function)
        return false;
    *out = function->page() == m_page ? function->function() : QJSValue();
    return true;
}

// Members become own data properties, as JSON.parse makes them: the object is filled
// without a prototype, so no inherited setter runs ("__proto__" among them, a page's own
// on Object.prototype), and gets Object.prototype when it is complete.
QJSValue KQjsValueConverter::newObject()
{
    QJSValue object = m_page->engine()->newObject();
    if (m_objectPrototype.isUndefined())
        m_objectPrototype = object.prototype();
    object.setPrototype(QJSValue(QJSValue::NullValue));
    return object;
}

void KQjsValueConverter::setMember(QJSValue& object, const QString& name, const QJSValue& value)
{
    object.setProperty(name, value);
}

void KQjsValueConverter::endObject(QJSValue& object)
{
    object.setPrototype(m_objectPrototype);
}

QJSValue KQjsValueConverter::newArray(int length)
{
    return m_page->engine()->newArray(uint(length));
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
    if (value.isNumber())
        return numberFromPage(value.toNumber());
    if (value.isString())
        return KJSVariant::fromString(value.toString());
    if (!m_page->engine())
        return KJSVariant();
    if (value.isCallable())
        return m_page->holdFunction(value);
    if (depth >= maxDepth)
        return KJSVariant::null();
    if (value.isDate()) {
        const QDateTime when = value.toDateTime();
        return dateFromPage(when.isValid() ? double(when.toMSecsSinceEpoch()) : std::nan(""));
    }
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
