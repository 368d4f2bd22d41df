// BSTR, VARIANT lifetime and SAFEARRAY.
#include <oleauto/oleauto.h>

#include "oleauto_p.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

extern "C" {
// The extern declarations in the header give these constants external linkage; a namespace-scope
// const would otherwise be private to this source file.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

// =================================================================================
// BSTR

namespace {

// Byte lengths are kept in a 32-bit prefix; keep well below its limit so the
// allocation size arithmetic cannot wrap.
constexpr size_t kMaxBstrBytes = 0x7FFFFFF0u;

// Builds the block behind every BSTR made here and returns a pointer just past the prefix. For 6
// payload bytes it allocates 4 + 6 + 4 = 14, stores 6 in the prefix and returns block + 4. Returns
// null when the length is over the limit or memory runs out.
BSTR allocBstrBytes(const void* src, size_t byteLen)
{
    if (byteLen > kMaxBstrBytes)
        return nullptr;
    // prefix + payload + a NUL wide enough for an odd byte length too
    char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + byteLen + 2 * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t prefix = static_cast<uint32_t>(byteLen);
    std::memcpy(block, &prefix, sizeof prefix);
    char* payload = block + sizeof(uint32_t);
    if (src)
        std::memcpy(payload, src, byteLen);
    else
        std::memset(payload, 0, byteLen);
    // With a 3-byte payload the zeros cover bytes 3 to 6, so the character at bytes 4 and 5 is a
    // complete NUL.
    std::memset(payload + byteLen, 0, 2 * sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(payload);
}

// Gives back the address malloc returned. The string must be non-null and have come from
// allocBstrBytes().
char* bstrBlock(BSTR bstr)
{
    return reinterpret_cast<char*>(bstr) - sizeof(uint32_t);
}

} // namespace

extern "C" {

// The length alone decides how much is copied, so NUL characters inside the text are kept.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    return allocBstrBytes(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
}

BSTR SysAllocString(const OLECHAR* psz)
{
    // A null source gives a null BSTR, while an empty text gives an allocated string of length 0.
    if (!psz)
        return nullptr;
    size_t len = 0;
    while (psz[len])
        ++len;
    // Beyond 0x3FFFFFF8 characters the byte length would pass the limit. The check also keeps the
    // cast to UINT from cutting the length short.
    if (len > kMaxBstrBytes / sizeof(OLECHAR))
        return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(len));
}

// Copies raw bytes without any character conversion. An odd length is allowed, which is why the
// copying code below uses this function: it reproduces any BSTR exactly.
BSTR SysAllocStringByteLen(const char* psz, UINT len)
{
    return allocBstrBytes(psz, len);
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return 0;
    // The source may point into the old string, so copy before freeing.
    BSTR fresh = SysAllocStringLen(psz, len);
    // On failure the caller's old string is still in place and still theirs.
    if (!fresh)
        return 0;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return 1;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return 0;
    // A null source is a success that leaves a null string, unlike SysReAllocStringLen(), where it
    // means zeroed characters.
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return 1;
    }
    size_t len = 0;
    while (psz[len])
        ++len;
    if (len > kMaxBstrBytes / sizeof(OLECHAR))
        return 0;
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(len));
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(bstrBlock(bstrString));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    uint32_t prefix;
    // The prefix is the length in bytes without the closing NUL. Reading it takes no scan, so NULs
    // inside the text do not shorten the result.
    std::memcpy(&prefix, bstrBlock(bstr), sizeof prefix);
    return prefix;
}

UINT SysStringLen(BSTR pbstr)
{
    // An odd byte length rounds down: 7 bytes count as 3 characters.
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

} // extern "C"

// =================================================================================
// VARIANT

namespace oleauto_detail {

// Decides which type codes the variant functions accept. VT_BYREF | VT_I4 passes; vectors, the
// unassigned code 15 and everything from VT_VOID up are refused, with or without modifiers.
bool isValidVariantType(VARTYPE vt)
{
    if (vt & (VT_VECTOR | VT_RESERVED))
        return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    const bool modified = (vt & (VT_BYREF | VT_ARRAY)) != 0;
    if (base >= VT_VOID || base == 15)
        return false;
    // There is no reference to, or array of, nothing.
    if (modified && base <= VT_NULL)
        return false;
    return true;
}

// Size of a type whose value can be copied as plain bytes. Zero means it can't be: strings,
// interfaces, variants and decimals need handling of their own, and callers use the zero as that
// test.
size_t scalarSize(VARTYPE base)
{
    switch (base) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        return 8;
    default:
        return 0;
    }
}

