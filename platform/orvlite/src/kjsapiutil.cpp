/*
 * Converts between the host's variants and JSON interfaces and Qt's QVariant, maps and lists, and
 * builds the result objects and argument lists that calls answer with. Both directions recurse:
 * containers convert their elements through the same functions that convert single values. Reading
 * host values carries a depth count, because host objects may refer to each other in circles.
 * References obtained from an interface are either released here, adopted by a variant or handed
 * to the caller. JSON text is read and written through parseJson and writeJson, with one helper
 * using Qt's own writer.
 */
#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsonobject.h>
#include <orvlite/kjsontext.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Depth bound for nested values, so a host handing over a cyclic object cannot recurse
// without end.
constexpr int kMaxDepth = 64;

// Declared ahead because maps, interfaces and single values convert each other in turn.
QVariant toQVariant(const VARIANT& v, int depth);

// A host value's text is taken through its holder, which shares a long one.
QVariant toQVariant(const KJSVariant& v, int depth)
{
    const VARTYPE type = v.vt();
    return type == VT_BSTR || type == KJSHostString ? QVariant(v.bstrText()) : toQVariant(v.raw(), depth);
}

// Reads all members of a JSON value into a map; null, or a value nested too deeply, gives an empty
// map. The value is borrowed and its reference count is left to the caller.
QVariantMap mapOf(IJSONValue* value, int depth)
{
    QVariantMap map;
    if (!value || depth > kMaxDepth)
        return map;
    if (auto* own = orvlite::KJsonObject::of(value)) {
        // The host's own object is read in place: no copy of a name or value. Taken in
        // name order, each member goes at the map's end without a search.
        const QVector<QPair<QString, KJSVariant>>& members = own->members();
        // Positions are sorted instead of the members, so the object's own list keeps its order.
        // The sort is stable: should two members share a name, the later one is inserted last and
        // its value stays in the map.
        QVector<int> order(members.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&members](int a, int b) { return members.at(a).first < members.at(b).first; });
        for (const int i : qAsConst(order))
            map.insert(map.cend(), members.at(i).first, toQVariant(members.at(i).second, depth + 1));
        return map;
    }
    const int n = value->size();
    if (n <= 0)
        return map;
    // These holders own whatever getEntries writes into them and release it when the function
    // ends.
    QVector<KJSVariant> names(n), values(n);
    value->getEntries(n, names.data(), values.data());
    for (int i = 0; i < n; ++i)
        map.insert(names.at(i).bstrText(), toQVariant(values.at(i), depth + 1));
    return map;
}

// An interface that is no JSON value, such as a script function, becomes an invalid QVariant. The
// reference gained from QueryInterface is given back once the map is built; the one behind the
// argument is untouched.
QVariant interfaceToQVariant(IUnknown* unknown, int depth)
{
    if (!unknown)
        return QVariant();
    IJSONValue* json = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IJSONValue, reinterpret_cast<void**>(&json))) || !json)
        return QVariant();
    const QVariantMap map = mapOf(json, depth);
    json->Release();
    return map;
}

