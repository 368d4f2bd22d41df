/*
 * Checks VariantInit, VariantClear, VariantCopy and VariantCopyInd by their return codes and by
 * who owns what afterwards. Ownership is seen indirectly: strings by their BSTR pointer and text,
 * arrays by their SAFEARRAY pointer and contents, interfaces by the count in a FakeObject, which
 * stands at 1 when no variant holds it. Plain VARIANTs serve where a test calls VariantClear
 * itself; a Var gives up what it holds at the end of its scope. Expectations the system's own
 * functions do not share sit behind skippedOnSystem with a reason from differs.
 */
#include "testutil.h"

namespace {

TEST(Variant, InitGivesEmpty)
{
    VARIANT v;
    // An owning type is set first, so the test fails if VariantInit leaves the tag alone. No
    // string pointer is stored: initializing only writes and must not try to free anything.
    v.vt = VT_BSTR;
    VariantInit(&v);
    EXPECT_EQ(V_VT(&v), VT_EMPTY);
}

TEST(Variant, ClearRejectsNullAndUnknownTypes)
{
    if (!skippedOnSystem(differs::nullPointer)) {
        EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    }

    // Plain types a VARIANT cannot hold, then flag combinations that are refused although one part
    // is valid: 0x8003 is VT_I4 (3) with the bit 0x8000 added. A row with a reason in
    // systemDiffers can be skipped on the system.
    const struct {
        VARTYPE vt;
        const char* systemDiffers;
    } bad[] = {
        {15, nullptr},
        {VT_VOID, nullptr},
        {VT_LPWSTR, nullptr},
        {VT_RECORD, differs::notCarried}, // the system would clear it through its (here bogus) record info
        {0x8003, nullptr},
        {VT_I4 | VT_VECTOR, nullptr},
        {VT_BYREF | VT_EMPTY, nullptr},
        {VT_ARRAY | VT_NULL, nullptr},
    };
    for (const auto& c : bad) {
        if (skippedOnSystem(c.systemDiffers))
            continue;
        const VARTYPE vt = c.vt;
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        // A marker value: a refused clear must leave both the tag and the payload as they were.
        v.lVal = 1234;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(v.vt, vt);
        EXPECT_EQ(v.lVal, 1234);
    }
}

TEST(Variant, ClearFreesStringAndLeavesEmpty)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(OLESTR("owned"));
    EXPECT_EQ(VariantClear(&v), S_OK); // the sanitizer build reports a leak otherwise
    EXPECT_EQ(V_VT(&v), VT_EMPTY);
}

TEST(Variant, ClearReleasesInterfacesButNotNullOnes)
{
    // The object lives on the stack, so its count must come back to 1 and never reach 0.
    FakeObject obj;
    {
        Var u = vUnknown(&obj);
        Var d = vDispatch(&obj);
        // One reference of the object's own and one for each of u and d.
        EXPECT_EQ(obj.refs, 3u);
        // A null interface is a valid value; clearing it at the end of the scope must skip the
        // Release call, which would go through a null pointer.
        Var none = vUnknown(nullptr);
        Var noneD = vDispatch(nullptr);
    }
    EXPECT_EQ(obj.refs, 1u);
    EXPECT_EQ(obj.queries, 0);
}

TEST(Variant, ClearLeavesReferencedValuesAlone)
{
    BSTR text = SysAllocString(OLESTR("kept"));
    FakeObject obj;
    IUnknown* unk = &obj;

    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_BSTR;
    // With VT_BYREF the variant only borrows the address of text. The string must survive the
    // clear, because SysFreeString at the end is what frees it.
    V_BSTRREF(&v) = &text;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(V_VT(&v), VT_EMPTY);
    EXPECT_EQ(textOf(text), OLESTR("kept"));

    V_VT(&v) = VT_BYREF | VT_UNKNOWN;
    V_UNKNOWNREF(&v) = &unk;
    EXPECT_EQ(VariantClear(&v), S_OK);
    // unk took no reference of its own, so a Release here would bring the count to 0.
    EXPECT_EQ(obj.refs, 1u);
    SysFreeString(text);
}

