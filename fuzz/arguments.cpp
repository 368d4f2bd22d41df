// The argument readers and the JSON value object, fed argument arrays built from the
// input. Checked beyond the sanitizers: readings are stable, the JSON object reader and
// the standard check agree, a JSON object crosses to a map and back unchanged, the JSON
// value object keeps one member per name in name order with the last value, and every
// reference taken is given back.

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsonobject.h>

#include <QVector>

#include <cmath>

#include "jsobject/kjsargs.h"
#include "jsobject/kjsonvalue.h"

#include "fuzzinput.h"

namespace {

// References of an object, without changing them.
ULONG referencesOf(IUnknown* object)
{
    const ULONG count = object->AddRef();
    object->Release();
    return count - 1;
}

// QVariant's equality, with NaN equal to itself.
bool sameVariant(const QVariant& a, const QVariant& b)
{
    if (a.type() == QVariant::Double && b.type() == QVariant::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    if (a.type() == QVariant::Map && b.type() == QVariant::Map) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!sameVariant(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    if (a.type() == QVariant::List && b.type() == QVariant::List) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i) {
            if (!sameVariant(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    return a == b;
}

QString nameOf(fuzz::Input& in)
{
    // Mostly a few short names, so that members repeat; sometimes any text.
    static const char* const names[] = {"data", "source", "a", "b", "__proto__", ""};
    const uint8_t pick = in.byte();
    return pick < 200 ? QString::fromLatin1(names[pick % 6]) : in.text(8);
}

QVariant plainValue(fuzz::Input& in, int depth)
{
    switch (in.byte() % 9) {
    case 0: return QVariant();
    case 1: return QVariant::fromValue(nullptr);
    case 2: return in.byte() & 1;
    case 3: return in.number<int32_t>();
    case 4: return qlonglong(in.number<int64_t>());
    case 5: return in.number<double>();
    case 6: return in.text();
    case 7: {
        QVariantList list;
        const int n = depth < 4 ? in.byte() % 4 : 0;
        for (int i = 0; i < n; ++i)
            list.append(plainValue(in, depth + 1));
        return list;
    }
    default: {
        QVariantMap map;
        const int n = depth < 4 ? in.byte() % 4 : 0;
        for (int i = 0; i < n; ++i) {
            const QString name = nameOf(in);
            map.insert(name, plainValue(in, depth + 1));
        }
        return map;
    }
    }
}

KJSVariant argumentOf(fuzz::Input& in, const QVector<KJSVariant>& earlier)
{
    switch (in.byte() % 8) {
    case 0: {
        KComPtr<KJSONValue> object(KJSONValue::fromMap(plainValue(in, 0).toMap()));
        return KJSVariant::fromUnknown(object.get());
    }
    case 1: {
        orvlite::KJsonObject* object = orvlite::KJsonObject::create();
        const QString name = nameOf(in);
        object->setValue(name, KJSApiUtil::ConvertQVariantToJSVariant(plainValue(in, 1)));
        KJSVariant value = KJSVariant::fromUnknown(object);
        object->Release();
        return value;
    }
    case 2: {
        // By reference to an earlier item.
        KJSVariant value;
        if (!earlier.isEmpty()) {
            value.raw().vt = VT_BYREF | VT_VARIANT;
            value.raw().pvarVal = const_cast<VARIANT*>(&earlier.at(in.byte() % earlier.size()).raw());
        }
        return value;
    }
    case 3: {
        KJSVariant value;
        value.adoptBstr(KJSVariant::allocBstr(in.text()), KJSHostString);
        return value;
    }
    default:
        return KJSApiUtil::ConvertQVariantToJSVariant(plainValue(in, 0));
    }
}

void checkReaders(fuzz::Input& in)
{
    QVector<KJSVariant> items;
    const int count = in.byte() % 5;
    items.reserve(count); // by-reference items point into it
    for (int i = 0; i < count; ++i)
        items.append(argumentOf(in, items));
    JSApiArguments arguments;
    arguments.count = count;
    arguments.items = items.data();

    KJSVariant error;
    const bool standard = KJSApiUtil::isJsonArgs(&arguments, &error);
    FUZZ_CHECK(standard == error.isEmptyOrNull()); // the error value is written only on failure
    KComPtr<IJSONValue> first = kjs::readJson(&arguments, 0);
    FUZZ_CHECK(bool(first) == standard);
    if (first) {
        const QVariantMap map = KJSApiUtil::v8JsonValueToQVariantMap(first.get());
        KComPtr<KJSONValue> again(KJSONValue::fromMap(map));
        FUZZ_CHECK(sameVariant(KJSApiUtil::v8JsonValueToQVariantMap(again.get()), map));
        FUZZ_CHECK(again->size() == map.size());
    }
    for (int i = -1; i <= count; ++i) {
        const QString text = kjs::readText(&arguments, i);
        FUZZ_CHECK(kjs::readText(&arguments, i) == text);
        const bool flag = kjs::readBool(&arguments, i);
        FUZZ_CHECK(kjs::readBool(&arguments, i) == flag);
        const KJSVariant copy = kjs::readValue(&arguments, i);
        FUZZ_CHECK((i < 0 || i >= count) ? copy.vt() == VT_EMPTY : copy.vt() == items.at(i).vt());
    }
    // By-reference items point into the array: drop them before what they point at.
    for (KJSVariant& item : items) {
        if (item.vt() == (VT_BYREF | VT_VARIANT))
            item.raw().vt = VT_EMPTY;
    }
}

// Operations on the JSON value object against a model of names and the text of their values.
void checkJsonValue(fuzz::Input& in)
{
    KComPtr<KJSONValue> object(new KJSONValue);
    KComPtr<KJSONValue> child(new KJSONValue);
    QMap<QString, QString> model;
    QStringList firstOrder;
    const int steps = in.byte() % 16;
    for (int step = 0; step < steps; ++step) {
        const QString name = nameOf(in);
        switch (in.byte() % 6) {
        case 0: {
            const QString text = in.text();
            object->setString(name, text);
            model[name] = text;
            break;
        }
        case 1: {
            const qint32 n = in.number<int32_t>();
            object->setInt(name, n);
            model[name] = QString::number(n);
            break;
        }
        case 2:
            object->setValue(name, KJSVariant::fromUnknown(child.get()));
            model[name] = QString(); // an object reads as no text
            break;
        case 3:
            object->clear();
            model.clear();
            break;
        default: {
            // Readings leave everything as it was.
            FUZZ_CHECK(object->contains(name) == model.contains(name));
            FUZZ_CHECK(object->getString(name, QStringLiteral("<none>")) == model.value(name, QStringLiteral("<none>")));
            IJSONValue* found = nullptr;
            const HRESULT hr = object->getObject(name, &found);
            FUZZ_CHECK(SUCCEEDED(hr) == (found != nullptr));
            if (found) {
                FUZZ_CHECK(found == static_cast<IJSONValue*>(child.get()));
                found->Release();
            }
            VARIANT out;
            VariantInit(&out);
            FUZZ_CHECK(SUCCEEDED(object->getValue(name, &out)) == model.contains(name));
            VariantClear(&out);
            break;
        }
        }
        FUZZ_CHECK(object->size() == model.size());
    }
    QStringList keys;
    object->getKeys(keys);
    FUZZ_CHECK(keys == model.keys()); // name order
    const int n = object->size();
    QVector<KJSVariant> names(n + 1), values(n + 1);
    object->getEntries(n + 1, names.data(), values.data());
    for (int i = 0; i < n; ++i)
        FUZZ_CHECK(names.at(i).bstrText() == keys.at(i));
    FUZZ_CHECK(names.at(n).vt() == VT_EMPTY); // only as many pairs as members
    values.clear();
    object = KComPtr<KJSONValue>();
    FUZZ_CHECK(referencesOf(child.get()) == 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    while (!in.atEnd()) {
        if (in.byte() & 1)
            checkReaders(in);
        else
            checkJsonValue(in);
    }
    return 0;
}
