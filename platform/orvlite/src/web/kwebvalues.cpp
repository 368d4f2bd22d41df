/*
 * Translates values between the module and a web page in both directions. Going out, toWire lets
 * the shared writer drive a Builder, which gathers each value as a KWireValue that json() then
 * flattens. Coming in, fromWire walks the JSON recursively and reads one-letter keys as tags for
 * what JSON cannot say itself. Ids and handles from the page pass through wireId, so a malformed
 * one ends as 0.
 */
#include "kwebvalues.h"

#include <orvlite/kjsonobject.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include <orvlite/jspagevalues.h>

#include "kwebfunction.h"

namespace orvlite {

namespace {

QJsonValue tagged(const char* tag, const QJsonValue& value)
{
    return QJsonObject{{QLatin1String(tag), value}};
}

// A value on its way out: plain, or a container still being filled.
struct KWireValue
{
    enum Kind { Plain, Object, Array };
    QJsonValue plain;
    QJsonArray items; // an object's names and values in turn, or an array's elements
    Kind kind = Plain;

    QJsonValue json() const
    {
        switch (kind) {
        case Object:
            // Members sit inside "o", not beside the tags, so an object with a member named f
            // cannot pass for a function: {f: 1} becomes {"o": ["f", 1]}.
            return tagged("o", items);
        case Array:
            return items;
        default:
            return plain;
        }
    }
};

} // namespace

// The builder of wire values for jspagevalues.h.
class KWebValues::Builder
{
public:
    using Value = KWireValue;

    explicit Builder(KWebPage* page) : m_page(page) {}

    Value undefined() { return plain(tagged("u", 0)); }
    Value null() { return plain(QJsonValue(QJsonValue::Null)); }
    Value boolean(bool value) { return plain(value); }
    Value integer(int value) { return plain(value); }
    Value number(double d)
    {
        if (std::isnan(d))
            return plain(tagged("x", QStringLiteral("NaN")));
        if (std::isinf(d))
            return plain(tagged("x", d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")));
        // -0.0 == 0 holds, so only the sign bit tells the zeros apart; a plain 0 falls through and
        // stays a number.
        if (d == 0 && std::signbit(d))
            return plain(tagged("x", QStringLiteral("-0")));
        return plain(d);
    }
    Value text(const QString& value) { return plain(value); }
    Value extension(IJSExtentionObject* object) { return plain(m_page->objectWire(object)); }
    bool known(IUnknown*, Value*) { return false; }
    // False means the value is no page function and leaves out untouched; true means out is set,
    // if only to undefined.
    bool heldFunction(const VARIANT& value, Value* out)
    {
        KWebFunction* function = KWebFunction::of(value);
        if (!function)
            return false;
        // Another page's function, or one of a document that is gone, is nothing here.
        *out = function->isCurrentIn(m_page) ? plain(tagged("f", double(function->id()))) : undefined();
        return true;
    }
    Value newObject()
    {
        Value v;
        v.kind = KWireValue::Object;
        return v;
    }
    void setMember(Value& object, const QString& name, const Value& value)
    {
        // json() takes a snapshot, so a nested container must be complete before it is attached;
        // what is added to it later does not reach the parent.
        object.items.append(name);
        object.items.append(value.json());
    }
    void endObject(Value&) {}
    Value newArray(int length)
    {
        Value v;
        v.kind = KWireValue::Array;
        // Filled up front because replace() in setElement needs an existing index; elements not
        // set afterwards go out as undefined.
        for (int i = 0; i < length; ++i)
            v.items.append(tagged("u", 0));
        return v;
    }
    void setElement(Value& array, int index, const Value& value) { array.items.replace(index, value.json()); }
    void endArray(Value&) {}

private:
    static Value plain(const QJsonValue& json)
    {
        Value v;
        v.plain = json;
        return v;
    }

    KWebPage* m_page;
};

// A value that is no number reads as 0 here and so names nothing; 2.5 fails too, as its trunc is
// 2.
quint64 KWebValues::wireId(const QJsonValue& value)
{
    // Compared before any conversion: a number out of range is nothing, never a cast.
    const double d = value.toDouble();
    constexpr double exact = 9007199254740992.0; // 2^53
    return d >= 1 && d <= exact && std::trunc(d) == d ? quint64(d) : 0;
}

int KWebValues::wireHandle(const QJsonValue& value)
{
    const quint64 id = wireId(value);
    // 2147483648 passes wireId but does not fit an int; it becomes 0 instead of wrapping to a
    // negative handle.
    return id <= quint64(std::numeric_limits<int>::max()) ? int(id) : 0;
}

QJsonValue KWebValues::toWire(KWebPage* page, const KJSVariant& value)
{
    Builder builder(page);
    return KJSPageValueWriter<Builder>(builder).write(value.raw()).json();
}

KJSVariant KWebValues::fromWire(KWebPage* page, const QJsonValue& value)
{
    return fromWire(page, value, 0);
}

// depth counts the containers around this value, from 0. Only arrays and "o" objects test it, so
// at the limit a container becomes null while a number or text still comes through.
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
            // SafeArrayPutElement stores a copy, so element can release its own value at the end
            // of the round.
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
    // The tags are tried in a fixed order and the first one present decides. An object with none
    // of them, {"u": 0} included, reaches the empty value at the end.
    if (o.contains(QLatin1String("x"))) {
        const QString text = o.value(QLatin1String("x")).toString();
        if (text == QLatin1String("-0"))
            return KJSVariant::fromDouble(-0.0);
        if (text == QLatin1String("Infinity") || text == QLatin1String("-Infinity"))
            return KJSVariant::fromDouble(text.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY);
        return KJSVariant::fromDouble(std::nan(""));
    }
    if (o.contains(QLatin1String("f"))) {
        const quint64 id = wireId(o.value(QLatin1String("f")));
        const quint64 key = wireId(o.value(QLatin1String("k")));
        if (id == 0)
            return KJSVariant();
        auto* holder = new KWebFunction(page, id, key);
        KJSVariant held = KJSVariant::adoptUnknown(holder);
        return held;
    }
    if (o.contains(QLatin1String("h"))) {
        IJSExtentionObject* object = page->objectOf(wireHandle(o.value(QLatin1String("h"))));
        return object ? KJSVariant::fromUnknown(object) : KJSVariant::null();
    }
    if (o.contains(QLatin1String("t"))) {
        const QJsonValue time = o.value(QLatin1String("t"));
        return dateFromPage(time.isDouble() ? time.toDouble() : std::nan(""));
    }
    if (o.contains(QLatin1String("o"))) {
        if (depth >= kPageValueDepth)
            return KJSVariant::null();
        const QJsonArray pairs = o.value(QLatin1String("o")).toArray();
        KJsonObject* object = KJsonObject::create();
        // Names and values alternate; testing i + 1 leaves out a last name without a value: ["a",
        // 1, "b"] sets only a.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            object->setValue(pairs.at(i).toString(), fromWire(page, pairs.at(i + 1), depth + 1));
        KJSVariant out = KJSVariant::adoptUnknown(object);
        return out;
    }
    return KJSVariant();
}

} // namespace orvlite