TEST(Variant, ClearDestroysArraysWithTheirElements)
{
    FakeObject obj;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    ASSERT_NE(psa, nullptr);
    LONG i = 0;
    Var s = vStr(OLESTR("element"));
    ASSERT_EQ(SafeArrayPutElement(psa, &i, s.get()), S_OK);
    i = 1;
    Var u = vUnknown(&obj);
    ASSERT_EQ(SafeArrayPutElement(psa, &i, u.get()), S_OK);
    // SafeArrayPutElement copies the variant, so the array's element holds a reference beside
    // those of obj and u: 1 + 1 + 1.
    EXPECT_EQ(obj.refs, 3u);

    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&v) = psa;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(V_VT(&v), VT_EMPTY);
    // Destroying the array released its element's reference; u still holds the second one.
    EXPECT_EQ(obj.refs, 2u);

    // An array variant may hold no array at all.
    V_VT(&v) = VT_ARRAY | VT_VARIANT;
    // The clear above left VT_EMPTY, so the fields can be set again without leaking anything.
    V_ARRAY(&v) = nullptr;
    EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, ClearKeepsALockedArray)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 1);
    ASSERT_NE(psa, nullptr);
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_ARRAY | VT_I4;
    V_ARRAY(&v) = psa;
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    // On the system the variant is not relied on after the failed clear: the array is unlocked and
    // destroyed through psa instead.
    if (skippedOnSystem(differs::lockedClear)) {
        ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
        EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
        return;
    }
    EXPECT_EQ(V_VT(&v), VT_ARRAY | VT_I4);
    EXPECT_EQ(V_ARRAY(&v), psa);
    ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    // The refusal lasts only as long as the lock. This clear destroys the array, so psa must not
    // be destroyed again.
    EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, CopyMakesANewStringAndClearsTheTarget)
{
    // A zero in the middle tells a copy by length from one that stops at the terminator: the
    // latter would give "x" instead of three characters.
    const OLECHAR raw[] = {OLESTR('x'), OLESTR('\0'), OLESTR('y')};
    Var src;
    V_VT(src.get()) = VT_BSTR;
    V_BSTR(src.get()) = SysAllocStringLen(raw, 3);
    Var dest = vStr(OLESTR("old contents"));

    ASSERT_EQ(VariantCopy(dest.get(), src.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_BSTR);
    // Both variants free their string at the end, so a shared pointer would be freed twice.
    EXPECT_NE(V_BSTR(dest.get()), V_BSTR(src.get()));
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OleString(raw, 3));
}

TEST(Variant, CopyOfNullStringStaysNull)
{
    Var src = vNullStr();
    Var dest;
    ASSERT_EQ(VariantCopy(dest.get(), src.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_BSTR);
    // SysStringLen gives 0 for a null BSTR as well as for an empty one, so this holds whichever of
    // the two the copy yields.
    EXPECT_EQ(SysStringLen(V_BSTR(dest.get())), 0u);
    if (!skippedOnSystem(differs::nullBstrCopy)) {
        EXPECT_EQ(V_BSTR(dest.get()), nullptr);
    }
}

TEST(Variant, CopyBalancesInterfaceReferences)
{
    FakeObject obj;
    {
        Var a = vUnknown(&obj);
        Var b;
        ASSERT_EQ(VariantCopy(b.get(), a.get()), S_OK);
        EXPECT_EQ(V_UNKNOWN(b.get()), &obj);
        EXPECT_EQ(obj.refs, 3u);
        // Overwriting a copy releases what it held.
        ASSERT_EQ(VariantCopy(b.get(), a.get()), S_OK);
        // The old reference of b is released and a new one taken, so the count stays at obj + a +
        // b = 3.
        EXPECT_EQ(obj.refs, 3u);
        Var n = vDispatch(nullptr);
        ASSERT_EQ(VariantCopy(b.get(), n.get()), S_OK);
        EXPECT_EQ(V_VT(b.get()), VT_DISPATCH);
        EXPECT_EQ(V_DISPATCH(b.get()), nullptr);
        // Copying a null interface over b drops its reference and adds none, which leaves obj and
        // a.
        EXPECT_EQ(obj.refs, 2u);
    }
    EXPECT_EQ(obj.refs, 1u);
    EXPECT_EQ(obj.queries, 0);
}

TEST(Variant, CopyOfArrayIsDeep)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
    ASSERT_NE(psa, nullptr);
    LONG i = 0;
    BSTR text = SysAllocString(OLESTR("deep"));
    ASSERT_EQ(SafeArrayPutElement(psa, &i, text), S_OK);
    // The array holds its own copy of the string, so this one is freed here.
    SysFreeString(text);

    Var src;
    V_VT(src.get()) = VT_ARRAY | VT_BSTR;
    V_ARRAY(src.get()) = psa;
    Var dest;
    ASSERT_EQ(VariantCopy(dest.get(), src.get()), S_OK);
    ASSERT_NE(V_ARRAY(dest.get()), psa);
    // A new array alone is not enough: if its elements were copied as plain pointers, both arrays
    // would free the same BSTR.
    EXPECT_NE(static_cast<BSTR*>(V_ARRAY(dest.get())->pvData)[0], static_cast<BSTR*>(psa->pvData)[0]);
    EXPECT_EQ(textOf(static_cast<BSTR*>(V_ARRAY(dest.get())->pvData)[0]), OLESTR("deep"));
}

