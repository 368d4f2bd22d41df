// VariantChangeType(Ex): conversions between the automation types, always in the
// invariant locale ('.' as decimal separator, ',' as thousands separator).
#include <oleauto/oleauto.h>

#include "oleauto_p.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

using namespace oleauto_detail;

namespace {

// An integer of any 64-bit source or target, signed or not: sign and magnitude, so that
// -2^63 and 2^64 - 1 are both exact without a wider type (32-bit targets have none).
struct Integer {
    bool negative = false; // never set for zero
    uint64_t magnitude = 0;
};

Integer integerOf(int64_t v)
{
    // The magnitude of INT64_MIN is 2^63: negate in unsigned arithmetic.
    return v < 0 ? Integer{true, 0 - static_cast<uint64_t>(v)} : Integer{false, static_cast<uint64_t>(v)};
}

Integer integerOf(uint64_t v)
{
    return Integer{false, v};
}

Integer negated(Integer v)
{
    if (v.magnitude)
        v.negative = !v.negative;
    return v;
}

// Two's complement bits of the value (its low 64 bits).
uint64_t bitsOf(const Integer& v)
{
    return v.negative ? 0 - v.magnitude : v.magnitude;
}

double toDouble(const Integer& v)
{
    const double d = static_cast<double>(v.magnitude);
    return v.negative ? -d : d;
}

// v = v * factor + digit; false when the result needs more than 64 bits.
bool appendDigit(uint64_t* v, unsigned factor, unsigned digit)
{
    if (*v > (UINT64_MAX - digit) / factor)
        return false;
    *v = *v * factor + digit;
    return true;
}

bool isIntegerType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
        return true;
    default:
        return false;
    }
}

bool isRealType(VARTYPE vt)
{
    return vt == VT_R4 || vt == VT_R8;
}

bool isNumericType(VARTYPE vt)
{
    return isIntegerType(vt) || isRealType(vt);
}

// A target's range: the magnitude of its minimum (0 when unsigned) and its maximum.
struct Range {
    uint64_t minMagnitude;
    uint64_t max;
};

Range rangeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
        return {128, 127};
    case VT_UI1:
        return {0, 0xFF};
    case VT_I2:
        return {32768, 32767};
    case VT_UI2:
        return {0, 0xFFFF};
    case VT_I4:
    case VT_INT:
        return {2147483648u, 2147483647};
    case VT_UI4:
    case VT_UINT:
        return {0, 0xFFFFFFFFu};
    case VT_I8:
        return {uint64_t(1) << 63, INT64_MAX};
    case VT_UI8:
    default:
        return {0, UINT64_MAX};
    }
}

bool fits(const Integer& v, const Range& r)
{
    return v.magnitude <= (v.negative ? r.minMagnitude : r.max);
}

// Writes the low bits of value into the target's member (callers check the range).
void putIntegerBits(VARIANT* out, VARTYPE vt, uint64_t bits)
{
    switch (vt) {
    case VT_I1:
        out->cVal = static_cast<CHAR>(static_cast<int8_t>(bits));
        break;
    case VT_UI1:
        out->bVal = static_cast<BYTE>(bits);
        break;
    case VT_I2:
        out->iVal = static_cast<SHORT>(bits);
        break;
    case VT_UI2:
        out->uiVal = static_cast<USHORT>(bits);
        break;
    case VT_I4:
        out->lVal = static_cast<LONG>(bits);
        break;
    case VT_INT:
        out->intVal = static_cast<INT>(bits);
        break;
    case VT_UI4:
        out->ulVal = static_cast<ULONG>(bits);
        break;
    case VT_UINT:
        out->uintVal = static_cast<UINT>(bits);
        break;
    case VT_I8:
        out->llVal = static_cast<LONGLONG>(bits);
        break;
    case VT_UI8:
        out->ullVal = bits;
        break;
    default:
        break;
    }
}

HRESULT putInteger(VARIANT* out, VARTYPE vt, const Integer& value)
{
    if (!fits(value, rangeOf(vt)))
        return DISP_E_OVERFLOW;
    putIntegerBits(out, vt, bitsOf(value));
    return S_OK;
}

