// Variant conversions and copies: VariantChangeType from any source to any target type,
// KJSVariant copies, moves and conversions. Checked beyond the sanitizers: a failed
// conversion leaves the destination untouched, the source never changes, a conversion in
// place answers as one into another variant, integers survive a trip through their text,
// copies equal their source, and every reference taken is given back.

#include <orvlite/kjsvariant.h>

#include <cmath>
#include <string>

#include "fuzzinput.h"

namespace {

// An interface whose references are counted; it is no IDispatch.
struct Counted : IUnknown
{
    // The one reference the target itself holds on its stack object; the run ends by checking that
    // the count is back at this value.
    long references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Only IUnknown is answered, with a reference added for the caller. A query for IDispatch
        // or anything else gets a null pointer and E_NOINTERFACE.
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
    // Nothing is deleted at zero, because the object lives on the stack of the target. One release
    // too many therefore shows as a wrong count at the end of the run.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
};

// Types that makeValue produces, mixed with ones it never does, such as VT_DATE, VT_DECIMAL and
// the VT_BYREF one.
const VARTYPE kTargets[] = {VT_EMPTY, VT_NULL, VT_I1,   VT_UI1,     VT_I2,      VT_UI2,       VT_I4,
                            VT_UI4,   VT_INT,  VT_UINT, VT_I8,      VT_UI8,     VT_R4,        VT_R8,
                            VT_BOOL,  VT_BSTR, VT_ERROR, VT_UNKNOWN, VT_DISPATCH, VT_DATE,     VT_CY,
                            VT_DECIMAL, VT_VARIANT, VT_ARRAY | VT_VARIANT, VT_ARRAY | VT_I4, VT_BYREF | VT_I4};

BSTR bstrOf(const QString& text)
{
    // The length is passed explicitly, so a NUL inside the text does not cut it short. The caller
    // owns the string; here VariantClear on the variant that holds it frees it.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.constData()), UINT(text.size()));
}

// OLECHAR is wchar_t on Windows, char16_t elsewhere: the same 16-bit units either way.
std::u16string unitsOf(BSTR b)
{
    // A null BSTR and an empty one give the same result, so sameValue takes them as equal.
    return b ? std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b)) : std::u16string();
}

// Number texts a page might send, so that the text readers are reached often.
QString numberText(fuzz::Input& in)
{
    static const char* const pieces[] = {"0", "1", "9", "-", "+", ".", ",", "e", "E", "d", "&H", "&O", "&h", "F", "7", " ", "\t"};
    QString out;
    // At most 23 pieces. The bytes 3, 10, 13, for example, pick "&H" and "F" after a count of 3
    // and then read on for one more. Once the input has ended, each remaining piece is "0".
    const int n = in.byte() % 24;
    for (int i = 0; i < n; ++i)
        out += QLatin1String(pieces[in.byte() % (sizeof pieces / sizeof *pieces)]);
    return out;
}

// Fills `v` without releasing what it held, so it must not own anything yet; the caller clears it
// afterwards. An exhausted input reads as 0 and gives VT_EMPTY, which also ends the nesting.
void makeValue(fuzz::Input& in, Counted* object, VARIANT* v, int depth)
{
    VariantInit(v);
    switch (in.byte() % 20) {
    case 0: break;
    case 1: v->vt = VT_NULL; break;
    case 2: v->vt = VT_I1; v->cVal = in.number<char>(); break;
    case 3: v->vt = VT_UI1; v->bVal = in.number<uint8_t>(); break;
    case 4: v->vt = VT_I2; v->iVal = in.number<int16_t>(); break;
    case 5: v->vt = VT_UI2; v->uiVal = in.number<uint16_t>(); break;
    case 6: v->vt = VT_I4; v->lVal = in.number<int32_t>(); break;
    case 7: v->vt = VT_UI4; v->ulVal = in.number<uint32_t>(); break;
    case 8: v->vt = VT_I8; v->llVal = in.number<int64_t>(); break;
    case 9: v->vt = VT_UI8; v->ullVal = in.number<uint64_t>(); break;
    case 10: v->vt = VT_R4; v->fltVal = in.number<float>(); break;
    case 11: v->vt = VT_R8; v->dblVal = in.number<double>(); break;
    // Any 16 bits are allowed here, not just VARIANT_TRUE and VARIANT_FALSE.
    case 12: v->vt = VT_BOOL; v->boolVal = in.number<int16_t>(); break;
    case 13: v->vt = VT_BSTR; v->bstrVal = bstrOf(in.text()); break;
    case 14: v->vt = VT_BSTR; v->bstrVal = bstrOf(numberText(in)); break;
    // The variant holds a reference of its own, which VariantClear gives back.
    case 15: v->vt = VT_UNKNOWN; v->punkVal = object; object->AddRef(); break;
    case 16: v->vt = VT_ERROR; v->scode = in.number<int32_t>(); break;
    case 17: v->vt = VT_INT; v->intVal = in.number<int32_t>(); break;
    case 18: v->vt = VT_UINT; v->uintVal = in.number<uint32_t>(); break;
    case 19: {
        // Arrays can sit at depths 0 to 3. At depth 4 this choice leaves the value VT_EMPTY, which
        // bounds the recursion.
        if (depth > 3)
            break;
        const ULONG n = in.byte() % 4;
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, n);
        FUZZ_CHECK(array);
        for (LONG i = 0; i < LONG(n); ++i) {
            VARIANT element;
            makeValue(in, object, &element, depth + 1);
            // The array stores its own copy of the element, with its own text or reference, so the
            // local one still has to be cleared.
            FUZZ_CHECK(SUCCEEDED(SafeArrayPutElement(array, &i, &element)));
            VariantClear(&element);
        }
        v->vt = VT_ARRAY | VT_VARIANT;
        v->parray = array;
        break;
    }
    }
}