TEST(Variant, CopyOfReferenceCopiesThePointer)
{
    LONG value = 7;
    Var src;
    V_VT(src.get()) = VT_BYREF | VT_I4;
    V_I4REF(src.get()) = &value;
    Var dest;
    ASSERT_EQ(VariantCopy(dest.get(), src.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_BYREF | VT_I4);
    EXPECT_EQ(V_I4REF(dest.get()), &value);
}

TEST(Variant, CopyOntoItselfChangesNothing)
{
    Var v = vStr(OLESTR("same"));
    // Clearing the target first would free the source too; an unchanged pointer shows that the
    // string was neither freed nor allocated again.
    BSTR before = V_BSTR(v.get());
    EXPECT_EQ(VariantCopy(v.get(), v.get()), S_OK);
    EXPECT_EQ(V_BSTR(v.get()), before);
    EXPECT_EQ(textOf(V_BSTR(v.get())), OLESTR("same"));
}

TEST(Variant, CopyOfBadTypeLeavesTargetAlone)
{
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x8003;
    Var dest = vStr(OLESTR("untouched"));
    BSTR before = V_BSTR(dest.get());
    EXPECT_EQ(VariantCopy(dest.get(), &bad), DISP_E_BADVARTYPE);
    // The source's type has to be checked before the target is cleared, or the old string would be
    // lost on failure.
    EXPECT_EQ(V_BSTR(dest.get()), before);
    if (!skippedOnSystem(differs::nullPointer)) {
        EXPECT_EQ(VariantCopy(nullptr, dest.get()), E_INVALIDARG);
        EXPECT_EQ(VariantCopy(dest.get(), nullptr), E_INVALIDARG);
    }
}

TEST(Variant, CopyFromInsideTheTargetsOwnArray)
{
    // The source lives in memory that clearing the target frees: copy before clearing.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    ASSERT_NE(psa, nullptr);
    LONG i = 0;
    Var s = vStr(OLESTR("inner"));
    ASSERT_EQ(SafeArrayPutElement(psa, &i, s.get()), S_OK);
    Var outer;
    V_VT(outer.get()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(outer.get()) = psa;

    // This points into the array's data block, which the copy frees. After the call inner dangles,
    // and only outer may be read.
    VARIANT* inner = static_cast<VARIANT*>(psa->pvData);
    ASSERT_EQ(VariantCopy(outer.get(), inner), S_OK);
    EXPECT_EQ(V_VT(outer.get()), VT_BSTR);
    EXPECT_EQ(textOf(V_BSTR(outer.get())), OLESTR("inner"));
}

TEST(Variant, CopyIndFollowsReferences)
{
    LONG number = 42;
    BSTR text = SysAllocString(OLESTR("referenced"));
    FakeObject obj;
    IUnknown* unk = &obj;
    Var pointee = vStr(OLESTR("in a variant"));

    Var dest = vStr(OLESTR("replaced"));
    // One variant is reused for each kind of reference. Overwriting its fields without a clear is
    // fine, since a reference owns nothing.
    Var ref;
    V_VT(ref.get()) = VT_BYREF | VT_I4;
    V_I4REF(ref.get()) = &number;
    ASSERT_EQ(VariantCopyInd(dest.get(), ref.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_I4);
    EXPECT_EQ(V_I4(dest.get()), 42);

    V_VT(ref.get()) = VT_BYREF | VT_BSTR;
    V_BSTRREF(ref.get()) = &text;
    ASSERT_EQ(VariantCopyInd(dest.get(), ref.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_BSTR);
    EXPECT_NE(V_BSTR(dest.get()), text);
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("referenced"));

    V_VT(ref.get()) = VT_BYREF | VT_UNKNOWN;
    V_UNKNOWNREF(ref.get()) = &unk;
    ASSERT_EQ(VariantCopyInd(dest.get(), ref.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_UNKNOWN);
    // The copy takes its own reference through unk; the next copy into dest must release it, back
    // to 1.
    EXPECT_EQ(obj.refs, 2u);

    V_VT(ref.get()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(ref.get()) = pointee.get();
    ASSERT_EQ(VariantCopyInd(dest.get(), ref.get()), S_OK);
    EXPECT_EQ(obj.refs, 1u);
    // The result has the type of the variant referred to, not VT_VARIANT, and its string is again
    // a new one.
    EXPECT_EQ(V_VT(dest.get()), VT_BSTR);
    EXPECT_NE(V_BSTR(dest.get()), V_BSTR(pointee.get()));
    EXPECT_EQ(textOf(V_BSTR(dest.get())), OLESTR("in a variant"));

    V_VT(ref.get()) = VT_EMPTY;
    SysFreeString(text);
}

TEST(Variant, CopyIndOfArrayReferenceCopiesTheArray)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 3);
    ASSERT_NE(psa, nullptr);
    // A nonzero value in the last of the three elements shows that the whole data block is copied.
    static_cast<LONG*>(psa->pvData)[2] = 9;
    Var ref;
    V_VT(ref.get()) = VT_BYREF | VT_ARRAY | VT_I4;
    V_ARRAYREF(ref.get()) = &psa;
    Var dest;
    ASSERT_EQ(VariantCopyInd(dest.get(), ref.get()), S_OK);
    EXPECT_EQ(V_VT(dest.get()), VT_ARRAY | VT_I4);
    ASSERT_NE(V_ARRAY(dest.get()), psa);
    EXPECT_EQ(static_cast<LONG*>(V_ARRAY(dest.get())->pvData)[2], 9);
    // dest owns the copy and ref only borrows the address of psa, so the original is destroyed
    // here.
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(Variant, CopyIndInPlaceAndWithNullReference)
{
    double number = 2.5;
    Var v;
    V_VT(v.get()) = VT_BYREF | VT_R8;
    V_R8REF(v.get()) = &number;
    // Source and target share one union: the address of number must be read before 2.5 is written
    // over it.
    ASSERT_EQ(VariantCopyInd(v.get(), v.get()), S_OK);
    EXPECT_EQ(V_VT(v.get()), VT_R8);
    EXPECT_EQ(V_R8(v.get()), 2.5);

    if (skippedOnSystem(differs::nullPointer))
        return;
    Var nullRef;
    V_VT(nullRef.get()) = VT_BYREF | VT_BSTR;
    V_BSTRREF(nullRef.get()) = nullptr;
    // Only failure is required, not a certain code, and the target must keep its earlier value.
    EXPECT_TRUE(FAILED(VariantCopyInd(v.get(), nullRef.get())));
    EXPECT_EQ(V_VT(v.get()), VT_R8);
}

} // namespace