// Round half to even.
double roundHalfEven(double d)
{
    const double fl = std::floor(d);
    const double diff = d - fl;
    if (diff > 0.5)
        return fl + 1.0;
    if (diff < 0.5)
        return fl;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

HRESULT putRounded(VARIANT* out, VARTYPE vt, double d)
{
    if (std::isnan(d))
        return DISP_E_OVERFLOW;
    const double r = roundHalfEven(d);
    const Range range = rangeOf(vt);
    // -min and max + 1 are powers of two (or zero), exact as doubles; max + 1 is
    // computed as 2 * (max / 2 + 1) so that it cannot wrap.
    const double below = -static_cast<double>(range.minMagnitude);
    const double above = static_cast<double>(range.max / 2 + 1) * 2.0;
    if (!(r >= below && r < above))
        return DISP_E_OVERFLOW;
    // r is integral and within 64 bits now.
    const Integer value = r < 0 ? negated(integerOf(static_cast<uint64_t>(-r))) : integerOf(static_cast<uint64_t>(r));
    putIntegerBits(out, vt, bitsOf(value));
    return S_OK;
}

HRESULT putReal(VARIANT* out, VARTYPE vt, double d)
{
    if (vt == VT_R4) {
        if (d > FLT_MAX || d < -FLT_MAX)
            return DISP_E_OVERFLOW;
        out->fltVal = static_cast<float>(d);
    } else {
        out->dblVal = d;
    }
    return S_OK;
}

// A numeric source, exactly.
struct Number {
    bool real;
    Integer integer;
    double value;
};

Number readNumber(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1:
        return {false, integerOf(int64_t(static_cast<int8_t>(v.cVal))), 0};
    case VT_UI1:
        return {false, integerOf(int64_t(v.bVal)), 0};
    case VT_I2:
        return {false, integerOf(int64_t(v.iVal)), 0};
    case VT_UI2:
        return {false, integerOf(int64_t(v.uiVal)), 0};
    case VT_I4:
        return {false, integerOf(int64_t(v.lVal)), 0};
    case VT_INT:
        return {false, integerOf(int64_t(v.intVal)), 0};
    case VT_UI4:
        return {false, integerOf(uint64_t(v.ulVal)), 0};
    case VT_UINT:
        return {false, integerOf(uint64_t(v.uintVal)), 0};
    case VT_I8:
        return {false, integerOf(int64_t(v.llVal)), 0};
    case VT_UI8:
        return {false, integerOf(uint64_t(v.ullVal)), 0};
    case VT_R4:
        return {true, {}, v.fltVal};
    case VT_R8:
    default:
        return {true, {}, v.dblVal};
    }
}

HRESULT putNumber(VARIANT* out, VARTYPE vt, const Number& n)
{
    if (isRealType(vt))
        return putReal(out, vt, n.real ? n.value : toDouble(n.integer));
    if (n.real)
        return putRounded(out, vt, n.value);
    return putInteger(out, vt, n.integer);
}

bool isNonZero(const Number& n)
{
    // NaN counts as non-zero.
    return n.real ? !(n.value == 0.0) : n.integer.magnitude != 0;
}

// ---------------------------------------------------------------------------------
// Text

BSTR bstrFromAscii(const char* text, size_t len)
{
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(len));
    if (b) {
        for (size_t i = 0; i < len; ++i)
            b[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    }
    return b;
}