// Strict equality: the types must match first, so a VT_I4 of 1 and a VT_INT of 1 differ.
bool sameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: return unitsOf(a.bstrVal) == unitsOf(b.bstrVal);
    // Comparing bits lets a NaN equal itself and keeps 0 and -0 apart, neither of which == would
    // do.
    case VT_R4: return std::memcmp(&a.fltVal, &b.fltVal, sizeof a.fltVal) == 0;
    case VT_R8: return std::memcmp(&a.dblVal, &b.dblVal, sizeof a.dblVal) == 0;
    case VT_I1: case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return a.uiVal == b.uiVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return a.ulVal == b.ulVal;
    case VT_I8: case VT_UI8: return a.ullVal == b.ullVal;
    case VT_UNKNOWN: case VT_DISPATCH: return a.punkVal == b.punkVal;
    case VT_ARRAY | VT_VARIANT: {
        // The starting bounds describe an empty array, so if the calls store nothing the loop
        // below does not run.
        LONG al = 0, au = -1, bl = 0, bu = -1;
        SafeArrayGetLBound(a.parray, 1, &al);
        SafeArrayGetUBound(a.parray, 1, &au);
        SafeArrayGetLBound(b.parray, 1, &bl);
        SafeArrayGetUBound(b.parray, 1, &bu);
        if (al != bl || au != bu)
            return false;
        for (LONG i = al; i <= au; ++i) {
            VARIANT x, y;
            VariantInit(&x);
            VariantInit(&y);
            SafeArrayGetElement(a.parray, &i, &x);
            SafeArrayGetElement(b.parray, &i, &y);
            // The result is kept until both elements are cleared: SafeArrayGetElement hands out
            // copies, and returning early would leak their strings and references.
            const bool same = sameValue(x, y);
            VariantClear(&x);
            VariantClear(&y);
            if (!same)
                return false;
        }
        return true;
    }
    default: return std::memcmp(&a, &b, sizeof a) == 0;
    }
}

// VT_BOOL and VT_ERROR are left out, so checkConversion asks no round trip through text of them.
bool isInteger(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_I8:
    case VT_UI8: return true;
    default: return false;
    }
}