HRESULT resolveByRef(const VARIANT* src, VARIANT* view)
{
    // Follow references to a plain value; the view borrows, it owns nothing.
    const VARIANT* cur = src;
    // Each pass follows one reference from variant to variant. The limit ends a chain that leads
    // back to itself, which then gives E_INVALIDARG.
    for (int depth = 0; depth < 16; ++depth) {
        if (!isValidVariantType(cur->vt))
            return DISP_E_BADVARTYPE;
        if (!(cur->vt & VT_BYREF)) {
            *view = *cur;
            return S_OK;
        }
        if (!cur->byref)
            return E_POINTER;
        const VARTYPE target = cur->vt & ~VT_BYREF;
        // Only a reference to a single variant continues the walk, and the next pass checks that
        // variant's type afresh. A reference to an array of variants differs by VT_ARRAY and is
        // handled below.
        if (target == VT_VARIANT) {
            cur = cur->pvarVal;
            continue;
        }
        VARIANT v;
        std::memset(&v, 0, sizeof v);
        v.vt = target;
        if (target & VT_ARRAY) {
            // The reference holds the address of an array pointer, so one dereference yields the
            // array itself, still owned by its holder.
            v.parray = *cur->pparray;
        } else {
            switch (target) {
            case VT_BSTR:
                v.bstrVal = *cur->pbstrVal;
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                // Both interface kinds share this union slot, so reading through the IUnknown
                // member serves VT_DISPATCH too.
                v.punkVal = *cur->ppunkVal;
                break;
            // A decimal takes 16 bytes and can't fit in the 8-byte value part that the view fills.
            case VT_DECIMAL:
                return DISP_E_BADVARTYPE;
            default: {
                const size_t n = scalarSize(target);
                if (!n)
                    return DISP_E_BADVARTYPE;
                // All union members start at the same address, so copying n bytes to llVal sets
                // whichever member the type selects. The rest stays zero from the memset.
                std::memcpy(&v.llVal, cur->byref, n);
                break;
            }
            }
        }
        *view = v;
        return S_OK;
    }
    return E_INVALIDARG;
}

} // namespace oleauto_detail

using namespace oleauto_detail;

namespace {

// Deep copy of a non-reference value into an uninitialised target.
HRESULT copyValue(VARIANT* dest, const VARIANT* src)
{
    // Starts as a bitwise copy, which is already right for scalars and for references, where both
    // variants then point at the same storage. Owned values are replaced below. The target is
    // written only at the end, so a failure leaves it untouched.
    VARIANT tmp = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            tmp.parray = nullptr;
            const HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
            if (FAILED(hr))
                return hr;
        } else if (src->vt == VT_BSTR) {
            // A null string stays null and is not taken for a failed allocation.
            if (src->bstrVal) {
                tmp.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                                    SysStringByteLen(src->bstrVal));
                if (!tmp.bstrVal)
                    return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            // Both variants will hold the same object, and each must be able to release it once.
            if (src->punkVal)
                src->punkVal->AddRef();
        }
    }
    *dest = tmp;
    return S_OK;
}

} // namespace

