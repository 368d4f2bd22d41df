/*
 * Reads the arguments of a JavaScript call and writes its result or error. The readers fetch an
 * argument through argAt and give an empty, false or null value when it is absent. Text, boolean
 * and JSON reads may convert the argument in place, so a later read of the same index can see a
 * different type. checkStandardArgs tests a call before its work starts, and the setters at the
 * end write the outcome.
 */
#include "kjsargs.h"

#include <orvlite/kjsapiutil.h>

#include "kjsonvalue.h"

namespace kjs {

KJSVariant* argAt(JSApiArguments* arguments, int index)
{
    // With two arguments, indexes 0 and 1 give an item, while -1 and 2 give null.
    return index >= 0 && index < argCount(arguments) ? &arguments->items[index] : nullptr;
}

QString readText(JSApiArguments* arguments, int index)
{
    KJSVariant* item = argAt(arguments, index);
    if (!item)
        return QString();
    switch (item->vt()) {
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
        return item->bstrText();
    default:
        break;
    }
    // Host codes are not types that VARIANT conversion handles, so they yield empty text before
    // changeType is reached.
    if (item->vt() >= KJSHostCodeFirst)
        return QString();
    return SUCCEEDED(item->changeType(VT_BSTR)) ? item->bstrText() : QString();
}

bool readBool(JSApiArguments* arguments, int index)
{
    KJSVariant* item = argAt(arguments, index);
    // A failed conversion reads as false, just like a missing argument; callers cannot tell the
    // two apart.
    if (!item || (item->vt() != VT_BOOL && FAILED(item->changeType(VT_BOOL))))
        return false;
    // VARIANT_TRUE is -1, not 1, so the comparison is with VARIANT_FALSE.
    return item->raw().boolVal != VARIANT_FALSE;
}

// Finds the object inside the value, then asks it for IJSONValue. The result is null when there is
// no object or it does not answer that interface.
KComPtr<IJSONValue> jsonOf(KJSVariant& value)
{
    VARIANT* target = &value.raw();
    if (target->vt == (VT_BYREF | VT_VARIANT))
        target = target->pvarVal;
    if (!target)
        return {};
    // Only a plain or by-reference interface holds one object pointer; arrays, vectors and
    // host codes merely share the low type bits and must never be called through.
    IUnknown* unknown = nullptr;
    // Declared out here because unknown only borrows its pointer: the converted object must live
    // until QueryInterface has run below.
    KJSVariant converted;
    // Clears only the by-reference bit: 0x400D becomes 0x000D, VT_UNKNOWN, while an array of
    // objects, 0x200D, keeps its array bit and does not match.
    const VARTYPE base = target->vt & ~VARTYPE(VT_BYREF);
    if (base == VT_UNKNOWN || base == VT_DISPATCH) {
        if (target->vt & VT_BYREF)
            unknown = base == VT_UNKNOWN ? (target->ppunkVal ? *target->ppunkVal : nullptr)
                                         : (target->ppdispVal ? *target->ppdispVal : nullptr);
        else
            unknown = base == VT_UNKNOWN ? target->punkVal : target->pdispVal;
    } else if (target->vt < KJSHostCodeFirst && target->vt != VT_SAFEARRAY) {
        // In place for the value itself; a pointed-to value is not ours to change.
        if (target == &value.raw()) {
            if (SUCCEEDED(value.changeType(VT_UNKNOWN)))
                unknown = value.raw().punkVal;
        } else if (SUCCEEDED(VariantChangeTypeEx(&converted.raw(), target, LOCALE_INVARIANT, 0, VT_UNKNOWN))) {
            unknown = converted.raw().punkVal;
        }
    }
    IJSONValue* json = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IJSONValue, reinterpret_cast<void**>(&json))))
        return {};
    // QueryInterface has already added the reference, so it is adopted without another AddRef.
    return KComPtr<IJSONValue>(json);
}

KComPtr<IJSONValue> readJson(JSApiArguments* arguments, int index)
{
    KJSVariant* item = argAt(arguments, index);
    return item ? jsonOf(*item) : KComPtr<IJSONValue>();
}

KJSVariant readValue(JSApiArguments* arguments, int index)
{
    KJSVariant* item = argAt(arguments, index);
    return item ? *item : KJSVariant();
}

// A null error is tolerated: the text is then lost, but 1 is returned all the same.
int setError(KJSVariant* error, const QString& text)
{
    if (error) {
        error->clear();
        error->setString(text);
    }
    return 1;
}

// Stops at the first failed test, so error names only that one. The JSON object obtained for the
// test is released at once; callers read argument 0 again.
bool checkStandardArgs(IJSExtentionObject* object, JSApiArguments* arguments, KJSVariant* error)
{
    if (!object) {
        setError(error, QStringLiteral("empty this"));
        return false;
    }
    if (argCount(arguments) == 0) {
        setError(error, QStringLiteral("empty param"));
        return false;
    }
    if (!readJson(arguments, 0)) {
        setError(error, QStringLiteral("empty json obj"));
        return false;
    }
    return true;
}

QString userDataText(IJSExtentionObject* object)
{
    const KJSVariant* data = object ? object->getUserData() : nullptr;
    return data ? data->bstrText() : QString();
}

void setSuccess(KJSVariant* result, IJSONValue* data)
{
    KJSApiUtil::setRetVal(result, -1, QString(), data);
}

void setSuccess(KJSVariant* result, const QVariantMap& data)
{
    // Holds the new object until setRetVal has run, then releases this function's reference.
    KComPtr<KJSONValue> value(KJSONValue::fromMap(data));
    KJSApiUtil::setRetVal(result, -1, QString(), value.get());
}

// Passes 0 where both success setters pass -1, and a typed null in place of data.
void setFailure(KJSVariant* result, const QString& message)
{
    KJSApiUtil::setRetVal(result, 0, message, static_cast<IJSONValue*>(nullptr));
}

// Null when there is no core, so callers must check it before use, as handOut does.
IJSRegistry* registry()
{
    IORVJSCore* core = orvlite::GetORVJSCore();
    return core ? core->getRegistry() : nullptr;
}

} // namespace kjs