HRESULT putText(VARIANT* out, const char* text, size_t len)
{
    out->bstrVal = bstrFromAscii(text, len);
    return out->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT putText(VARIANT* out, const char* text)
{
    return putText(out, text, std::strlen(text));
}

// Shortest text with at most `precision` significant digits; exponent form (with at
// least two exponent digits) when the exponent is below -4 or reaches the precision.
HRESULT putRealText(VARIANT* out, double d, int precision)
{
    if (std::isnan(d))
        return putText(out, "-1.#IND");
    if (std::isinf(d))
        return putText(out, d < 0 ? "-1.#INF" : "1.#INF");
    if (d == 0.0)
        return putText(out, "0"); // never "-0"
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
    if (r.ec != std::errc())
        return E_UNEXPECTED;
    for (char* p = buf; p != r.ptr; ++p) {
        if (*p == 'e')
            *p = 'E';
    }
    return putText(out, buf, static_cast<size_t>(r.ptr - buf));
}

HRESULT putIntegerText(VARIANT* out, const Number& n)
{
    char buf[32];
    char* begin = buf;
    if (n.integer.negative)
        *begin++ = '-';
    const std::to_chars_result r = std::to_chars(begin, buf + sizeof buf, n.integer.magnitude);
    return putText(out, buf, static_cast<size_t>(r.ptr - buf));
}

// Characters of a BSTR up to its length or its first NUL; null reads as "".
std::u16string_view textOf(BSTR b)
{
    if (!b)
        return {};
    std::u16string_view s(b, SysStringLen(b));
    const size_t nul = s.find(u'\0');
    return nul == std::u16string_view::npos ? s : s.substr(0, nul);
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x00A0
        || c == 0x3000;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A parsed number: (negative ? -1 : 1) * digits * 10^exponent, digits without
// leading or trailing zeros (empty for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
};

// Blanks, an optional sign, digits (thousands separators among the integer digits, in
// any grouping, as Windows reads them) with an optional decimal point, an optional
// exponent (e or E; d and D are accepted as well), blanks.
bool parseDecimal(std::u16string_view s, Decimal* out)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && isBlank(s[i]))
        ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        out->negative = s[i] == u'-';
        ++i;
    }
    std::string digits;
    int64_t fractionDigits = 0;
    bool anyDigit = false;
    while (i < n && (isDigit(s[i]) || (anyDigit && s[i] == u','))) {
        if (s[i] != u',') {
            digits.push_back(static_cast<char>(s[i]));
            anyDigit = true;
        }
        ++i;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            digits.push_back(static_cast<char>(s[i]));
            ++fractionDigits;
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return false;
    int64_t exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            negativeExponent = s[i] == u'-';
            ++i;
        }
        if (i >= n || !isDigit(s[i]))
            return false;
        while (i < n && isDigit(s[i])) {
            // Far beyond any representable magnitude; keep the arithmetic bounded.
            if (exponent < 1000000)
                exponent = exponent * 10 + (s[i] - u'0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < n && isBlank(s[i]))
        ++i;
    if (i != n)
        return false;

    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        out->digits.clear();
        out->exponent = 0;
        return true;
    }
    const size_t last = digits.find_last_not_of('0');
    out->exponent = exponent - fractionDigits + static_cast<int64_t>(digits.size() - 1 - last);
    out->digits = digits.substr(first, last - first + 1);
    return true;
}

// Exact value rounded half to even.
HRESULT decimalToInteger(const Decimal& dec, Integer* out)
{
    *out = Integer();
    if (dec.digits.empty())
        return S_OK;
    const int64_t count = static_cast<int64_t>(dec.digits.size());
    const int64_t integerDigits = count + dec.exponent;
    if (integerDigits > 20) // at least 10^20, beyond every 64-bit range
        return DISP_E_OVERFLOW;
    // A value past 2^64 - 1, rounded or not, is beyond every 64-bit range too.
    uint64_t value = 0;
    for (int64_t k = 0; k < integerDigits; ++k) {
        const unsigned digit = k < count ? unsigned(dec.digits[static_cast<size_t>(k)] - '0') : 0;
        if (!appendDigit(&value, 10, digit))
            return DISP_E_OVERFLOW;
    }
    // Digits past the decimal point: the first decides, the rest only break a tie
    // (trailing zeros are already gone, so "any rest" means a non-zero rest).
    if (integerDigits >= 0 && integerDigits < count) {
        const char first = dec.digits[static_cast<size_t>(integerDigits)];
        const bool rest = integerDigits + 1 < count;
        if (first > '5' || (first == '5' && (rest || (value & 1)))) {
            if (value == UINT64_MAX)
                return DISP_E_OVERFLOW;
            ++value;
        }
    }
    *out = dec.negative ? negated(integerOf(value)) : integerOf(value);
    return S_OK;
}

HRESULT decimalToDouble(const Decimal& dec, double* out)
{
    *out = 0.0;
    if (dec.digits.empty())
        return S_OK;
    // value = 0.digits * 10^magnitude
    const int64_t magnitude = static_cast<int64_t>(dec.digits.size()) + dec.exponent;
    if (magnitude > 400)
        return DISP_E_OVERFLOW;
    if (magnitude < -400)
        return S_OK;
    std::string text = dec.negative ? "-0." : "0.";
    text += dec.digits;
    text += 'e';
    text += std::to_string(magnitude);
    double d = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude > 0)
            return DISP_E_OVERFLOW;
        return S_OK; // too small: zero
    }
    if (r.ec != std::errc() || std::isinf(d))
        return DISP_E_OVERFLOW;
    *out = d;
    return S_OK;
}

enum class Radix { None, Read, Overflow };

