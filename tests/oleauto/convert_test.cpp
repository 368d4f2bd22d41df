/*
 * Checks VariantChangeType and VariantChangeTypeEx, largely through tables whose rows give a
 * source, a target type, the expected HRESULT and the expected value. The target usually starts
 * with a known value, because a failed conversion must leave both its type and its content as they
 * were. Rows that may differ on the system's own implementation carry a tag, and skippedOnSystem
 * decides whether such a row is passed over. Results are compared as text, as doubles or, at the
 * edges of the 64-bit types, bit for bit. The tests share no state, so they can run in any order.
 */
#include "testutil.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Names the source in failure messages by its type code alone, so it works for every type without
// touching the payload.
std::string describe(const VARIANT* v)
{
    return "vt " + std::to_string(v->vt);
}

// ---------------------------------------------------------------------------------
// To text

struct TextCase {
    Var source;
    // Handed to VariantChangeType as it is. It is non-zero just in the four boolean rows that ask
    // for words instead of -1 and 0.
    USHORT flags;
    OleString expected;
};

// A VT_R8 is written with up to 15 significant digits and no trailing zeros: 0.1 + 0.2 gives 0.3,
// and 2.0 / 3.0 ends in a rounded 7. Values that need more than 15 integer digits switch to an
// exponent, so 123456789012345 stays plain but 1e15 becomes 1E+15. Small values switch below
// 0.0001, and the exponent has at least two digits.
TEST(ChangeType, NumbersAndBooleansToText)
{
    // A VT_R4 gets 7 significant digits instead of 15: 1234567 is written out, while 16777216 has
    // eight digits and becomes 1.677722E+07. Negative zero loses its sign in both floating types.
    // A true boolean is -1 unless a flag asks for the word.
    const TextCase cases[] = {
        {vI4(42), 0, OLESTR("42")},
        {vI4(-7), 0, OLESTR("-7")},
        {vI2(-32768), 0, OLESTR("-32768")},
        {vI1(-128), 0, OLESTR("-128")},
        {vUI1(255), 0, OLESTR("255")},
        {vUI4(4294967295u), 0, OLESTR("4294967295")},
        {vInt(-1), 0, OLESTR("-1")},
        {vI8(std::numeric_limits<LONGLONG>::min()), 0, OLESTR("-9223372036854775808")},
        {vUI8(std::numeric_limits<ULONGLONG>::max()), 0, OLESTR("18446744073709551615")},
        {vR8(1.5), 0, OLESTR("1.5")},
        {vR8(0.1 + 0.2), 0, OLESTR("0.3")},
        {vR8(-0.0), 0, OLESTR("0")},
        {vR8(0.0), 0, OLESTR("0")},
        {vR8(100), 0, OLESTR("100")},
        {vR8(-2.5), 0, OLESTR("-2.5")},
        {vR8(1.0 / 3.0), 0, OLESTR("0.333333333333333")},
        {vR8(2.0 / 3.0), 0, OLESTR("0.666666666666667")},
        {vR8(123456789012345.0), 0, OLESTR("123456789012345")},
        {vR8(1e15), 0, OLESTR("1E+15")},
        {vR8(1e20), 0, OLESTR("1E+20")},
        {vR8(-1e20), 0, OLESTR("-1E+20")},
        {vR8(1e100), 0, OLESTR("1E+100")},
        {vR8(123456789012345678.0), 0, OLESTR("1.23456789012346E+17")},
        {vR8(DBL_MAX), 0, OLESTR("1.79769313486232E+308")},
        {vR8(0.0001), 0, OLESTR("0.0001")},
        {vR8(0.00001), 0, OLESTR("1E-05")},
        {vR8(1.5e-7), 0, OLESTR("1.5E-07")},
        {vR8(1e-100), 0, OLESTR("1E-100")},
        {vR4(0.1f), 0, OLESTR("0.1")},
        {vR4(1.5f), 0, OLESTR("1.5")},
        {vR4(1234567.0f), 0, OLESTR("1234567")},
        {vR4(16777216.0f), 0, OLESTR("1.677722E+07")},
        {vR4(3.4028235e38f), 0, OLESTR("3.402823E+38")},
        {vR4(-0.0f), 0, OLESTR("0")},
        {vBool(true), 0, OLESTR("-1")},
        {vBool(false), 0, OLESTR("0")},
        {vBool(true), VARIANT_ALPHABOOL, OLESTR("True")},
        {vBool(false), VARIANT_ALPHABOOL, OLESTR("False")},
        {vBool(true), VARIANT_LOCALBOOL, OLESTR("True")},
        {vBool(false), VARIANT_LOCALBOOL, OLESTR("False")},
        {vEmpty(), 0, OLESTR("")},
        {vStr(OLESTR("as is")), 0, OLESTR("as is")},
    };
    for (const TextCase& c : cases) {
        Var dest;
        ASSERT_EQ(VariantChangeType(dest.get(), c.source.get(), c.flags, VT_BSTR), S_OK)
            << describe(c.source.get()) << " expecting " << narrow(c.expected);
        ASSERT_EQ(V_VT(dest.get()), VT_BSTR);
        ASSERT_NE(V_BSTR(dest.get()), nullptr) << narrow(c.expected); // "" is an empty string, never null
        EXPECT_EQ(textOf(V_BSTR(dest.get())), c.expected) << describe(c.source.get());
    }
}

// The locale argument must have no effect. If German rules were followed, the number would be
// written with a decimal comma, and the point in the text would be read as a thousands separator.
TEST(ChangeType, LocaleIsAlwaysInvariant)
{
    Var source = vR8(1234.5);
    Var dest;
    const LCID german = 0x0407;
    ASSERT_EQ(VariantChangeTypeEx(dest.get(), source.get(), german, 0, VT_BSTR), S_OK);
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("1234.5"));

    Var text = vStr(OLESTR("1234.5"));
    ASSERT_EQ(VariantChangeTypeEx(dest.get(), text.get(), german, 0, VT_R8), S_OK);
    EXPECT_EQ(V_R8(dest.get()), 1234.5);
}

// The invariant locale itself reads and writes alike on both (the module asks for it).
TEST(ChangeType, InvariantLocaleReadsAndWritesThePoint)
{
    Var number = vR8(-1234.5);
    Var dest;
    ASSERT_EQ(VariantChangeTypeEx(dest.get(), number.get(), LOCALE_INVARIANT, 0, VT_BSTR), S_OK);
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("-1234.5"));

    // The comma is a thousands separator here and is passed over, while the point starts the
    // fraction.
    Var text = vStr(OLESTR("1,234.5"));
    ASSERT_EQ(VariantChangeTypeEx(dest.get(), text.get(), LOCALE_INVARIANT, 0, VT_R8), S_OK);
    EXPECT_EQ(V_R8(dest.get()), 1234.5);
}