QVariant toQVariant(const VARIANT& v, int depth)
{
    // The outermost value has depth 0, so depth 64 is still converted and depth 65 comes back
    // invalid, which ends a cycle.
    if (depth > kMaxDepth)
        return QVariant();
    switch (v.vt) {
    case VT_EMPTY:
        return QVariant();
    case VT_NULL:
        // Null and empty stay distinct: null becomes a QVariant holding nullptr, empty an invalid
        // one.
        return QVariant::fromValue(nullptr);
    case VT_I2:
        return int(v.iVal);
    case VT_I4:
    case VT_INT:
        return int(v.lVal);
    case VT_UI4:
    case VT_UINT:
        return uint(v.ulVal);
    case VT_I8:
        return qlonglong(v.llVal);
    case VT_UI8:
        return qulonglong(v.ullVal);
    case VT_R4:
        return double(v.fltVal);
    case VT_R8:
        return v.dblVal;
    case VT_BOOL:
        return v.boolVal != VARIANT_FALSE;
    case VT_BSTR:
    case KJSHostString:
        return KJSVariant::textOf(v.bstrVal);
    case VT_UNKNOWN:
        return interfaceToQVariant(v.punkVal, depth);
    case VT_DISPATCH:
        return interfaceToQVariant(v.pdispVal, depth);
    case VT_BYREF | VT_VARIANT:
        // Following a reference counts as a level too, so a variant that points to itself also
        // comes to an end.
        return v.pvarVal ? toQVariant(*v.pvarVal, depth + 1) : QVariant();
    case VT_SAFEARRAY:
    case VT_ARRAY | VT_VARIANT: {
        QVariantList list;
        SAFEARRAY* array = v.parray;
        VARTYPE elementType = VT_EMPTY;
        // Anything but a one-dimensional array of variants gives an empty list; elements of
        // another type must not be read into a VARIANT as if they were one.
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &elementType))
            || elementType != VT_VARIANT)
            return list;
        // Starting with upper below lower means that the loop does not run if the bounds cannot be
        // read.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        for (LONG i = lower; i <= upper; ++i) {
            VARIANT element;
            VariantInit(&element);
            if (SUCCEEDED(SafeArrayGetElement(array, &i, &element)))
                list.append(toQVariant(element, depth + 1));
            // SafeArrayGetElement delivers a copy, which has to be cleared each round or its
            // string or reference would leak.
            VariantClear(&element);
        }
        return list;
    }
    default:
        return QVariant();
    }
}

// Builds a one-dimensional array of variants in list order. If the array cannot be created, the
// result is an empty variant and not an empty array.
KJSVariant listToVariant(const QVariantList& list)
{
    KJSVariant result;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(list.size()));
    if (!array)
        return result;
    // Each element is made in its cell: a text gets its one BSTR there, other values move in.
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        auto* cells = static_cast<VARIANT*>(data);
        for (int i = 0; cells && i < list.size(); ++i) {
            const QVariant& value = list.at(i);
            if (value.userType() == QMetaType::QString) {
                BSTR text = KJSVariant::allocBstr(*static_cast<const QString*>(value.constData()));
                // A text that could not be allocated is marked as an error in its cell, so it
                // cannot be taken for an empty string, and the elements after it keep their
                // positions.
                cells[i].vt = text ? VT_BSTR : VT_ERROR;
                if (text)
                    cells[i].bstrVal = text;
                else
                    cells[i].scode = E_OUTOFMEMORY;
            } else {
                KJSApiUtil::ConvertQVariantToJSVariant(value).moveTo(&cells[i]);
            }
        }
        // Must balance the access call: an array that is still locked cannot be destroyed later.
        SafeArrayUnaccessData(array);
    }
    // The variant now owns the array and frees it with itself.
    result.raw().vt = VT_ARRAY | VT_VARIANT;
    result.raw().parray = array;
    return result;
}

} // namespace

// Answers with an object holding "success", "message" and, when data is not null, "data". A script
// can thus tell missing data by the absent member. A null result means nobody wants the answer,
// and nothing is built.
void KJSApiUtil::setRetVal(KJSVariant* result, short success, const QString& message, IJSONValue* data)
{
    if (!result)
        return;
    orvlite::KJsonObject* object = orvlite::KJsonObject::create();
    object->reserve(3);
    object->setBool(QStringLiteral("success"), success != 0);
    object->setString(QStringLiteral("message"), message);
    if (data)
        object->setValue(QStringLiteral("data"), KJSVariant::fromUnknown(data));
    *result = KJSVariant::adoptUnknown(object);
}

// Here "data" is present even when false. A pointer that does not convert to IJSONValue* would
// select this overload, since pointers convert to bool.
void KJSApiUtil::setRetVal(KJSVariant* result, short success, const QString& message, bool data)
{
    if (!result)
        return;
    orvlite::KJsonObject* object = orvlite::KJsonObject::create();
    object->setBool(QStringLiteral("success"), success != 0);
    object->setString(QStringLiteral("message"), message);
    object->setBool(QStringLiteral("data"), data);
    *result = KJSVariant::adoptUnknown(object);
}