int radixDigit(char16_t c, int base)
{
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    return d < base ? d : -1;
}

// Blanks, "&H" and hexadecimal digits or "&O" and octal digits, blanks: the digits' bits.
Radix parseRadix(std::u16string_view s, uint64_t* bits)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && isBlank(s[i]))
        ++i;
    if (i + 2 > n || s[i] != u'&')
        return Radix::None;
    const char16_t letter = s[i + 1];
    const int base = letter == u'H' || letter == u'h' ? 16 : letter == u'O' || letter == u'o' ? 8 : 0;
    if (!base)
        return Radix::None;
    i += 2;
    uint64_t value = 0;
    bool anyDigit = false, overflow = false;
    for (int d; i < n && (d = radixDigit(s[i], base)) >= 0; ++i) {
        overflow = overflow || !appendDigit(&value, unsigned(base), unsigned(d));
        anyDigit = true;
    }
    while (i < n && isBlank(s[i]))
        ++i;
    if (!anyDigit || i != n)
        return Radix::None;
    *bits = value;
    return overflow ? Radix::Overflow : Radix::Read;
}

// Radix digits are the target's bits: "&HFFFF" is -1 as VT_I2 and 65535 as VT_UI2.
HRESULT putRadix(VARIANT* out, VARTYPE vt, uint64_t bits)
{
    if (!isIntegerType(vt))
        return putReal(out, vt, static_cast<double>(bits));
    const Range r = rangeOf(vt);
    const uint64_t span = r.max + r.minMagnitude; // all bits of the target's width set
    if (bits > span)
        return DISP_E_OVERFLOW;
    // Past the maximum the top bit is the sign: the value is bits - (span + 1).
    return putInteger(out, vt, bits > r.max ? negated(integerOf(span - bits + 1)) : integerOf(bits));
}

HRESULT putFromText(VARIANT* out, VARTYPE vt, BSTR text)
{
    uint64_t bits = 0;
    switch (parseRadix(textOf(text), &bits)) {
    case Radix::Read:
        return putRadix(out, vt, bits);
    case Radix::Overflow:
        return DISP_E_OVERFLOW;
    case Radix::None:
        break;
    }
    Decimal dec;
    if (!parseDecimal(textOf(text), &dec))
        return DISP_E_TYPEMISMATCH;
    if (isIntegerType(vt)) {
        Integer value;
        const HRESULT hr = decimalToInteger(dec, &value);
        if (FAILED(hr))
            return hr;
        return putInteger(out, vt, value);
    }
    double d = 0.0;
    const HRESULT hr = decimalToDouble(dec, &d);
    if (FAILED(hr))
        return hr;
    return putReal(out, vt, d);
}

bool equalsAsciiNoCase(std::u16string_view s, const char* word)
{
    size_t i = 0;
    for (; word[i]; ++i) {
        if (i >= s.size())
            return false;
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(word[i]))
            return false;
    }
    return i == s.size();
}

HRESULT boolFromText(BSTR text, VARIANT_BOOL* out)
{
    const std::u16string_view s = textOf(text);
    if (equalsAsciiNoCase(s, "true") || s == u"#TRUE#") {
        *out = VARIANT_TRUE;
        return S_OK;
    }
    if (equalsAsciiNoCase(s, "false") || s == u"#FALSE#") {
        *out = VARIANT_FALSE;
        return S_OK;
    }
    uint64_t bits = 0;
    switch (parseRadix(s, &bits)) {
    case Radix::Read:
        *out = bits != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case Radix::Overflow:
        return DISP_E_OVERFLOW;
    case Radix::None:
        break;
    }
    Decimal dec;
    if (!parseDecimal(s, &dec))
        return DISP_E_TYPEMISMATCH;
    double d = 0.0;
    const HRESULT hr = decimalToDouble(dec, &d);
    if (FAILED(hr))
        return hr;
    *out = d != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// ---------------------------------------------------------------------------------

HRESULT queryInterface(IUnknown* from, REFIID iid, IUnknown** out)
{
    *out = nullptr;
    if (!from)
        return S_OK; // no object converts to no object
    void* p = nullptr;
    const HRESULT hr = from->QueryInterface(iid, &p);
    if (FAILED(hr))
        return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
    *out = static_cast<IUnknown*>(p);
    return S_OK;
}

// Dates, currency and decimals are valid types this layer does not carry.
bool isCarried(VARTYPE vt)
{
    return vt != VT_DATE && vt != VT_CY && vt != VT_DECIMAL;
}

bool isSupportedTarget(VARTYPE vt)
{
    if (vt & VT_ARRAY)
        return !(vt & VT_BYREF) && isValidVariantType(vt);
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_BOOL:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_ERROR:
        return true;
    default:
        return isNumericType(vt);
    }
}