// Runs one conversion by several routes and compares their outcomes. The source stays the caller's
// and must come out unchanged, since the next conversion starts from it again.
void checkConversion(const VARIANT& constSource, VARTYPE target, USHORT flags)
{
    // The automation functions take their source as non-const, as Windows declares them.
    VARIANT& source = const_cast<VARIANT&>(constSource);
    VARIANT before;
    VariantInit(&before);
    FUZZ_CHECK(SUCCEEDED(VariantCopy(&before, &source)));

    // Into another variant that holds text of its own.
    VARIANT dest;
    VariantInit(&dest);
    dest.vt = VT_BSTR;
    dest.bstrVal = bstrOf(QStringLiteral("sentinel"));
    // The pointer is kept as well as the text, so a failed conversion must leave this very string
    // and not an equal copy. After a success it may be freed and is not used.
    const BSTR sentinel = dest.bstrVal;
    const HRESULT hr = VariantChangeType(&dest, &source, flags, target);
    FUZZ_CHECK(sameValue(source, before));
    if (FAILED(hr)) {
        FUZZ_CHECK(dest.vt == VT_BSTR && dest.bstrVal == sentinel);
        FUZZ_CHECK(unitsOf(dest.bstrVal) == u"sentinel");
    } else {
        FUZZ_CHECK(dest.vt == target);
    }

    // In place: the same answer and the same value.
    VARIANT inPlace;
    VariantInit(&inPlace);
    FUZZ_CHECK(SUCCEEDED(VariantCopy(&inPlace, &source)));
    const HRESULT hrInPlace = VariantChangeType(&inPlace, &inPlace, flags, target);
    FUZZ_CHECK(hrInPlace == hr);
    // After a failure the in-place variant, being its own source, must still hold the original
    // value.
    FUZZ_CHECK(SUCCEEDED(hr) ? sameValue(inPlace, dest) : sameValue(inPlace, before));

    // Integers through their text and back are themselves.
    if (SUCCEEDED(hr) && target == VT_BSTR && isInteger(source.vt)) {
        VARIANT back;
        VariantInit(&back);
        FUZZ_CHECK(SUCCEEDED(VariantChangeType(&back, &dest, 0, source.vt)));
        FUZZ_CHECK(sameValue(back, source));
        VariantClear(&back);
    }
    // Text read as a number reads as the same number again through that number's text.
    if (SUCCEEDED(hr) && source.vt == VT_BSTR && isInteger(target)) {
        // The texts themselves may differ, only the numbers must agree: if "+7" reads as 7, its
        // text "7" must read as 7 again.
        VARIANT text, again;
        VariantInit(&text);
        VariantInit(&again);
        FUZZ_CHECK(SUCCEEDED(VariantChangeType(&text, &dest, 0, VT_BSTR)));
        FUZZ_CHECK(SUCCEEDED(VariantChangeType(&again, &text, 0, target)));
        FUZZ_CHECK(sameValue(again, dest));
        VariantClear(&text);
        VariantClear(&again);
    }

    // The host's value type converts the same way and copies to equal values.
    KJSVariant value(source);
    FUZZ_CHECK(sameValue(value.raw(), source));
    KJSVariant copy(value);
    FUZZ_CHECK(sameValue(copy.raw(), source));
    // For text, equal content is not enough: the copy must share the holder of the value it was
    // made from.
    if (source.vt == VT_BSTR)
        FUZZ_CHECK(copy.holder() == value.holder());
    if (source.vt == VT_BSTR)
        FUZZ_CHECK(copy.bstrText() == QString(reinterpret_cast<const QChar*>(source.bstrVal), int(SysStringLen(source.bstrVal))));
    const HRESULT hrValue = copy.changeType(target, flags);
    if (source.vt != VT_SAFEARRAY) {
        FUZZ_CHECK(hrValue == hr);
        FUZZ_CHECK(SUCCEEDED(hr) ? sameValue(copy.raw(), dest) : sameValue(copy.raw(), source));
    }
    // The conversion above changed only `copy`; a change showing through to `value` would be
    // caught here.
    FUZZ_CHECK(sameValue(value.raw(), source));
    VARIANT moved;
    VariantInit(&moved);
    // The move empties a temporary copy, and `moved` then owns the content and is cleared like the
    // rest.
    KJSVariant(value).moveTo(&moved);
    FUZZ_CHECK(sameValue(moved, source));
    VariantClear(&moved);

    VariantClear(&inPlace);
    VariantClear(&dest);
    VariantClear(&before);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    Counted object;
    {
        VARIANT source;
        makeValue(in, &object, &source, 0);
        // One source goes through as many conversions as the input has bytes for. Each round reads
        // at least one byte, so the loop ends.
        while (!in.atEnd()) {
            const uint8_t pick = in.byte();
            // Picks below 240 choose from the table's 26 entries: 41 gives index 15, VT_BSTR. The
            // other 16 picks read an arbitrary type from the input.
            const VARTYPE target = pick < 240 ? kTargets[pick % (sizeof kTargets / sizeof *kTargets)] : in.number<VARTYPE>();
            // With this flag a boolean becomes the text "True" or "False" instead of a number.
            const USHORT flags = in.byte() & 1 ? VARIANT_ALPHABOOL : 0;
            checkConversion(source, target, flags);
        }
        VariantClear(&source);
    }
    // The source is cleared by now, so a higher count means a leaked reference and a lower one a
    // reference released twice.
    FUZZ_CHECK(object.references == 1);
    return 0;
}