// Text that is invalid JSON, or whose top level is an array, arrives as an empty "data" object;
// the success flag is not affected.
KJSVariantList KJSApiUtil::getAsynRetValList(bool success, const QString& message, const QString& data)
{
    return getAsynRetValList(success, message, JsonHelper::convertStringToQJson(data).toVariantMap());
}

// The order is fixed, as the receiver gets these as positional arguments: success, message, data.
KJSVariantList KJSApiUtil::getAsynRetValList(bool success, const QString& message, const QVariantMap& data)
{
    return {KJSVariant::fromBool(success), KJSVariant::fromString(message), ConvertQVariantToJSVariant(data)};
}

// Returns the value's JSON interface with a reference that the caller must release, or null. A
// direct value that is not yet an interface is converted in place, so the argument itself may
// change.
IJSONValue* KJSApiUtil::toJsonValue(KJSVariant& value)
{
    VARIANT* target = &value.raw();
    if (target->vt == (VT_BYREF | VT_VARIANT))
        target = target->pvarVal;
    if (!target)
        return nullptr;
    IUnknown* unknown = nullptr;
    // Declared out here because it owns the converted object: it has to live until QueryInterface
    // below has taken a reference of its own.
    KJSVariant converted;
    // Only a plain or by-reference interface holds one object pointer; arrays, vectors and
    // host codes merely share the low type bits and must never be called through.
    const bool byRef = (target->vt & VT_BYREF) != 0;
    const VARTYPE base = target->vt & ~VARTYPE(VT_BYREF);
    if (base == VT_UNKNOWN || base == VT_DISPATCH) {
        // A by-reference value holds the address of the interface pointer, so there is one more
        // step, and either pointer may be null.
        if (byRef)
            unknown = base == VT_UNKNOWN ? (target->ppunkVal ? *target->ppunkVal : nullptr)
                                         : (target->ppdispVal ? *target->ppdispVal : nullptr);
        else
            unknown = base == VT_UNKNOWN ? target->punkVal : target->pdispVal;
    } else if (target->vt < KJSHostCodeFirst && target->vt != VT_SAFEARRAY) {
        // Behind a reference the conversion goes to the local holder, which leaves the variable
        // pointed to unchanged.
        if (target == &value.raw()) {
            if (SUCCEEDED(value.changeType(VT_UNKNOWN)))
                unknown = value.raw().punkVal;
        } else if (SUCCEEDED(VariantChangeTypeEx(&converted.raw(), target, LOCALE_INVARIANT, 0, VT_UNKNOWN))) {
            unknown = converted.raw().punkVal;
        }
    }
    if (!unknown)
        return nullptr;
    IJSONValue* json = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IJSONValue, reinterpret_cast<void**>(&json))))
        return nullptr;
    return json;
}

// Checks the first argument only and tells the two failures apart by text: "empty param" for no
// arguments, "empty json obj" for one that gives no JSON value.
bool KJSApiUtil::isJsonArgs(const JSApiArguments* arguments, KJSVariant* error)
{
    if (!arguments || arguments->count < 1 || !arguments->items) {
        if (error)
            error->setString(QStringLiteral("empty param"));
        return false;
    }
    IJSONValue* json = toJsonValue(arguments->items[0]);
    if (!json) {
        if (error)
            error->setString(QStringLiteral("empty json obj"));
        return false;
    }
    // Only the existence mattered, so the reference is returned at once; whoever needs the value
    // calls toJsonValue again.
    json->Release();
    return true;
}

QVariantMap KJSApiUtil::v8JsonValueToQVariantMap(IJSONValue* value)
{
    return mapOf(value, 0);
}

