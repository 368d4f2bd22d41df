// Helpers for the automation-layer tests.
#pragma once

#include <oleauto/oleauto.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Where the system's OLE automation (Wine's, in the Windows lane) answers otherwise than
// this layer, and why this layer keeps its own answer. A check marked with one of these
// runs against this layer only; everything else runs against both.
namespace differs {
// Undefined there: the system does not check the pointer (Wine crashes); E_INVALIDARG here.
constexpr const char* nullPointer = "a null pointer the system does not check";
// Documented: DISP_E_OVERFLOW when the value does not fit the target. Wine's own
// VarUI4FromI4(-1) and the like overflow; its VariantChangeType does not.
constexpr const char* sameWidthSign = "Wine's VariantChangeType wraps between signed and unsigned of one width";
// Both fit VT_I8 (-2^63 exactly, 9223372036854774784 below its maximum).
constexpr const char* int64Edges = "Wine's VT_I8 from a double overflows at -2^63 and below 2^63";
constexpr const char* nanToInteger = "Wine converts NaN to VT_I4 as 2147483647";
constexpr const char* allSixtyFourBits = "Wine takes 64 set bits (&HFFFFFFFFFFFFFFFF) for an overflow";
constexpr const char* signedRadix = "Wine reads \"-&H10\" as 16, dropping the sign";
// The system's parser takes d and D for the exponent too, as Basic writes doubles.
constexpr const char* dExponent = "Wine reads no d or D exponent (\"1D3\")";
// Where a thousands separator may stand is not documented; "1e1,0" as 100 is plainly wrong.
constexpr const char* separators = "Wine takes ',' among fraction and exponent digits too (\"1e1,0\" as 100)";
// Not documented; this layer gives no object, as empty gives 0 and "" elsewhere.
constexpr const char* emptyToObject = "Wine answers DISP_E_TYPEMISMATCH for VT_EMPTY to an interface";
// Documented for a value that cannot be coerced: DISP_E_TYPEMISMATCH.
constexpr const char* noInterface = "Wine passes the object's E_NOINTERFACE through";
// Documented: DISP_E_BADVARTYPE is for a type that is not valid, and VT_DISPATCH is.
constexpr const char* nullObjectToValue = "Wine answers DISP_E_BADVARTYPE for a null object to a value";
// A deliberate simplification of this layer, like the invariant locale.
constexpr const char* notCarried = "this layer carries no dates, currency, decimals or records";
// Documented: a null BSTR and an empty one are the same text; this layer keeps null.
constexpr const char* nullBstrCopy = "Wine copies a null BSTR as a new empty one";
constexpr const char* lockedClear = "Wine answers DISP_E_ARRAYISLOCKED yet empties the variant, losing the array";
// Documented: E_INVALIDARG for an argument that is not valid.
constexpr const char* destroyNull = "Wine answers S_OK for destroying a null array";
} // namespace differs

// True when the check is left out: the suite runs against the system and `reason`
// (one of differs::...) says why the system's answer is not this layer's.
inline bool skippedOnSystem(const char* reason)
{
#ifdef _WIN32
    if (reason) {
        std::printf("  left out against the system: %s\n", reason);
        return true;
    }
#endif
    (void)reason;
    return false;
}

// Text in the platform's OLECHAR (char16_t here, wchar_t on Windows).
using OleString = std::basic_string<OLECHAR>;

// A variant that cleans up after itself.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    Var(const Var& other)
    {
        VariantInit(&v);
        EXPECT_EQ(VariantCopy(&v, other.get()), S_OK);
    }
    Var& operator=(const Var& other)
    {
        EXPECT_EQ(VariantCopy(&v, other.get()), S_OK);
        return *this;
    }
    ~Var() { EXPECT_EQ(VariantClear(&v), S_OK); }
    VARIANT* get() { return &v; }
    // Non-const even for a const Var: the system's functions take their sources so.
    VARIANT* get() const { return const_cast<VARIANT*>(&v); }
};

inline Var vEmpty()
{
    return Var();
}
inline Var vNull()
{
    Var r;
    r.v.vt = VT_NULL;
    return r;
}
inline Var vI1(signed char x)
{
    Var r;
    r.v.vt = VT_I1;
    r.v.cVal = static_cast<CHAR>(x);
    return r;
}
inline Var vUI1(BYTE x)
{
    Var r;
    r.v.vt = VT_UI1;
    r.v.bVal = x;
    return r;
}
inline Var vI2(SHORT x)
{
    Var r;
    r.v.vt = VT_I2;
    r.v.iVal = x;
    return r;
}
inline Var vI4(LONG x)
{
    Var r;
    r.v.vt = VT_I4;
    r.v.lVal = x;
    return r;
}
inline Var vUI4(ULONG x)
{
    Var r;
    r.v.vt = VT_UI4;
    r.v.ulVal = x;
    return r;
}
inline Var vInt(INT x)
{
    Var r;
    r.v.vt = VT_INT;
    r.v.intVal = x;
    return r;
}
inline Var vI8(LONGLONG x)
{
    Var r;
    r.v.vt = VT_I8;
    r.v.llVal = x;
    return r;
}
inline Var vUI8(ULONGLONG x)
{
    Var r;
    r.v.vt = VT_UI8;
    r.v.ullVal = x;
    return r;
}
inline Var vR4(float x)
{
    Var r;
    r.v.vt = VT_R4;
    r.v.fltVal = x;
    return r;
}
inline Var vR8(double x)
{
    Var r;
    r.v.vt = VT_R8;
    r.v.dblVal = x;
    return r;
}
inline Var vBool(bool x)
{
    Var r;
    r.v.vt = VT_BOOL;
    r.v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}
inline Var vError(SCODE x)
{
    Var r;
    r.v.vt = VT_ERROR;
    r.v.scode = x;
    return r;
}
inline Var vStr(const OleString& s)
{
    Var r;
    r.v.vt = VT_BSTR;
    r.v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return r;
}
inline Var vNullStr()
{
    Var r;
    r.v.vt = VT_BSTR;
    r.v.bstrVal = nullptr;
    return r;
}

inline OleString textOf(BSTR b)
{
    return b ? OleString(b, SysStringLen(b)) : OleString();
}

// For readable failure messages.
inline std::string narrow(const OleString& s)
{
    std::string out;
    for (OLECHAR c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// An object that counts its references and queries; never deleted through Release.
class FakeObject : public IDispatch {
public:
    enum Kind { Dispatch, UnknownOnly, BrokenQuery };
    explicit FakeObject(Kind kind = Dispatch) : m_kind(kind) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        ++queries;
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (m_kind == BrokenQuery)
            return E_FAIL;
        if (riid == IID_IUnknown || (m_kind == Dispatch && riid == IID_IDispatch)) {
            *ppvObject = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    ULONG refs = 1;
    int queries = 0;

private:
    Kind m_kind;
};

inline Var vUnknown(IUnknown* p)
{
    Var r;
    r.v.vt = VT_UNKNOWN;
    r.v.punkVal = p;
    if (p)
        p->AddRef();
    return r;
}
inline Var vDispatch(IDispatch* p)
{
    Var r;
    r.v.vt = VT_DISPATCH;
    r.v.pdispVal = p;
    if (p)
        p->AddRef();
    return r;
}