extern "C" {

// Zeroes the variant, which makes it VT_EMPTY, without freeing anything. It is for fresh storage;
// a variant that holds a value needs VariantClear().
void VariantInit(VARIANTARG* pvarg)
{
    if (pvarg)
        std::memset(pvarg, 0, sizeof *pvarg);
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    // With an unknown type there is no telling what the variant owns, so it is left exactly as it
    // was.
    if (!isValidVariantType(pvarg->vt))
        return DISP_E_BADVARTYPE;
    // A reference owns nothing: it is only zeroed, and the storage it points at keeps its value.
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            if (pvarg->parray) {
                // A locked array stays where it is, so the caller can unlock and retry.
                const HRESULT hr = SafeArrayDestroy(pvarg->parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (pvarg->vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) {
            if (pvarg->punkVal)
                pvarg->punkVal->Release();
        }
    }
    // Leaves VT_EMPTY with no pointer behind, so clearing again has nothing to release.
    std::memset(pvarg, 0, sizeof *pvarg);
    return S_OK;
}

// Replaces the destination with a deep copy of the source. The destination must be initialised,
// because its old value is cleared. References are copied as references; VariantCopyInd() follows
// them.
HRESULT VariantCopy(VARIANTARG* pvargDest, VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (!isValidVariantType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    // Copying onto itself changes nothing, so no temporary copy is made.
    if (pvargDest == pvargSrc)
        return S_OK;
    // Copy first: the source may live inside what the destination owns.
    VARIANT tmp;
    HRESULT hr = copyValue(&tmp, pvargSrc);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvargDest);
    // The destination could not be cleared, for example because its array is locked. It keeps its
    // value, and the finished copy is thrown away so that it does not leak.
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *pvargDest = tmp;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    VARIANT view;
    HRESULT hr = resolveByRef(pvargSrc, &view);
    // resolveByRef() reports a null reference as E_POINTER; callers of this function get
    // E_INVALIDARG for it.
    if (hr == E_POINTER)
        return E_INVALIDARG;
    if (FAILED(hr))
        return hr;
    VARIANT tmp;
    // The view only borrows the value, so it is deep-copied before the destination is cleared and
    // is never cleared itself. This also lets a variant be dereferenced in place, with source and
    // destination the same.
    hr = copyValue(&tmp, &view);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *pvarDest = tmp;
    return S_OK;
}

} // extern "C"

// =================================================================================
// SAFEARRAY

namespace {

// Hidden header in front of every descriptor; the element type sits in its last
// four bytes, right before the descriptor.
constexpr size_t kHiddenSize = 16;

// SAFEARRAY already contains one bound, so 3 dimensions need room for 2 more. cDims must be at
// least 1, or the unsigned subtraction wraps.
size_t descriptorSize(UINT cDims)
{
    return sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
}

// The descriptor starts at block + 16, so the type occupies bytes 12 to 15 of the block. Only
// descriptors from allocDescriptor() have this header.
DWORD* hiddenVartype(SAFEARRAY* psa)
{
    return reinterpret_cast<DWORD*>(reinterpret_cast<char*>(psa) - sizeof(DWORD));
}

// Finds the element size and the flags that later tell the clearing and copying code what a cell
// owns. An unsupported type returns false with both outputs unwritten.
bool elementTraits(VARTYPE vt, ULONG* size, USHORT* features)
{
    USHORT f = FADF_HAVEVARTYPE;
    ULONG n = 0;
    switch (vt) {
    case VT_VARIANT:
        n = sizeof(VARIANT);
        f |= FADF_VARIANT;
        break;
    case VT_BSTR:
        n = sizeof(BSTR);
        f |= FADF_BSTR;
        break;
    case VT_UNKNOWN:
        n = sizeof(IUnknown*);
        f |= FADF_UNKNOWN;
        break;
    case VT_DISPATCH:
        n = sizeof(IDispatch*);
        f |= FADF_DISPATCH;
        break;
    // scalarSize() gives 0 for decimals, so their size is set here. They own nothing and need no
    // flag of their own.
    case VT_DECIMAL:
        n = 16;
        break;
    default:
        n = static_cast<ULONG>(scalarSize(vt));
        break;
    }
    if (!n)
        return false;
    *size = n;
    *features = f;
    return true;
}

bool elementCount(const SAFEARRAY* psa, size_t* count)
{
    size_t total = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        const size_t n = psa->rgsabound[i].cElements;
        // Dividing first detects an overflow before the multiplication happens. The test for n
        // avoids a division by zero; an empty dimension simply makes the total 0.
        if (n && total > std::numeric_limits<size_t>::max() / n)
            return false;
        total *= n;
    }
    *count = total;
    return true;
}

SAFEARRAY* allocDescriptor(UINT cDims)
{
    if (cDims == 0 || cDims > 0xFFFF)
        return nullptr;
    // calloc leaves the element size, lock count, data pointer and bounds at zero, which the other
    // functions read as not set up yet.
    char* block = static_cast<char*>(std::calloc(1, kHiddenSize + descriptorSize(cDims)));
    if (!block)
        return nullptr;
    SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(block + kHiddenSize);
    psa->cDims = static_cast<USHORT>(cDims);
    return psa;
}

void freeDescriptor(SAFEARRAY* psa)
{
    // The allocation begins at the hidden header, so that address must go to free(), not the
    // descriptor's.
    std::free(reinterpret_cast<char*>(psa) - kHiddenSize);
}

// Releases what the elements own and leaves them zeroed. Best effort: an element
// that cannot be cleared (a corrupt type, a locked nested array) does not keep the
// others alive.
void clearElements(SAFEARRAY* psa)
{
    if (!psa->pvData)
        return;
    size_t count = 0;
    // The flags pick the kind of element; arrays of plain scalars match none of the branches and
    // need no work.
    if (!elementCount(psa, &count))
        return;
    if (psa->fFeatures & FADF_VARIANT) {
        VARIANT* v = static_cast<VARIANT*>(psa->pvData);
        for (size_t i = 0; i < count; ++i)
            VariantClear(&v[i]);
    } else if (psa->fFeatures & FADF_BSTR) {
        BSTR* b = static_cast<BSTR*>(psa->pvData);
        for (size_t i = 0; i < count; ++i) {
            SysFreeString(b[i]);
            // Data the array does not own stays allocated after this, so a freed pointer must not
            // remain in it.
            b[i] = nullptr;
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown** p = static_cast<IUnknown**>(psa->pvData);
        for (size_t i = 0; i < count; ++i) {
            if (p[i])
                p[i]->Release();
            p[i] = nullptr;
        }
    }
}

// Element address for indices given in dimension order (first dimension first).
void* cellOf(SAFEARRAY* psa, const LONG* rgIndices)
{
    size_t cell = 0;
    size_t stride = 1;
    for (UINT dim = 1; dim <= psa->cDims; ++dim) {
        // Bounds are stored last dimension first, so with 2 dimensions, dimension 1 reads
        // rgsabound[1].
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - dim];
        // Computed in 64 bits because an index of 2147483647 with a lower bound of -1 gives
        // 2147483648, too large for a LONG.
        const int64_t offset = static_cast<int64_t>(rgIndices[dim - 1]) - b.lLbound;
        if (offset < 0 || offset >= static_cast<int64_t>(b.cElements))
            return nullptr;
        // For dimensions of 3 and 4 elements starting at 0, indices {2, 1} give 2 * 1 + 1 * 3 =
        // cell 5.
        cell += static_cast<size_t>(offset) * stride;
        stride *= b.cElements;
    }
    return static_cast<char*>(psa->pvData) + cell * psa->cbElements;
}

} // namespace