// On success the caller owns one reference to the new object. The old content of *out is
// overwritten without being released, so it should hold nothing.
bool KJSApiUtil::variantMapToV8JsonValue(const QVariantMap& map, IJSONValue** out)
{
    if (!out)
        return false;
    orvlite::KJsonObject* object = orvlite::KJsonObject::create();
    object->reserve(map.size());
    // A map's keys are distinct: no member needs looking up.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object->append(it.key(), ConvertQVariantToJSVariant(it.value()));
    *out = object;
    return true;
}

QString KJSApiUtil::convertQVariantMapToJsonString(const QVariantMap& map)
{
    return JsonHelper::variantMapSerialize(map);
}

// Chooses the host form by the stored type and recurses through maps and lists. No depth bound is
// needed here, as a QVariant tree is made of values and cannot contain itself.
KJSVariant KJSApiUtil::ConvertQVariantToJSVariant(const QVariant& value)
{
    switch (int(value.type())) {
    case QMetaType::UnknownType:
        return KJSVariant();
    case QMetaType::Nullptr:
        return KJSVariant::null();
    case QMetaType::Bool:
        return KJSVariant::fromBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return KJSVariant::fromInt(value.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // Whole numbers that fit 32 bits travel as plain integers whatever their Qt type. Beyond
        // that, a LongLong of 5000000000 becomes a 64-bit integer, and a ULongLong of the same
        // value becomes a double.
        if (ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return KJSVariant::fromInt(qint32(n));
        if (ok && value.type() != QVariant::ULongLong)
            return KJSVariant::fromInt64(n);
        return KJSVariant::fromDouble(value.toDouble());
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return KJSVariant::fromDouble(value.toDouble());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonObject: {
        IJSONValue* object = nullptr;
        variantMapToV8JsonValue(value.toMap(), &object);
        // Adopts the reference that variantMapToV8JsonValue handed out; taking a second one would
        // leak the object.
        KJSVariant result = KJSVariant::adoptUnknown(object);
        return result;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonArray:
        return listToVariant(value.toList());
    case QMetaType::QJsonValue:
        // Unwrapped to the QVariant it stands for and sent through the switch again, so a JSON
        // string ends up as a string and a JSON array as a list.
        return ConvertQVariantToJSVariant(value.toJsonValue().toVariant());
    case QMetaType::QByteArray:
        return KJSVariant::fromString(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QString:
        return KJSVariant::fromString(*static_cast<const QString*>(value.constData()));
    default:
        // Types without a case travel as their text, which is empty when Qt knows no conversion to
        // a string.
        return KJSVariant::fromString(value.toString());
    }
}

// A round trip can change the type: a QVariantHash comes back as a QVariantMap, a QByteArray as a
// QString.
QVariant KJSApiUtil::ConvertJSVariantToQVariant(const KJSVariant& value)
{
    return toQVariant(value.raw(), 0);
}

// Makes one entry per value in the same order. An invalid QVariant still takes its place as an
// empty entry, so later arguments do not move up.
KJSVariantList KJSApiUtil::getArgList(const QVariantList& values)
{
    KJSVariantList list;
    for (const QVariant& v : values)
        list.append(ConvertQVariantToJSVariant(v));
    return list;
}

QJsonObject JsonHelper::convertStringToQJson(const QString& text)
{
    return convertByteArrayToQJson(text.toUtf8());
}

// A failed parse and a top-level array both give an empty object, so callers cannot tell them from
// "{}".
QJsonObject JsonHelper::convertByteArrayToQJson(const QByteArray& bytes)
{
    return orvlite::parseJson(bytes).object();
}

QString JsonHelper::convertQJsonToString(const QJsonObject& object)
{
    // Goes straight to Qt's compact writer, since the object is already in Qt's JSON form and
    // needs no conversion from a map.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString JsonHelper::variantMapSerialize(const QVariantMap& map)
{
    // writeJson writes the common types itself and passes the whole map to Qt when it meets one it
    // does not handle.
    return orvlite::writeJson(map);
}