// Converts a non-reference value into out (zeroed); does not set out->vt.
HRESULT convert(VARIANT* out, const VARIANT& src, USHORT flags, VARTYPE vt)
{
    const VARTYPE from = src.vt;
    if ((from & VT_ARRAY) || (vt & VT_ARRAY))
        return DISP_E_TYPEMISMATCH; // arrays only copy to their own type
    if (!isCarried(from))
        return DISP_E_BADVARTYPE;
    if (from == VT_VARIANT)
        return DISP_E_TYPEMISMATCH;

    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        if (from == VT_NULL || from == VT_ERROR)
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    case VT_BOOL:
        if (from == VT_EMPTY) {
            out->boolVal = VARIANT_FALSE;
            return S_OK;
        }
        if (isNumericType(from)) {
            out->boolVal = isNonZero(readNumber(src)) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        if (from == VT_BSTR)
            return boolFromText(src.bstrVal, &out->boolVal);
        return DISP_E_TYPEMISMATCH;
    case VT_BSTR:
        if (from == VT_EMPTY)
            return putText(out, "", 0);
        if (from == VT_BOOL) {
            if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
                return putText(out, src.boolVal ? "True" : "False");
            return putIntegerText(out, Number{false, integerOf(int64_t(src.boolVal)), 0});
        }
        if (from == VT_R4)
            return putRealText(out, src.fltVal, 7);
        if (from == VT_R8)
            return putRealText(out, src.dblVal, 15);
        if (isIntegerType(from))
            return putIntegerText(out, readNumber(src));
        return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
        if (from == VT_EMPTY)
            return S_OK;
        if (from == VT_DISPATCH)
            return queryInterface(src.punkVal, IID_IUnknown, &out->punkVal);
        return DISP_E_TYPEMISMATCH;
    case VT_DISPATCH:
        if (from == VT_EMPTY)
            return S_OK;
        if (from == VT_UNKNOWN) {
            IUnknown* p = nullptr;
            const HRESULT hr = queryInterface(src.punkVal, IID_IDispatch, &p);
            out->pdispVal = static_cast<IDispatch*>(p);
            return hr;
        }
        return DISP_E_TYPEMISMATCH;
    case VT_ERROR:
        return DISP_E_TYPEMISMATCH;
    default:
        break;
    }

    // Numeric targets.
    if (from == VT_EMPTY)
        return S_OK; // out is zeroed: 0 in every numeric type
    if (from == VT_BOOL) {
        // The raw value, -1 for true, in the target's width (all bits set when unsigned).
        if (isRealType(vt))
            return putReal(out, vt, src.boolVal);
        putIntegerBits(out, vt, bitsOf(integerOf(int64_t(src.boolVal))));
        return S_OK;
    }
    if (isNumericType(from))
        return putNumber(out, vt, readNumber(src));
    if (from == VT_BSTR)
        return putFromText(out, vt, src.bstrVal);
    return DISP_E_TYPEMISMATCH;
}

} // namespace

extern "C" {

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt)
{
    (void)lcid; // always invariant
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    VARIANT view;
    HRESULT hr = resolveByRef(pvarSrc, &view);
    if (hr == E_POINTER || hr == E_INVALIDARG)
        return DISP_E_TYPEMISMATCH;
    if (FAILED(hr))
        return hr;

    // Work on a temporary so that a failure leaves the destination alone and
    // dest == src works.
    VARIANT tmp;
    VariantInit(&tmp);
    if (view.vt == vt) {
        hr = VariantCopy(&tmp, &view);
    } else if (!isValidVariantType(vt) || !isCarried(vt)) {
        hr = DISP_E_BADVARTYPE;
    } else if (!isSupportedTarget(vt)) {
        // A reference or a bare VT_VARIANT: valid types, but no value converts to one.
        hr = DISP_E_TYPEMISMATCH;
    } else {
        hr = convert(&tmp, view, wFlags, vt);
        if (SUCCEEDED(hr))
            tmp.vt = vt;
    }
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *pvargDest = tmp;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_INVARIANT, wFlags, vt);
}

} // extern "C"