// ---------------------------------------------------------------------------------
// Text to numbers

struct ParseCase {
    OleString text;
    VARTYPE vt;
    // Anything but S_OK also means that the target must stay untouched; the value column is not
    // looked at then.
    HRESULT expected;
    double value; // compared after reading the target member as a double
    // The loop hands this to skippedOnSystem before it runs the row, and passes over the row when
    // that returns true.
    const char* systemDiffers = nullptr;
};

// Picks the union member that belongs to the type, so that one table column can serve all numeric
// targets. Integers of up to 32 bits are exact as doubles, but large 64-bit ones are rounded,
// which is why their edges have a test of their own.
double readAsDouble(const VARIANT* v)
{
    switch (v->vt) {
    case VT_I1:
        // Whether plain char is signed depends on the compiler. The cast makes the byte 0x80 read
        // as -128 and not as 128.
        return static_cast<signed char>(v->cVal);
    case VT_UI1:
        return v->bVal;
    case VT_I2:
        return v->iVal;
    case VT_UI2:
        return v->uiVal;
    case VT_I4:
        return v->lVal;
    case VT_UI4:
        return v->ulVal;
    case VT_INT:
        return v->intVal;
    case VT_UINT:
        return v->uintVal;
    case VT_I8:
        return static_cast<double>(v->llVal);
    case VT_UI8:
        return static_cast<double>(v->ullVal);
    case VT_R4:
        return v->fltVal;
    case VT_R8:
        return v->dblVal;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so the tables expect -1 and not 1 for a true boolean.
        return v->boolVal;
    default:
        ADD_FAILURE() << "not a number: " << v->vt;
        // ADD_FAILURE does not leave the function, so a value is still needed. NaN equals nothing,
        // so the caller's comparison fails as well.
        return std::nan("");
    }
}