extern "C" {

// Makes a bare descriptor without element size, type, bounds or data. The element size and bounds
// must be filled in before SafeArrayAllocData() can use it.
HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_POINTER;
    *ppsaOut = nullptr;
    if (cDims == 0 || cDims > 0xFFFF)
        return E_INVALIDARG;
    SAFEARRAY* psa = allocDescriptor(cDims);
    if (!psa)
        return E_OUTOFMEMORY;
    *ppsaOut = psa;
    return S_OK;
}

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut)
{
    ULONG size = 0;
    USHORT features = 0;
    if (!elementTraits(vt, &size, &features))
        return E_INVALIDARG;
    // Adds size, flags and the hidden type to a bare descriptor. The bounds are still zero and are
    // the caller's to set.
    const HRESULT hr = SafeArrayAllocDescriptor(cDims, ppsaOut);
    if (FAILED(hr))
        return hr;
    (*ppsaOut)->cbElements = size;
    (*ppsaOut)->fFeatures = features;
    *hiddenVartype(*ppsaOut) = vt;
    return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* psa)
{
    if (!psa || !psa->cbElements)
        return E_INVALIDARG;
    size_t count = 0;
    // Two separate overflows are excluded: the product of the bounds, and that product times the
    // element size.
    if (!elementCount(psa, &count) || count > std::numeric_limits<size_t>::max() / psa->cbElements)
        return E_OUTOFMEMORY;
    // Zeroed memory is VT_EMPTY variants, null BSTRs and null interfaces.
    // Never hand out a null block, even for an empty array.
    void* data = std::calloc(count ? count : 1, psa->cbElements);
    if (!data)
        return E_OUTOFMEMORY;
    psa->pvData = data;
    return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    if (!rgsabound)
        return nullptr;
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa)))
        return nullptr;
    // Reverses the caller's order into the stored one: bounds of 3 and 4 elements are kept as 4,
    // then 3.
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[i] = rgsabound[cDims - 1 - i];
    if (FAILED(SafeArrayAllocData(psa))) {
        // There is no data yet and nobody else has seen the descriptor, so freeing it directly is
        // enough.
        freeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    // The fields are the element count, then the lower bound, the reverse of the parameter order.
    SAFEARRAYBOUND bound = {cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    // Runs whoever owns the memory: strings, interfaces and variants in the cells are released
    // even when the block itself is kept.
    clearElements(psa);
    // Static, embedded and automatic data belong to whoever set pvData.
    if (psa->pvData && !(psa->fFeatures & (FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))) {
        std::free(psa->pvData);
        // Marks the array as having no data, so a second call frees nothing and
        // SafeArrayPtrOfIndex() refuses every index.
        psa->pvData = nullptr;
    }
    return S_OK;
}

// Frees the descriptor alone. Any data must be dealt with first, since the pointer to it is lost
// here.
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    freeDescriptor(psa);
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    // The data goes first because releasing the elements needs the bounds and flags in the
    // descriptor.
    const HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr))
        return hr;
    return SafeArrayDestroyDescriptor(psa);
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    // A null array copies to a null array and succeeds; copyValue() relies on this for variants
    // whose array pointer is null.
    if (!psa)
        return S_OK;
    if (!psa->cbElements || !psa->cDims)
        return E_INVALIDARG;
    SAFEARRAY* copy = allocDescriptor(psa->cDims);
    if (!copy)
        return E_OUTOFMEMORY;
    // Brings over the bounds, flags and element size. The type lies in front of the descriptor,
    // outside this copy, and is transferred separately.
    std::memcpy(copy, psa, descriptorSize(psa->cDims));
    *hiddenVartype(copy) = *hiddenVartype(psa);
    // Locks belong to the users of the original. The shared data pointer must go too, or
    // destroying the copy would free the original's data.
    copy->cLocks = 0;
    copy->pvData = nullptr;
    // The copy always owns its data.
    copy->fFeatures &= ~(FADF_STATIC | FADF_EMBEDDED | FADF_AUTO);
    if (!psa->pvData) {
        *ppsaOut = copy;
        return S_OK;
    }
    // The new cells are zeroed. VariantCopy() needs that, as it clears its target first, and so
    // does the cleanup after a failure halfway, which then finds nothing in the unfilled cells.
    HRESULT hr = SafeArrayAllocData(copy);
    if (FAILED(hr)) {
        freeDescriptor(copy);
        return hr;
    }
    size_t count = 0;
    // The result needs no check: the copy has the same bounds, and SafeArrayAllocData() has just
    // counted them successfully.
    elementCount(psa, &count);
    if (psa->fFeatures & FADF_VARIANT) {
        const VARIANT* from = static_cast<const VARIANT*>(psa->pvData);
        VARIANT* to = static_cast<VARIANT*>(copy->pvData);
        for (size_t i = 0; i < count; ++i) {
            hr = VariantCopy(&to[i], const_cast<VARIANT*>(&from[i]));
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);
                return hr;
            }
        }
    } else if (psa->fFeatures & FADF_BSTR) {
        const BSTR* from = static_cast<const BSTR*>(psa->pvData);
        BSTR* to = static_cast<BSTR*>(copy->pvData);
        for (size_t i = 0; i < count; ++i) {
            if (!from[i])
                continue;
            to[i] = SysAllocStringByteLen(reinterpret_cast<const char*>(from[i]), SysStringByteLen(from[i]));
            if (!to[i]) {
                SafeArrayDestroy(copy);
                return E_OUTOFMEMORY;
            }
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* const* from = static_cast<IUnknown* const*>(psa->pvData);
        IUnknown** to = static_cast<IUnknown**>(copy->pvData);
        for (size_t i = 0; i < count; ++i) {
            to[i] = from[i];
            // Interface arrays share their objects, so each copied pointer takes a reference that
            // the copy releases when it is destroyed.
            if (to[i])
                to[i]->AddRef();
        }
    } else {
        std::memcpy(copy->pvData, psa->pvData, count * psa->cbElements);
    }
    *ppsaOut = copy;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    // Refuses a lock beyond 65535 instead of counting on.
    if (psa->cLocks >= 0xFFFF)
        return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Hands out the data pointer with a lock held. Each success needs one SafeArrayUnaccessData();
// until then destroying the array fails with DISP_E_ARRAYISLOCKED.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    const HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) {
        *ppvData = nullptr;
        return hr;
    }
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}

