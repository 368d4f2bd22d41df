#include "kqjsconvert.h"

#include <orvlite/kjsonobject.h>

#include <QDateTime>
#include <QJSEngine>

#include <cmath>
#include <memory>

#include <private/qjsvalue_p.h>
#include <private/qv4arrayobject_p.h>
#include <private/qv4dateobject_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4errorobject_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4identifiertable_p.h>
#include <private/qv4object_p.h>
#include <private/qv4qobjectwrapper_p.h>
#include <private/qv4scopedvalue_p.h>

#include <orvlite/jspagevalues.h>

#include "kqjsbridge.h"

namespace orvlite {

namespace {

// By the object's type tag: the engine's regular expression header is not shipped whole,
// and its Proxy type is not exported.
bool isOfType(const QV4::Value& value, QV4::Managed::Type type)
{
    const QV4::Managed* managed = value.as<QV4::Managed>();
    return managed && managed->vtable()->type == type;
}

} // namespace

// Page values made the way the engine makes JSON.parse's: members inserted as own data
// properties (no setter runs, a "__proto__" member is a member), names as the engine's
// identifiers, arrays filled in place. A value is a bare engine value only between its
// making and its placing, where nothing allocates; the containers being filled are held
// in slots of the conversion's scope, one per level, set up when the first one opens (a
// value without containers, an object the page already has, needs none).
class KQjsValueConverter::Builder
{
public:
    using Value = QV4::ReturnedValue;

    Builder(KQjsPage* page, const QV4::Scope& scope) : m_page(page), m_v4(scope.engine), m_scope(scope) {}

    Value undefined() { return QV4::Encode::undefined(); }
    Value null() { return QV4::Encode::null(); }
    Value boolean(bool value) { return QV4::Encode(value); }
    Value integer(int value) { return QV4::Encode(value); }
    Value number(double value) { return QV4::Encode(value); }
    Value text(const QString& value) { return QV4::Encode(m_v4->newString(value)); }
    Value extension(IJSExtentionObject* object) { return KQjsObjectBridge::pageObject(m_page, object); }
    bool known(IUnknown* object, Value* out) { return KQjsObjectBridge::keptObject(m_page, object, out); }
    bool heldFunction(const VARIANT& value, Value* out)
    {
        KQjsFunction* function = KQjsFunction::of(value);
        if (!function)
            return false;
        *out = function->page() == m_page ? QJSValuePrivate::convertedToValue(m_v4, function->function())
                                          : undefined();
        return true;
    }

    Value newObject() { return open(m_v4->newObject()); }
    void setMember(Value& object, const QString& name, Value value)
    {
        QV4::Object* o = filling(object);
        QV4::Scope scope(m_v4);
        QV4::ScopedValue v(scope, value);
        QV4::ScopedString key(scope, m_v4->identifierTable->insertString(name));
        const QV4::PropertyKey id = key->toPropertyKey();
        if (id.isArrayIndex())
            o->arraySet(id.asArrayIndex(), v);
        else
            o->insertMember(key, v);
    }
    void endObject(Value&) { --m_count; }

    Value newArray(int length)
    {
        const Value array = open(m_v4->newArrayObject());
        QV4::Object* a = filling(array);
        a->arrayReserve(uint(length));
        a->setArrayLengthUnchecked(uint(length));
        return array;
    }
    // In place: the room is reserved, so nothing allocates.
    void setElement(Value& array, int index, Value value)
    {
        filling(array)->arrayPut(uint(index), QV4::Value::fromReturnedValue(value));
    }
    void endArray(Value&) { --m_count; }

private:
    Value open(QV4::Heap::Object* container)
    {
        Q_ASSERT(m_count < kPageValueDepth); // the writer opens at most one per level
        if (!m_open) {
            // Allocating slots runs no collection: the container is safe until it is placed.
            m_open = m_scope.alloc(kPageValueDepth);
        }
        m_open[m_count] = container;
        return m_open[m_count++].asReturnedValue();
    }
    // The writer fills the innermost open container only.
    QV4::Object* filling(Value container)
    {
        QV4::Value& slot = m_open[m_count - 1];
        Q_ASSERT(slot.asReturnedValue() == container);
        Q_UNUSED(container);
        return slot.objectValue();
    }