// Fractions are rounded half to even for integer targets: 2.5 gives 2, 3.5 gives 4 and 1.25e1,
// which is 12.5, gives 12. Just off the middle the nearer integer wins, so 2.5000001 gives 3.
TEST(ChangeType, TextToNumbers)
{
    // The range is checked after rounding. As VT_UI4, -0.5 rounds to 0 and fits, but -1 overflows;
    // as VT_I4, 2147483647.5 rounds up to 2147483648 and overflows, while -2147483648.5 rounds to
    // the even -2147483648 and fits. Radix digits fill the target's bits instead: &HFF is -1 as
    // VT_I1 and 255 as VT_UI1, while &H100 is too wide for either. Too small a floating value
    // becomes 0, too large a one is an overflow.
    const ParseCase cases[] = {
        {OLESTR("42"), VT_I4, S_OK, 42},
        {OLESTR("  -17  "), VT_I4, S_OK, -17},
        {OLESTR("\t+5\r\n"), VT_I4, S_OK, 5},
        {OLESTR("007"), VT_I2, S_OK, 7},
        {OLESTR("1e3"), VT_I4, S_OK, 1000},
        {OLESTR("1.5"), VT_I4, S_OK, 2},
        {OLESTR("2.5"), VT_I4, S_OK, 2},
        {OLESTR("3.5"), VT_I4, S_OK, 4},
        {OLESTR("-2.5"), VT_I4, S_OK, -2},
        {OLESTR("0.5"), VT_I4, S_OK, 0},
        {OLESTR("2.5000001"), VT_I4, S_OK, 3},
        {OLESTR("2.4999999"), VT_I4, S_OK, 2},
        {OLESTR("1.25e1"), VT_I4, S_OK, 12},
        {OLESTR("125e-1"), VT_I4, S_OK, 12},
        {OLESTR(".5"), VT_R8, S_OK, 0.5},
        {OLESTR("5."), VT_R8, S_OK, 5},
        {OLESTR(" -2.5e-3 "), VT_R8, S_OK, -0.0025},
        {OLESTR("1.5E+2"), VT_R8, S_OK, 150},
        {OLESTR("1D3"), VT_I4, S_OK, 1000, differs::dExponent},
        {OLESTR("2.5d-1"), VT_R8, S_OK, 0.25, differs::dExponent},
        {OLESTR("1e308"), VT_R8, S_OK, 1e308},
        {OLESTR("1e-400"), VT_R8, S_OK, 0},
        {OLESTR("0.1"), VT_R4, S_OK, 0.1f},
        {OLESTR("3.4e38"), VT_R4, S_OK, 3.4e38f},
        {OLESTR("255"), VT_UI1, S_OK, 255},
        {OLESTR("32767"), VT_I2, S_OK, 32767},
        {OLESTR("-128"), VT_I1, S_OK, -128},
        {OLESTR("65535"), VT_UI2, S_OK, 65535},
        {OLESTR("4294967295"), VT_UI4, S_OK, 4294967295.0},
        {OLESTR("4294967295"), VT_UINT, S_OK, 4294967295.0},
        {OLESTR("2147483647"), VT_I4, S_OK, 2147483647},
        {OLESTR("-2147483648"), VT_I4, S_OK, -2147483648.0},
        {OLESTR("-2147483648.5"), VT_I4, S_OK, -2147483648.0},
        {OLESTR("-0.4"), VT_UI4, S_OK, 0},
        {OLESTR("-0.5"), VT_UI4, S_OK, 0},
        // thousands separators among the integer digits, in any grouping, as Windows reads them
        {OLESTR("1,000"), VT_I4, S_OK, 1000},
        {OLESTR(" -1,234,567.5 "), VT_R8, S_OK, -1234567.5},
        {OLESTR("1,5"), VT_R8, S_OK, 15},
        {OLESTR("1,,0"), VT_I2, S_OK, 10},
        {OLESTR("1,000e3"), VT_I4, S_OK, 1000000},
        {OLESTR("2,147,483,648"), VT_I4, DISP_E_OVERFLOW, 0},
        {OLESTR(",5"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR(","), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("1.000,5"), VT_R8, DISP_E_TYPEMISMATCH, 0, differs::separators},
        {OLESTR("1e1,0"), VT_R8, DISP_E_TYPEMISMATCH, 0, differs::separators},
        // hexadecimal and octal: the digits are the target's bits
        {OLESTR("&H10"), VT_I4, S_OK, 16},
        {OLESTR(" &hff "), VT_UI1, S_OK, 255},
        {OLESTR("&HFF"), VT_I1, S_OK, -1},
        {OLESTR("&HFFFF"), VT_I2, S_OK, -1},
        {OLESTR("&HFFFF"), VT_UI2, S_OK, 65535},
        {OLESTR("&H7FFFFFFF"), VT_I4, S_OK, 2147483647},
        {OLESTR("&H80000000"), VT_I4, S_OK, -2147483648.0},
        {OLESTR("&HFFFFFFFFFFFFFFFF"), VT_I8, S_OK, -1, differs::allSixtyFourBits},
        {OLESTR("&H10"), VT_R8, S_OK, 16},
        {OLESTR("&O17"), VT_I4, S_OK, 15},
        {OLESTR("&o777"), VT_I2, S_OK, 511},
        {OLESTR("&H100"), VT_UI1, DISP_E_OVERFLOW, 0},
        {OLESTR("&H10000000000000000"), VT_UI8, DISP_E_OVERFLOW, 0},
        {OLESTR("&H"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("&O8"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("&HG"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("-&H10"), VT_I4, DISP_E_TYPEMISMATCH, 0, differs::signedRadix},
        {OLESTR("&H1.5"), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("&X10"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        // range
        {OLESTR("256"), VT_UI1, DISP_E_OVERFLOW, 0},
        {OLESTR("-129"), VT_I1, DISP_E_OVERFLOW, 0},
        {OLESTR("32768"), VT_I2, DISP_E_OVERFLOW, 0},
        {OLESTR("2147483648"), VT_I4, DISP_E_OVERFLOW, 0},
        {OLESTR("2147483647.5"), VT_I4, DISP_E_OVERFLOW, 0},
        {OLESTR("-2147483649"), VT_I4, DISP_E_OVERFLOW, 0},
        {OLESTR("-1"), VT_UI4, DISP_E_OVERFLOW, 0},
        {OLESTR("-0.6"), VT_UI1, DISP_E_OVERFLOW, 0},
        {OLESTR("4294967296"), VT_UI4, DISP_E_OVERFLOW, 0},
        {OLESTR("9223372036854775808"), VT_I8, DISP_E_OVERFLOW, 0},
        {OLESTR("18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, 0},
        {OLESTR("1e30"), VT_I8, DISP_E_OVERFLOW, 0},
        {OLESTR("1e309"), VT_R8, DISP_E_OVERFLOW, 0},
        {OLESTR("-1e309"), VT_R8, DISP_E_OVERFLOW, 0},
        {OLESTR("3.5e38"), VT_R4, DISP_E_OVERFLOW, 0},
        // not numbers
        {OLESTR(""), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("   "), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("1 2"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("1e"), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("."), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("-"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("--1"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("0x10"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR("true"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {OLESTR(""), VT_R8, DISP_E_TYPEMISMATCH, 0},
    };
    for (const ParseCase& c : cases) {
        if (skippedOnSystem(c.systemDiffers))
            continue;
        Var source = vStr(c.text);
        // No row expects -99, so finding it afterwards, still as VT_I2, shows that a failed
        // conversion wrote nothing.
        Var dest = vI2(-99);
        const HRESULT hr = VariantChangeType(dest.get(), source.get(), 0, c.vt);
        EXPECT_EQ(hr, c.expected) << '"' << narrow(c.text) << "\" to vt " << c.vt;
        if (hr != S_OK) {
            EXPECT_EQ(V_VT(dest.get()), VT_I2) << narrow(c.text);
            EXPECT_EQ(V_I2(dest.get()), -99) << narrow(c.text);
            continue;
        }
        ASSERT_EQ(V_VT(dest.get()), c.vt) << narrow(c.text);
        // Compared without a tolerance. This holds for VT_R4 too, because those rows give a float
        // literal, which widens to the same double as the result does.
        EXPECT_EQ(readAsDouble(dest.get()), c.value) << '"' << narrow(c.text) << "\" to vt " << c.vt;
    }
}

// The edges of the 64-bit types, compared bit for bit (a double cannot tell them apart).
TEST(ChangeType, SixtyFourBitEdgesAreExact)
{
    // Rounding decides several rows: 9223372036854775807.5 lies halfway and goes to the even 2^63,
    // which no longer fits VT_I8, while 18446744073709551614.5 goes down to the even ...614 and
    // fits VT_UI8. Text must therefore be parsed exactly; going through a double would already
    // turn 9007199254740993 into 9007199254740992.
    const LONGLONG min = std::numeric_limits<LONGLONG>::min();
    const LONGLONG max = std::numeric_limits<LONGLONG>::max();
    const ULONGLONG umax = std::numeric_limits<ULONGLONG>::max();
    const struct {
        Var source;
        VARTYPE vt;
        HRESULT expected;
        // The expected result as a bit pattern, so signed and unsigned targets share one column:
        // -1 would be all bits set, and the lowest VT_I8 is just the top bit. Rows that fail leave
        // it 0.
        ULONGLONG bits;
        const char* systemDiffers = nullptr;
    } cases[] = {
        {vStr(OLESTR("9223372036854775807")), VT_I8, S_OK, ULONGLONG(max)},
        {vStr(OLESTR("-9223372036854775808")), VT_I8, S_OK, ULONGLONG(min)},
        {vStr(OLESTR("18446744073709551615")), VT_UI8, S_OK, umax},
        {vStr(OLESTR("9007199254740993")), VT_I8, S_OK, 9007199254740993ULL}, // 2^53 + 1, not a double
        {vStr(OLESTR("-9223372036854775809")), VT_I8, DISP_E_OVERFLOW, 0},
        {vStr(OLESTR("-9223372036854775808.5")), VT_I8, S_OK, ULONGLONG(min)}, // half to even
        {vStr(OLESTR("9223372036854775807.5")), VT_I8, DISP_E_OVERFLOW, 0},
        {vStr(OLESTR("18446744073709551614.5")), VT_UI8, S_OK, umax - 1},
        {vStr(OLESTR("18446744073709551615.5")), VT_UI8, DISP_E_OVERFLOW, 0},
        {vStr(OLESTR("1.8446744073709551615e19")), VT_UI8, S_OK, umax},
        {vStr(OLESTR("99999999999999999999")), VT_UI8, DISP_E_OVERFLOW, 0}, // 20 digits, past 2^64
        {vStr(OLESTR("-18446744073709551615")), VT_I8, DISP_E_OVERFLOW, 0},
        {vStr(OLESTR("-0")), VT_UI8, S_OK, 0},
        {vStr(OLESTR("&H8000000000000000")), VT_I8, S_OK, ULONGLONG(min)},
        {vStr(OLESTR("&H7FFFFFFFFFFFFFFF")), VT_I8, S_OK, ULONGLONG(max)},
        {vStr(OLESTR("&HFFFFFFFFFFFFFFFF")), VT_UI8, S_OK, umax, differs::allSixtyFourBits},
        {vStr(OLESTR("&O1777777777777777777777")), VT_UI8, S_OK, umax, differs::allSixtyFourBits},
        {vStr(OLESTR("&O777777777777777777777")), VT_UI8, S_OK, ULONGLONG(max)},
        {vI8(min), VT_UI8, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vI8(min), VT_I4, DISP_E_OVERFLOW, 0},
        {vI8(max), VT_UI8, S_OK, ULONGLONG(max)},
        {vUI8(ULONGLONG(max) + 1), VT_I8, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vUI8(ULONGLONG(max)), VT_I8, S_OK, ULONGLONG(max)},
        {vI4(std::numeric_limits<LONG>::min()), VT_I8, S_OK, ULONGLONG(-2147483648LL)},
        {vI1(-128), VT_UI8, DISP_E_OVERFLOW, 0},
        {vBool(true), VT_UI8, S_OK, umax},
        {vR8(-9223372036854775808.0), VT_I8, S_OK, ULONGLONG(min), differs::int64Edges},
        {vR8(-9223372036854777856.0), VT_I8, DISP_E_OVERFLOW, 0}, // the next double below -2^63
        {vR8(9223372036854774784.0), VT_I8, S_OK, 9223372036854774784ULL, differs::int64Edges}, // the last double below 2^63
        {vR8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, 0},
        {vR8(18446744073709549568.0), VT_UI8, S_OK, 18446744073709549568ULL}, // the last double below 2^64
        {vR8(18446744073709551616.0), VT_UI8, DISP_E_OVERFLOW, 0},
        {vR8(-0.5), VT_UI8, S_OK, 0},
    };
    for (const auto& c : cases) {
        if (skippedOnSystem(c.systemDiffers))
            continue;
        // The double rows sit on neighbouring values: doubles are 1024 apart just below 2^63 and
        // 2048 apart just above it, so 9223372036854774784 is the last one that fits VT_I8.
        Var dest = vI2(-99);
        const HRESULT hr = VariantChangeType(dest.get(), c.source.get(), 0, c.vt);
        EXPECT_EQ(hr, c.expected) << describe(c.source.get()) << " to vt " << c.vt << " (" << c.bits << ")";
        if (hr != S_OK) {
            EXPECT_EQ(V_VT(dest.get()), VT_I2);
            continue;
        }
        ASSERT_EQ(V_VT(dest.get()), c.vt);
        if (c.vt == VT_I4)
            EXPECT_EQ(ULONGLONG(LONGLONG(V_I4(dest.get()))), c.bits);
        else
            EXPECT_EQ(dest.get()->ullVal, c.bits) << describe(c.source.get()) << " to vt " << c.vt;
    }

    // And back to text.
    Var text;
    // All 19 digits have to come back, so a 64-bit integer cannot take the path of a VT_R8, which
    // keeps 15.
    Var big = vI8(max);
    ASSERT_EQ(VariantChangeType(text.get(), big.get(), 0, VT_BSTR), S_OK);
    EXPECT_EQ(textOf(V_BSTR(text.get())), OLESTR("9223372036854775807"));
}

// Conversion reads a BSTR as a C string: of the four characters here just "12" counts. Were the x
// behind the NUL seen, the text would be a type mismatch, as "12abc" is in the table above.
TEST(ChangeType, TextStopsAtEmbeddedNulAndNullReadsAsEmpty)
{
    const OLECHAR raw[] = {OLESTR('1'), OLESTR('2'), OLESTR('\0'), OLESTR('x')};
    Var source;
    V_VT(source.get()) = VT_BSTR;
    // The length is given, because SysAllocString would itself stop at the NUL and the x would not
    // get into the source.
    V_BSTR(source.get()) = SysAllocStringLen(raw, 4);
    Var dest;
    ASSERT_EQ(VariantChangeType(dest.get(), source.get(), 0, VT_I4), S_OK);
    EXPECT_EQ(V_I4(dest.get()), 12);

    // A null BSTR behaves like an empty text: it is no number and no boolean, but it converts to
    // text as an empty string.
    Var nullText = vNullStr();
    EXPECT_EQ(VariantChangeType(dest.get(), nullText.get(), 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(dest.get(), nullText.get(), 0, VT_BOOL), DISP_E_TYPEMISMATCH);
    // Still the 12 of the first conversion, since both failed calls have to leave the target
    // alone.
    EXPECT_EQ(V_I4(dest.get()), 12);
    ASSERT_EQ(VariantChangeType(dest.get(), nullText.get(), 0, VT_BSTR), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_BSTR);
    EXPECT_EQ(SysStringLen(V_BSTR(dest.get())), 0u);
}

// The words True and False count in any mix of cases, but just as the whole text, so "truely"
// fails. Other text is read as a number, with the same separators and radix prefixes, and is true
// unless it is zero: "2.5" is true, "0,000" and "&H0" are false.
TEST(ChangeType, TextToBoolean)
{
    const struct {
        OleString text;
        HRESULT expected;
        VARIANT_BOOL value;
    } cases[] = {
        {OLESTR("True"), S_OK, VARIANT_TRUE},   {OLESTR("true"), S_OK, VARIANT_TRUE},    {OLESTR("TRUE"), S_OK, VARIANT_TRUE},
        {OLESTR("False"), S_OK, VARIANT_FALSE}, {OLESTR("fAlSe"), S_OK, VARIANT_FALSE},  {OLESTR("1"), S_OK, VARIANT_TRUE},
        {OLESTR("-1"), S_OK, VARIANT_TRUE},     {OLESTR("2.5"), S_OK, VARIANT_TRUE},     {OLESTR("0"), S_OK, VARIANT_FALSE},
        {OLESTR(" 0.0 "), S_OK, VARIANT_FALSE}, {OLESTR("yes"), DISP_E_TYPEMISMATCH, 0}, {OLESTR(""), DISP_E_TYPEMISMATCH, 0},
        {OLESTR("truely"), DISP_E_TYPEMISMATCH, 0},
        {OLESTR("1,000"), S_OK, VARIANT_TRUE},  {OLESTR("0,000"), S_OK, VARIANT_FALSE}, {OLESTR("&H10"), S_OK, VARIANT_TRUE},
        {OLESTR("&H0"), S_OK, VARIANT_FALSE},   {OLESTR("&O7"), S_OK, VARIANT_TRUE},     {OLESTR("&H"), DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : cases) {
        Var source = vStr(c.text);
        Var dest = vI4(5);
        EXPECT_EQ(VariantChangeType(dest.get(), source.get(), 0, VT_BOOL), c.expected) << narrow(c.text);
        if (c.expected == S_OK) {
            EXPECT_EQ(V_VT(dest.get()), VT_BOOL);
            EXPECT_EQ(V_BOOL(dest.get()), c.value) << narrow(c.text);
        } else {
            // The VT_I4 of 5 that dest started with must survive a text that is neither a word nor
            // a number.
            EXPECT_EQ(V_VT(dest.get()), VT_I4);
            EXPECT_EQ(V_I4(dest.get()), 5);
        }
    }
}

// ---------------------------------------------------------------------------------
// Numbers, booleans and empty among each other

struct NumberCase {
    Var source;
    VARTYPE vt;
    HRESULT expected;
    // Compared with what readAsDouble returns, so a true boolean is given as -1. It has no meaning
    // in rows that expect a failure.
    double value;
    const char* systemDiffers = nullptr;
};

// Floating sources are rounded half to even first and checked against the range afterwards: as
// VT_UI1, 254.5 becomes 254 and fits, while 255.5 becomes 256 and overflows, and -0.5 becomes 0
// but -0.6 becomes -1.
TEST(ChangeType, BetweenNumbers)
{
    // NaN and infinity have no integer to round to, so both are expected to be an overflow and not
    // some arbitrary integer.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Between integers the value counts and not the bits: a VT_I4 of -1 overflows as VT_UI4
    // instead of turning into 4294967295. A true boolean is the exception and sets all bits of an
    // unsigned target, giving 255 as VT_UI1. Going to a floating type may round: the largest
    // VT_UI8 becomes 2^64.
    const NumberCase cases[] = {
        // floating to integer rounds half to even
        {vR8(2.5), VT_I4, S_OK, 2},
        {vR8(3.5), VT_I4, S_OK, 4},
        {vR8(-2.5), VT_I4, S_OK, -2},
        {vR8(-3.5), VT_I4, S_OK, -4},
        {vR8(0.5), VT_I4, S_OK, 0},
        {vR8(1.5), VT_I2, S_OK, 2},
        {vR8(2.4999), VT_I4, S_OK, 2},
        {vR8(2.5000001), VT_I4, S_OK, 3},
        {vR4(2.5f), VT_I4, S_OK, 2},
        {vR4(-7.5f), VT_I8, S_OK, -8},
        {vR8(2147483647.4), VT_I4, S_OK, 2147483647},
        {vR8(2147483647.5), VT_I4, DISP_E_OVERFLOW, 0},
        {vR8(-2147483648.5), VT_I4, S_OK, -2147483648.0},
        {vR8(-2147483648.6), VT_I4, DISP_E_OVERFLOW, 0},
        {vR8(254.5), VT_UI1, S_OK, 254},
        {vR8(255.5), VT_UI1, DISP_E_OVERFLOW, 0},
        {vR8(-0.5), VT_UI1, S_OK, 0},
        {vR8(-0.6), VT_UI1, DISP_E_OVERFLOW, 0},
        {vR8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, 0},
        {vR8(-9223372036854775808.0), VT_I8, S_OK, -9223372036854775808.0, differs::int64Edges},
        {vR8(18446744073709551616.0), VT_UI8, DISP_E_OVERFLOW, 0},
        {vR8(nan), VT_I4, DISP_E_OVERFLOW, 0, differs::nanToInteger},
        {vR8(inf), VT_I4, DISP_E_OVERFLOW, 0},
        // between floating types
        {vR8(1.5), VT_R4, S_OK, 1.5},
        {vR8(1e300), VT_R4, DISP_E_OVERFLOW, 0},
        {vR8(-1e300), VT_R4, DISP_E_OVERFLOW, 0},
        {vR4(0.25f), VT_R8, S_OK, 0.25},
        // between integer types, range checked
        {vI4(70000), VT_I2, DISP_E_OVERFLOW, 0},
        {vI4(-32768), VT_I2, S_OK, -32768},
        {vI4(-1), VT_UI4, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vI4(-1), VT_UI1, DISP_E_OVERFLOW, 0},
        {vI4(128), VT_I1, DISP_E_OVERFLOW, 0},
        {vUI4(4294967295u), VT_I4, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vUI4(4294967295u), VT_I8, S_OK, 4294967295.0},
        {vI8(1LL << 40), VT_I4, DISP_E_OVERFLOW, 0},
        {vI8(-5), VT_UI8, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vUI8(std::numeric_limits<ULONGLONG>::max()), VT_I8, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vI2(-1), VT_UI2, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vI2(-1), VT_UI4, DISP_E_OVERFLOW, 0},
        {vI4(-1), VT_UI8, DISP_E_OVERFLOW, 0},
        {vI2(200), VT_UI1, S_OK, 200},
        {vI4(123), VT_INT, S_OK, 123},
        {vInt(-123), VT_I4, S_OK, -123},
        {vUI1(200), VT_I1, DISP_E_OVERFLOW, 0, differs::sameWidthSign},
        {vI4(-5), VT_R8, S_OK, -5},
        {vI8(1LL << 60), VT_R4, S_OK, 1152921504606846976.0},
        {vI8(std::numeric_limits<LONGLONG>::min()), VT_R8, S_OK, -9223372036854775808.0},
        {vUI8(std::numeric_limits<ULONGLONG>::max()), VT_R8, S_OK, 18446744073709551616.0},
        {vUI8(std::numeric_limits<ULONGLONG>::max()), VT_R4, S_OK, 18446744073709551616.0},
        // to boolean: non-zero is true
        {vI4(0), VT_BOOL, S_OK, 0},
        {vI4(5), VT_BOOL, S_OK, VARIANT_TRUE},
        {vR8(0.0), VT_BOOL, S_OK, 0},
        {vR8(-0.0), VT_BOOL, S_OK, 0},
        {vR8(0.1), VT_BOOL, S_OK, VARIANT_TRUE},
        {vUI8(1ULL << 63), VT_BOOL, S_OK, VARIANT_TRUE},
        {vI8(std::numeric_limits<LONGLONG>::min()), VT_BOOL, S_OK, VARIANT_TRUE},
        // from boolean: -1 and 0 (all bits set in unsigned targets)
        {vBool(true), VT_I4, S_OK, -1},
        {vBool(false), VT_I4, S_OK, 0},
        {vBool(true), VT_I2, S_OK, -1},
        {vBool(true), VT_R8, S_OK, -1},
        {vBool(true), VT_I8, S_OK, -1},
        {vBool(true), VT_UI1, S_OK, 255},
        {vBool(true), VT_UI4, S_OK, 4294967295.0},
        {vBool(false), VT_UI4, S_OK, 0},
        // from empty: zero and false
        {vEmpty(), VT_I4, S_OK, 0},
        {vEmpty(), VT_R8, S_OK, 0},
        {vEmpty(), VT_UI1, S_OK, 0},
        {vEmpty(), VT_BOOL, S_OK, 0},
    };
    for (const NumberCase& c : cases) {
        if (skippedOnSystem(c.systemDiffers))
            continue;
        // The target starts with a string of its own, so success has to free it and failure has to
        // keep it.
        Var dest = vStr(OLESTR("previous"));
        // The same pointer after a failure shows that the string was neither freed nor replaced.
        // After a success it is gone, so it is compared just on the failure path.
        BSTR before = V_BSTR(dest.get());
        const HRESULT hr = VariantChangeType(dest.get(), c.source.get(), 0, c.vt);
        EXPECT_EQ(hr, c.expected) << describe(c.source.get()) << " to vt " << c.vt << " (" << c.value << ")";
        if (hr != S_OK) {
            EXPECT_EQ(V_VT(dest.get()), VT_BSTR);
            EXPECT_EQ(V_BSTR(dest.get()), before);
            continue;
        }
        ASSERT_EQ(V_VT(dest.get()), c.vt);
        EXPECT_EQ(readAsDouble(dest.get()), c.value) << describe(c.source.get()) << " to vt " << c.vt;
    }
}

// ---------------------------------------------------------------------------------
// Null, error, bad types

TEST(ChangeType, NullErrorAndEmptyRules)
{
    // Null and error values convert to their own type and to nothing else here, not even to
    // VT_EMPTY, while a number or a text can be turned into VT_EMPTY. DISP_E_TYPEMISMATCH means
    // that the target type exists but the value cannot become it; DISP_E_BADVARTYPE means that the
    // type code itself is refused.
    const struct {
        Var source;
        VARTYPE vt;
        HRESULT expected;
        const char* systemDiffers = nullptr;
    } cases[] = {
        {vNull(), VT_NULL, S_OK},
        {vNull(), VT_EMPTY, DISP_E_TYPEMISMATCH},
        {vNull(), VT_I4, DISP_E_TYPEMISMATCH},
        {vNull(), VT_BSTR, DISP_E_TYPEMISMATCH},
        {vNull(), VT_BOOL, DISP_E_TYPEMISMATCH},
        {vNull(), VT_UNKNOWN, DISP_E_TYPEMISMATCH},
        {vError(E_FAIL), VT_ERROR, S_OK},
        {vError(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH},
        {vError(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH},
        {vError(E_FAIL), VT_BOOL, DISP_E_TYPEMISMATCH},
        {vError(E_FAIL), VT_EMPTY, DISP_E_TYPEMISMATCH},
        {vI4(1), VT_ERROR, DISP_E_TYPEMISMATCH},
        {vStr(OLESTR("1")), VT_ERROR, DISP_E_TYPEMISMATCH},
        {vEmpty(), VT_EMPTY, S_OK},
        {vI4(3), VT_EMPTY, S_OK},
        {vStr(OLESTR("x")), VT_EMPTY, S_OK},
        {vStr(OLESTR("x")), VT_UNKNOWN, DISP_E_TYPEMISMATCH},
        {vI4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH},
        // types a variant may have, but no value converts to: there is nothing to point at
        {vI4(1), VT_BYREF | VT_I4, DISP_E_TYPEMISMATCH},
        {vI4(1), VT_BYREF | VT_VARIANT, DISP_E_TYPEMISMATCH},
        {vI4(1), VT_VARIANT, DISP_E_TYPEMISMATCH},
        // no types of a variant
        {vI4(1), 15, DISP_E_BADVARTYPE},
        {vI4(1), VT_I4 | VT_VECTOR, DISP_E_BADVARTYPE},
        {vI4(1), 0x8003, DISP_E_BADVARTYPE},
        {vI4(1), VT_LPWSTR, DISP_E_BADVARTYPE},
        // types this layer does not carry
        {vI4(1), VT_DATE, DISP_E_BADVARTYPE, differs::notCarried},
        {vI4(1), VT_CY, DISP_E_BADVARTYPE, differs::notCarried},
        {vI4(1), VT_DECIMAL, DISP_E_BADVARTYPE, differs::notCarried},
    };
    for (const auto& c : cases) {
        if (skippedOnSystem(c.systemDiffers))
            continue;
        Var dest = vI2(77);
        const HRESULT hr = VariantChangeType(dest.get(), c.source.get(), 0, c.vt);
        EXPECT_EQ(hr, c.expected) << describe(c.source.get()) << " to vt " << c.vt;
        if (hr == S_OK) {
            EXPECT_EQ(V_VT(dest.get()), c.vt);
        } else {
            EXPECT_EQ(V_VT(dest.get()), VT_I2);
            EXPECT_EQ(V_I2(dest.get()), 77);
        }
    }

    // An unknown type code in the source is refused in the same way, although the target type
    // VT_BSTR is a good one. The variant owns nothing, so it needs no clearing.
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x8006;
    Var dest = vI2(77);
    EXPECT_EQ(VariantChangeType(dest.get(), &bad, 0, VT_BSTR), DISP_E_BADVARTYPE);
    EXPECT_EQ(V_I2(dest.get()), 77);
    // With either pointer null the expected answer is E_INVALIDARG. These calls are made just when
    // skippedOnSystem returns false for this tag.
    if (!skippedOnSystem(differs::nullPointer)) {
        EXPECT_EQ(VariantChangeType(nullptr, dest.get(), 0, VT_BSTR), E_INVALIDARG);
        EXPECT_EQ(VariantChangeType(dest.get(), nullptr, 0, VT_BSTR), E_INVALIDARG);
    }
}

// ---------------------------------------------------------------------------------
// In place and by reference

TEST(ChangeType, InPlace)
{
    // Source and target are one variant here, so the new value has to be complete before the old
    // one is cleared. The steps build on each other: text becomes a number, then text again, stays
    // text and ends as VT_UI1.
    Var v = vStr(OLESTR(" 42 "));
    ASSERT_EQ(VariantChangeType(v.get(), v.get(), 0, VT_I4), S_OK); // the old string is freed
    EXPECT_EQ(V_VT(v.get()), VT_I4);
    EXPECT_EQ(V_I4(v.get()), 42);

    ASSERT_EQ(VariantChangeType(v.get(), v.get(), 0, VT_BSTR), S_OK);
    EXPECT_EQ(textOf(V_BSTR(v.get())), OLESTR("42"));

    ASSERT_EQ(VariantChangeType(v.get(), v.get(), 0, VT_BSTR), S_OK); // same type
    EXPECT_EQ(textOf(V_BSTR(v.get())), OLESTR("42"));

    EXPECT_EQ(VariantChangeType(v.get(), v.get(), 0, VT_UI1), S_OK);
    EXPECT_EQ(V_UI1(v.get()), 42);

    // 1e10 is too large for VT_I4. As the source is also the target, clearing it before the range
    // check would lose the number.
    Var big = vR8(1e10);
    EXPECT_EQ(VariantChangeType(big.get(), big.get(), 0, VT_I4), DISP_E_OVERFLOW);
    EXPECT_EQ(V_VT(big.get()), VT_R8);
    EXPECT_EQ(V_R8(big.get()), 1e10);
}

TEST(ChangeType, ByReferenceSourceIsFollowed)
{
    // These locals are what the references below point to. A VT_BYREF variant does not own its
    // target, so text is freed by hand at the end and pointee by its own Var.
    LONG number = 5;
    BSTR text = SysAllocString(OLESTR("2.5"));
    VARIANT_BOOL flag = VARIANT_TRUE;
    Var pointee = vStr(OLESTR("7"));

    Var ref;
    Var dest;
    V_VT(ref.get()) = VT_BYREF | VT_I4;
    V_I4REF(ref.get()) = &number;
    ASSERT_EQ(VariantChangeType(dest.get(), ref.get(), 0, VT_BSTR), S_OK);
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("5"));
    ASSERT_EQ(VariantChangeType(dest.get(), ref.get(), 0, VT_I4), S_OK); // same base type: a plain copy
    EXPECT_EQ(V_VT(dest.get()), VT_I4);
    EXPECT_EQ(V_I4(dest.get()), 5);

    V_VT(ref.get()) = VT_BYREF | VT_BSTR;
    V_BSTRREF(ref.get()) = &text;
    ASSERT_EQ(VariantChangeType(dest.get(), ref.get(), 0, VT_I4), S_OK);
    // The text "2.5" behind the reference is rounded half to even, as text held directly is.
    EXPECT_EQ(V_I4(dest.get()), 2);
    ASSERT_EQ(VariantChangeType(dest.get(), ref.get(), 0, VT_BSTR), S_OK);
    // Even with the same base type the target gets a BSTR of its own; otherwise it would free the
    // string that text still owns.
    EXPECT_NE(V_BSTR(dest.get()), text);
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("2.5"));

    V_VT(ref.get()) = VT_BYREF | VT_BOOL;
    V_BOOLREF(ref.get()) = &flag;
    ASSERT_EQ(VariantChangeType(dest.get(), ref.get(), VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("True"));

    V_VT(ref.get()) = VT_BYREF | VT_VARIANT;
    // Two steps are needed here: the reference leads to another variant, whose text "7" is then
    // converted.
    V_VARIANTREF(ref.get()) = pointee.get();
    ASSERT_EQ(VariantChangeType(dest.get(), ref.get(), 0, VT_R8), S_OK);
    EXPECT_EQ(V_R8(dest.get()), 7.0);

    // Converting a reference in place replaces the reference, not what it points to.
    ASSERT_EQ(VariantChangeType(ref.get(), ref.get(), 0, VT_I2), S_OK);
    EXPECT_EQ(V_VT(ref.get()), VT_I2);
    EXPECT_EQ(V_I2(ref.get()), 7);
    // The pointee keeps its type and text, because converting ref in place may replace just the
    // reference itself.
    EXPECT_EQ(V_VT(pointee.get()), VT_BSTR);
    EXPECT_EQ(textOf(V_BSTR(pointee.get())), OLESTR("7"));

    // A reference to no variant has no value to convert, so the call fails and dest keeps the 7.0
    // from the step before the conversion in place.
    Var nullRef;
    V_VT(nullRef.get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(nullRef.get()) = nullptr;
    EXPECT_EQ(VariantChangeType(dest.get(), nullRef.get(), 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(V_R8(dest.get()), 7.0);
    V_VT(nullRef.get()) = VT_EMPTY;
    SysFreeString(text);
}

// ---------------------------------------------------------------------------------
// Interfaces

TEST(ChangeType, UnknownToDispatchAsksTheObject)
{
    // Declared outside the inner block, so both variants release their references before the final
    // count is checked.
    FakeObject obj;
    {
        Var source = vUnknown(&obj);
        Var dest;
        ASSERT_EQ(VariantChangeType(dest.get(), source.get(), 0, VT_DISPATCH), S_OK);
        EXPECT_EQ(V_VT(dest.get()), VT_DISPATCH);
        EXPECT_EQ(V_DISPATCH(dest.get()), static_cast<IDispatch*>(&obj));
        EXPECT_EQ(obj.queries, 1);
        // The object's own reference, the one in source and the one its query handed to dest.
        EXPECT_EQ(obj.refs, 3u);

        // The way back to VT_UNKNOWN asks the object once more. The new reference replaces the one
        // dest held, so the count stays at 3.
        ASSERT_EQ(VariantChangeType(dest.get(), dest.get(), 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(V_VT(dest.get()), VT_UNKNOWN);
        EXPECT_EQ(obj.queries, 2);
        EXPECT_EQ(obj.refs, 3u);

        ASSERT_EQ(VariantChangeType(dest.get(), source.get(), 0, VT_UNKNOWN), S_OK); // same type: AddRef only
        EXPECT_EQ(obj.queries, 2);
        EXPECT_EQ(obj.refs, 3u);
    }
    EXPECT_EQ(obj.refs, 1u);
}

TEST(ChangeType, InterfaceFailuresLeaveTheTargetAlone)
{
    // The two objects fail in different ways: one answers no IDispatch, which is expected as
    // DISP_E_TYPEMISMATCH, and the other fails with E_FAIL, which has to reach the caller
    // unchanged.
    FakeObject plain(FakeObject::UnknownOnly);
    FakeObject broken(FakeObject::BrokenQuery);
    {
        Var dest = vI4(11);
        Var source = vUnknown(&plain);
        const HRESULT hr = VariantChangeType(dest.get(), source.get(), 0, VT_DISPATCH);
        // Failure is required in any case; the exact code is checked just when skippedOnSystem
        // returns false.
        EXPECT_TRUE(FAILED(hr));
        if (!skippedOnSystem(differs::noInterface)) {
            EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
        }
        EXPECT_EQ(V_VT(dest.get()), VT_I4);
        EXPECT_EQ(V_I4(dest.get()), 11);
        // The object's own reference and the one in source: the failed query must not leave
        // another behind.
        EXPECT_EQ(plain.refs, 2u);

        Var bad = vUnknown(&broken);
        EXPECT_EQ(VariantChangeType(dest.get(), bad.get(), 0, VT_DISPATCH), E_FAIL);
        EXPECT_EQ(V_I4(dest.get()), 11);

        // Objects never turn into other values, and are not asked to.
        const VARTYPE others[] = {VT_BSTR, VT_I4, VT_BOOL, VT_R8, VT_ERROR, VT_ARRAY | VT_VARIANT};
        for (VARTYPE vt : others) {
            EXPECT_EQ(VariantChangeType(dest.get(), source.get(), 0, vt), DISP_E_TYPEMISMATCH) << vt;
            EXPECT_EQ(V_I4(dest.get()), 11);
        }
        // The single query is the VT_DISPATCH attempt above; the six other types have to be
        // refused without calling the object.
        EXPECT_EQ(plain.queries, 1);
    }
    EXPECT_EQ(plain.refs, 1u);
    EXPECT_EQ(broken.refs, 1u);
}

TEST(ChangeType, NullInterfacesAndEmptyGiveNoObject)
{
    // A null interface pointer leaves no object to ask, so the conversion succeeds with a null
    // pointer under the new type. An empty variant is expected to do the same, where its row is
    // not skipped.
    const struct {
        Var source;
        VARTYPE vt;
        const char* systemDiffers = nullptr;
    } cases[] = {
        {vUnknown(nullptr), VT_DISPATCH},
        {vDispatch(nullptr), VT_UNKNOWN},
        {vUnknown(nullptr), VT_UNKNOWN},
        {vEmpty(), VT_UNKNOWN, differs::emptyToObject},
        {vEmpty(), VT_DISPATCH, differs::emptyToObject},
    };
    for (const auto& c : cases) {
        if (skippedOnSystem(c.systemDiffers))
            continue;
        Var dest = vStr(OLESTR("replaced"));
        ASSERT_EQ(VariantChangeType(dest.get(), c.source.get(), 0, c.vt), S_OK) << describe(c.source.get());
        EXPECT_EQ(V_VT(dest.get()), c.vt);
        // V_UNKNOWN and V_DISPATCH name the same slot of the union, so this one check serves both
        // target types.
        EXPECT_EQ(V_UNKNOWN(dest.get()), nullptr);
    }
    // Unlike a change between interface types, turning a null object into a text or boolean fails:
    // there is no object whose value could be asked for.
    Var nullObject = vDispatch(nullptr);
    Var dest;
    for (VARTYPE vt : {VT_BSTR, VT_BOOL}) {
        const HRESULT hr = VariantChangeType(dest.get(), nullObject.get(), 0, vt);
        EXPECT_TRUE(FAILED(hr)) << vt;
        if (!skippedOnSystem(differs::nullObjectToValue)) {
            EXPECT_EQ(hr, DISP_E_TYPEMISMATCH) << vt;
        }
        // dest has not received a value in either round, so it is still the empty variant it
        // started as.
        EXPECT_EQ(V_VT(dest.get()), VT_EMPTY);
    }
}

// ---------------------------------------------------------------------------------
// Arrays

TEST(ChangeType, ArraysOnlyCopyToTheirOwnType)
{
    // The array has one VT_VARIANT element. Putting the text in stores a copy, so element and the
    // array each own a string, and the array belongs to source once V_ARRAY is set.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    ASSERT_NE(psa, nullptr);
    LONG i = 0;
    Var element = vStr(OLESTR("kept"));
    ASSERT_EQ(SafeArrayPutElement(psa, &i, element.get()), S_OK);
    Var source;
    V_VT(source.get()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(source.get()) = psa;

    Var dest;
    ASSERT_EQ(VariantChangeType(dest.get(), source.get(), 0, VT_ARRAY | VT_VARIANT), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_ARRAY | VT_VARIANT);
    // A different pointer means an array of its own. If both variants held the same one, it would
    // be destroyed twice.
    ASSERT_NE(V_ARRAY(dest.get()), psa);
    Var out;
    ASSERT_EQ(SafeArrayGetElement(V_ARRAY(dest.get()), &i, out.get()), S_OK);
    EXPECT_EQ(textOf(V_BSTR(out.get())), OLESTR("kept"));

    // Neither VT_EMPTY nor an array with another element type is accepted: elements are not
    // converted one by one.
    const VARTYPE others[] = {VT_BSTR, VT_I4, VT_BOOL, VT_EMPTY, VT_UNKNOWN, VT_ARRAY | VT_BSTR};
    for (VARTYPE vt : others) {
        Var target = vI4(3);
        EXPECT_EQ(VariantChangeType(target.get(), source.get(), 0, vt), DISP_E_TYPEMISMATCH) << vt;
        EXPECT_EQ(V_I4(target.get()), 3);
    }
    // The other direction fails as well: a single value is not wrapped into an array, and an empty
    // variant does not become an empty one.
    Var scalar = vI4(1);
    EXPECT_EQ(VariantChangeType(dest.get(), scalar.get(), 0, VT_ARRAY | VT_VARIANT), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(dest.get(), vEmpty().get(), 0, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    // Still the copy made at the start of the test, since both failed calls must leave dest alone.
    EXPECT_EQ(V_VT(dest.get()), VT_ARRAY | VT_VARIANT);
}

} // namespace