// Takes no lock, so the returned address is valid only until the array's data is destroyed.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
{
    if (!psa || !rgIndices || !ppvData)
        return E_INVALIDARG;
    *ppvData = nullptr;
    if (!psa->pvData)
        return DISP_E_BADINDEX;
    void* cell = cellOf(psa, rgIndices);
    if (!cell)
        return DISP_E_BADINDEX;
    *ppvData = cell;
    return S_OK;
}

namespace {

// Copies one element of the array's kind from one place to another: a deep copy for
// variants and strings, one more reference for interfaces, the bytes otherwise. For
// strings and interfaces both places hold the pointer. An array cell's old string or
// interface is released (ownsTarget); a caller's output is written without looking at it.
HRESULT copyElement(const SAFEARRAY* psa, void* to, const void* from, bool ownsTarget)
{
    // VariantCopy() clears the target itself, so ownsTarget plays no part for variants, and a
    // caller's output must be an initialised variant.
    if (psa->fFeatures & FADF_VARIANT)
        return VariantCopy(static_cast<VARIANT*>(to), static_cast<VARIANT*>(const_cast<void*>(from)));
    if (psa->fFeatures & FADF_BSTR) {
        const BSTR source = *static_cast<const BSTR*>(from);
        BSTR* target = static_cast<BSTR*>(to);
        BSTR copy = nullptr;
        if (source) {
            copy = SysAllocStringByteLen(reinterpret_cast<const char*>(source), SysStringByteLen(source));
            if (!copy) {
                // When memory runs out, a caller's output becomes null, while an array cell keeps
                // its old string.
                if (!ownsTarget)
                    *target = nullptr;
                return E_OUTOFMEMORY;
            }
        }
        // The old string is freed only after the copy is made, because the source may be that very
        // string.
        if (ownsTarget)
            SysFreeString(*target);
        *target = copy;
        return S_OK;
    }
    if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* source = *static_cast<IUnknown* const*>(from);
        IUnknown** target = static_cast<IUnknown**>(to);
        // The new reference comes first: if the cell already holds this object with its last
        // reference, releasing first would destroy it.
        if (source)
            source->AddRef();
        if (ownsTarget && *target)
            (*target)->Release();
        *target = source;
        return S_OK;
    }
    std::memcpy(to, from, psa->cbElements);
    return S_OK;
}

} // namespace

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv)
        return E_INVALIDARG;
    void* cell = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &cell);
    if (FAILED(hr))
        return hr;
    // Held during the copy so that an attempt to destroy the array meanwhile, perhaps from an
    // object the copy releases, is refused.
    SafeArrayLock(psa);
    hr = copyElement(psa, pv, cell, false);
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices)
        return E_INVALIDARG;
    // Only BSTR and interface elements may be given as null (empty string, no object).
    if (!pv && !(psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)))
        return E_INVALIDARG;
    void* cell = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &cell);
    if (FAILED(hr))
        return hr;
    // Strings and interfaces are passed as the pointer itself, other kinds by address.
    const BSTR text = static_cast<BSTR>(pv);
    IUnknown* const object = static_cast<IUnknown*>(pv);
    const void* from = pv;
    // copyElement() expects the address of a place that holds the pointer. For strings and
    // interfaces the locals above are that place; the other kinds already come by address.
    if (!(psa->fFeatures & FADF_VARIANT)) {
        if (psa->fFeatures & FADF_BSTR)
            from = &text;
        else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))
            from = &object;
    }
    SafeArrayLock(psa);
    // The array owns its cell, so the old string or interface there is released once the new value
    // is ready.
    hr = copyElement(psa, cell, from, true);
    SafeArrayUnlock(psa);
    return hr;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    // The upper bound is inclusive: 4 elements from 0 give 3, and an empty dimension from 0 gives
    // -1, one below its lower bound. The sum is made in 64 bits before it is narrowed.
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    // Only this flag shows that the hidden type was filled in. A descriptor from
    // SafeArrayAllocDescriptor() lacks it.
    if (psa->fFeatures & FADF_HAVEVARTYPE) {
        *pvt = static_cast<VARTYPE>(*hiddenVartype(psa));
        return S_OK;
    }
    // Without a stored type the kind flags still identify variants, strings and interfaces.
    // Scalars leave no such trace, so they end in E_INVALIDARG.
    if (psa->fFeatures & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else if (psa->fFeatures & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else
        return E_INVALIDARG;
    return S_OK;
}

} // extern "C"