    KQjsPage* m_page;
    QV4::ExecutionEngine* m_v4;
    const QV4::Scope& m_scope;
    QV4::Value* m_open = nullptr;
    int m_count = 0;
};

KQjsValueConverter::KQjsValueConverter(KQjsPage* page)
    : m_page(page), m_v4(page->engine() ? page->engine()->handle() : nullptr)
{
}

QJSValue KQjsValueConverter::toScript(const VARIANT& value)
{
    if (!m_v4)
        return QJSValue();
    return QJSValue(m_v4, toValue(value));
}

QV4::ReturnedValue KQjsValueConverter::toValue(const VARIANT& value)
{
    if (!m_v4)
        return QV4::Encode::undefined();
    QV4::Scope scope(m_v4);
    Builder builder(m_page, scope);
    return KJSPageValueWriter<Builder>(builder).write(value);
}

KJSVariant KQjsValueConverter::fromValue(const QV4::Value& value)
{
    m_scriptAncestors.clear();
    m_rethrow = true;
    return fromScript(value, 0);
}

KJSVariant KQjsValueConverter::fromScript(const QJSValue& value)
{
    m_scriptAncestors.clear();
    m_rethrow = false;
    // A plain value not made in an engine is read as it is (a text needs no engine).
    QV4::Value scratch = QV4::Value::undefinedValue();
    const QV4::Value* v = QJSValuePrivate::valueForData(&value, &scratch);
    if (!v)
        return KJSVariant::fromString(value.toString());
    QV4::ExecutionEngine* const owner = QJSValuePrivate::engine(&value);
    if (owner && owner != m_v4) {
        // Another engine's value: its objects are no values of this page.
        QV4::ExecutionEngine* const own = m_v4;
        m_v4 = nullptr;
        KJSVariant out = fromScript(*v, 0);
        m_v4 = own;
        return out;
    }
    return fromScript(*v, 0);
}

// `value` is held by the caller (a slot of its scope, or the page's QJSValue).
KJSVariant KQjsValueConverter::fromScript(const QV4::Value& value, int depth)
{
    if (value.isUndefined())
        return KJSVariant();
    if (value.isNull())
        return KJSVariant::null();
    if (value.isBoolean())
        return KJSVariant::fromBool(value.booleanValue());
    if (value.isNumber())
        return numberFromPage(value.toNumber());
    if (const QV4::String* text = value.stringValue())
        return KJSVariant::fromString(text->toQString());
    if (!m_v4)
        return KJSVariant();
    if (value.as<QV4::FunctionObject>())
        return m_page->holdFunction(QJSValue(m_v4, value.asReturnedValue()));
    if (depth >= maxDepth)
        return KJSVariant::null();
    if (const auto* date = value.as<QV4::DateObject>()) {
        const QDateTime when = date->toQDateTime();
        return dateFromPage(when.isValid() ? double(when.toMSecsSinceEpoch()) : std::nan(""));
    }
    if (isOfType(value, QV4::Managed::Type_RegExpObject) || value.as<QV4::ErrorObject>())
        return KJSVariant::fromString(QJSValue(m_v4, value.asReturnedValue()).toString());
    if (value.as<QV4::QObjectWrapper>())
        return KJSVariant::null(); // the host's own objects are not the module's business
    if (!value.isObject())
        return KJSVariant(); // symbols and what else has no value here
    if (IJSExtentionObject* object = KQjsObjectBridge::extensionOf(value))
        return KJSVariant::fromUnknown(object);
    const quint64 identity = value.asReturnedValue();
    if (m_scriptAncestors.contains(identity))
        return KJSVariant::null(); // a cycle: cut here
    m_scriptAncestors.append(identity);
    KJSVariant out = value.as<QV4::ArrayObject>() ? arrayFromScript(value, depth) : objectFromScript(value, depth);
    m_scriptAncestors.removeLast();
    return out;
}

// Page code run while reading (a getter, a Proxy's trap) threw. For a module call the
// exception stays pending, so the page gets it and the conversion stops; read on the
// host's behalf, the value read is undefined then.
bool KQjsValueConverter::pageThrew(const QV4::Scope& scope, QV4::Value* read)
{
    if (!scope.hasException())
        return false;
    if (m_rethrow)
        return true;
    scope.engine->catchException();
    if (read)
        *read = QV4::Encode::undefined();
    return false;
}

KJSVariant KQjsValueConverter::arrayFromScript(const QV4::Value& value, int depth)
{
    KJSVariant out;
    const QV4::Object* list = value.objectValue();
    const uint length = list->getLength();
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(length));
    if (!array)
        return out;
    void* data = nullptr;
    if (length > 0 && SUCCEEDED(SafeArrayAccessData(array, &data)) && data) {
        auto* elements = static_cast<VARIANT*>(data);
        QV4::Scope scope(m_v4);
        QV4::ScopedValue element(scope);
        for (uint i = 0; i < length; ++i) {
            element = list->get(i);
            if (pageThrew(scope, element))
                break;
            // Moved, not copied: a copy of a nested array would copy all of it once more.
            fromScript(element, depth + 1).moveTo(&elements[i]);
            if (m_rethrow && element->isObject() && scope.hasException())
                break; // from a nested object's getter
        }
        SafeArrayUnaccessData(array);
    }
    out.raw().vt = VT_ARRAY | VT_VARIANT;
    out.raw().parray = array;
    return out;
}

// Every own string-keyed member (symbols skipped, hidden ones kept), in the engine's order
// of own keys, each read with its getter; the key iterator runs one key ahead of the
// member read. As QJSValueIterator reads them, without its allocations per member.
KJSVariant KQjsValueConverter::objectFromScript(const QV4::Value& value, int depth)
{
    KJsonObject* object = KJsonObject::create();
    KJSVariant out = KJSVariant::adoptUnknown(object);
    QV4::Scope scope(m_v4);
    // The object's slot is the iterator's target too: a Proxy without an ownKeys trap
    // puts its target there, whose members are then read directly.
    QV4::ScopedObject o(scope, value);
    std::unique_ptr<QV4::OwnPropertyKeyIterator> keys(o->ownPropertyKeys(o.getPointer()));
    if (!keys || scope.hasException()) {
        // The page's ownKeys trap threw: no members (the call throws it, for a module call).
        pageThrew(scope, nullptr);
        return out;
    }
    // Own keys are distinct, so members are appended without a look-up, until page code
    // runs (a getter may delete and add members while the keys are read) or for a Proxy's
    // trap (its keys are the page's list). The attributes are asked of anything but a
    // Proxy, whose getOwnPropertyDescriptor trap would run for them.
    const bool trapped = isOfType(o, QV4::Managed::Type_ProxyObject);
    bool distinct = !trapped;
    const auto advance = [&](QV4::PropertyAttributes* attributes) {
        QV4::PropertyKey key;
        do
            key = keys->next(o, nullptr, trapped ? nullptr : attributes);
        while (key.isStringOrSymbol() && !key.isString()); // a symbol
        return key;
    };
    QV4::PropertyAttributes attributes, nextAttributes;
    QV4::ScopedPropertyKey key(scope, advance(&attributes));
    QV4::ScopedPropertyKey next(scope);
    QV4::ScopedValue member(scope);
    while (key->isValid()) {
        next = advance(&nextAttributes);
        distinct = distinct && !attributes.isAccessor();
        member = o->get(key);
        if (pageThrew(scope, member))
            return out;
        KJSVariant converted = fromScript(member, depth + 1);
        if (member->isObject()) {
            if (m_rethrow && scope.hasException())
                return out; // from a nested object's getter
            distinct = false; // a nested object's getters ran too
        }
        if (distinct)
            object->append(key->toQString(), std::move(converted));
        else
            object->setValue(key->toQString(), std::move(converted));
        key = QV4::PropertyKey(next); // the key itself: assigning the scoped one would share its slot
        attributes = nextAttributes;
    }
    return out;
}

} // namespace orvlite
