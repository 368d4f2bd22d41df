/*
 * Checks how SAFEARRAY functions create, index, copy, lock and destroy arrays of variants,
 * strings, interface pointers and plain numbers. The tests share no state: each builds its own
 * arrays and compares results, pointers, lock counts or reference counts with what the ownership
 * rules demand. An array is destroyed either by a guard when its scope ends or by the test itself
 * where the destruction is what is being checked. Each lock has to be undone first, because a
 * locked array refuses to be destroyed. Checks where the system is known to answer differently are
 * left out there through skippedOnSystem.
 */
#include "testutil.h"

#include <cstring>

namespace {

// Destroys the array at the end of a test unless the test did.
struct ArrayGuard {
    SAFEARRAY* psa;
    explicit ArrayGuard(SAFEARRAY* p) : psa(p) {}
    ~ArrayGuard()
    {
        // Null when the creation failed, which leaves nothing to destroy. The check is an EXPECT
        // because gtest's ASSERT macros cannot be used in a destructor. It also catches a lock
        // that a test forgot to undo, since the destruction would then fail.
        if (psa) {
            EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
        }
    }
};

TEST(SafeArray, VectorOfVariantsDescribesItself)
{
    ArrayGuard a(SafeArrayCreateVector(VT_VARIANT, 0, 3));
    ASSERT_NE(a.psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a.psa), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a.psa), sizeof(VARIANT));
    EXPECT_TRUE(a.psa->fFeatures & FADF_VARIANT);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(a.psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_VARIANT);
    // Neither bound should come out as -1, so a call that reports success without writing its
    // result is noticed.
    LONG lb = -1, ub = -1;
    ASSERT_EQ(SafeArrayGetLBound(a.psa, 1, &lb), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(a.psa, 1, &ub), S_OK);
    EXPECT_EQ(lb, 0);
    EXPECT_EQ(ub, 2);
    // Dimensions count from 1, so for a one-dimensional array both 0 and 2 are outside.
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 0, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 2, &ub), DISP_E_BADINDEX);

    // New elements are empty.
    for (LONG i = 0; i < 3; ++i) {
        Var out;
        ASSERT_EQ(SafeArrayGetElement(a.psa, &i, out.get()), S_OK);
        EXPECT_EQ(V_VT(out.get()), VT_EMPTY);
    }
}

TEST(SafeArray, PutAndGetCopyVariantElements)
{
    ArrayGuard a(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    ASSERT_NE(a.psa, nullptr);
    LONG i = 1;
    {
        // The inner scope frees this string before the next put, so the array cannot be relying on
        // it.
        Var s = vStr(OLESTR("first"));
        ASSERT_EQ(SafeArrayPutElement(a.psa, &i, s.get()), S_OK);
    } // the array keeps its own copy
    Var replacement = vStr(OLESTR("second"));
    ASSERT_EQ(SafeArrayPutElement(a.psa, &i, replacement.get()), S_OK); // frees "first"

    Var out;
    ASSERT_EQ(SafeArrayGetElement(a.psa, &i, out.get()), S_OK);
    EXPECT_EQ(V_VT(out.get()), VT_BSTR);
    EXPECT_EQ(textOf(V_BSTR(out.get())), OLESTR("second"));
    // The result, the replacement and the array's cell must be three separate strings, because
    // each owner frees its own; a shared pointer would be freed twice.
    EXPECT_NE(V_BSTR(out.get()), V_BSTR(replacement.get()));
    EXPECT_NE(V_BSTR(out.get()), V_BSTR(&static_cast<VARIANT*>(a.psa->pvData)[1]));
}

TEST(SafeArray, BadIndicesAreRejected)
{
    ArrayGuard a(SafeArrayCreateVector(VT_VARIANT, 5, 3)); // indices 5..7
    ASSERT_NE(a.psa, nullptr);
    LONG ub = 0;
    ASSERT_EQ(SafeArrayGetUBound(a.psa, 1, &ub), S_OK);
    // Lower bound plus count minus one: 5 + 3 - 1 = 7.
    EXPECT_EQ(ub, 7);
    Var value = vI4(1);
    // Both edges and their outer neighbours. Index 0 would pass if the lower bound of 5 were
    // ignored and indices were taken as plain offsets.
    struct {
        LONG index;
        HRESULT expected;
    } cases[] = {{4, DISP_E_BADINDEX}, {5, S_OK}, {7, S_OK}, {8, DISP_E_BADINDEX}, {-1, DISP_E_BADINDEX},
                 {0, DISP_E_BADINDEX}};
    // Put, get and pointer lookup have to agree on every index.
    for (auto c : cases) {
        EXPECT_EQ(SafeArrayPutElement(a.psa, &c.index, value.get()), c.expected) << c.index;
        Var out;
        EXPECT_EQ(SafeArrayGetElement(a.psa, &c.index, out.get()), c.expected) << c.index;
        void* cell = nullptr;
        EXPECT_EQ(SafeArrayPtrOfIndex(a.psa, &c.index, &cell), c.expected) << c.index;
    }
    // Neither the successful nor the rejected calls above may leave a lock behind.
    EXPECT_EQ(a.psa->cLocks, 0u);
}

TEST(SafeArray, TwoDimensionsKeepBoundsAndColumnOrder)
{
    // Each bound is the element count followed by the lower bound, so {4, 10} means four elements
    // starting at 10.
    SAFEARRAYBOUND bounds[2] = {{3, 1}, {4, 10}}; // dimension 1: 1..3, dimension 2: 10..13
    ArrayGuard a(SafeArrayCreate(VT_I4, 2, bounds));
    ASSERT_NE(a.psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a.psa), 2u);
    LONG lb = 0, ub = 0;
    ASSERT_EQ(SafeArrayGetLBound(a.psa, 1, &lb), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(a.psa, 1, &ub), S_OK);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    ASSERT_EQ(SafeArrayGetLBound(a.psa, 2, &lb), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(a.psa, 2, &ub), S_OK);
    EXPECT_EQ(lb, 10);
    EXPECT_EQ(ub, 13);
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 3, &lb), DISP_E_BADINDEX);

    for (LONG i = 1; i <= 3; ++i) {
        for (LONG j = 10; j <= 13; ++j) {
            LONG idx[2] = {i, j};
            // Gives every cell its own value, so a swapped or misplaced index shows: i = 2, j = 11
            // stores 211.
            LONG value = i * 100 + j;
            ASSERT_EQ(SafeArrayPutElement(a.psa, idx, &value), S_OK);
        }
    }
    LONG* data = nullptr;
    // This locks the array until SafeArrayUnaccessData below; elements can still be read by index
    // meanwhile.
    ASSERT_EQ(SafeArrayAccessData(a.psa, reinterpret_cast<void**>(&data)), S_OK);
    // Compares each element read by index with the same cell in raw memory. For i = 2, j = 11 the
    // offset is (2 - 1) + (11 - 10) * 3 = 4, so data[4] must be 211.
    for (LONG i = 1; i <= 3; ++i) {
        for (LONG j = 10; j <= 13; ++j) {
            LONG idx[2] = {i, j};
            LONG value = 0;
            ASSERT_EQ(SafeArrayGetElement(a.psa, idx, &value), S_OK);
            EXPECT_EQ(value, i * 100 + j);
            // The first dimension varies fastest.
            EXPECT_EQ(data[(i - 1) + (j - 10) * 3], i * 100 + j);
        }
    }
    ASSERT_EQ(SafeArrayUnaccessData(a.psa), S_OK);
    // Only the second index is wrong, 14 being past 13, so each dimension has to be checked
    // against its own bounds.
    LONG outOfRange[2] = {2, 14};
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(a.psa, outOfRange, &value), DISP_E_BADINDEX);
}

TEST(SafeArray, ScalarElementTypes)
{
    // The sample is a double so that one field can serve every type. Several samples need the
    // exact type: 200 does not fit a signed byte, 4e9 does not fit a signed 32-bit integer, and
    // -5e12 needs 64 bits. For VT_BOOL, -1 is VARIANT_TRUE.
    struct Case {
        VARTYPE vt;
        UINT size;
        double sample;
    } cases[] = {{VT_I4, 4, -123456}, {VT_R8, 8, 2.75}, {VT_BOOL, 2, -1}, {VT_UI1, 1, 200}, {VT_I2, 2, -300},
                 {VT_R4, 4, 0.5},    {VT_I8, 8, -5e12}, {VT_UI4, 4, 4e9}, {VT_ERROR, 4, -5}};
    for (const Case& c : cases) {
        ArrayGuard a(SafeArrayCreateVector(c.vt, 0, 4));
        ASSERT_NE(a.psa, nullptr) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(a.psa), c.size) << c.vt;
        VARTYPE vt = VT_EMPTY;
        ASSERT_EQ(SafeArrayGetVartype(a.psa, &vt), S_OK);
        EXPECT_EQ(vt, c.vt);

        // Store the sample through a variant of the element type, read it back raw.
        Var sample = vR8(c.sample);
        Var typed;
        // VT_ERROR is converted as VT_I4: both hold a signed 32-bit value, so the bytes to store
        // are the same.
        ASSERT_EQ(VariantChangeType(typed.get(), sample.get(), 0, c.vt == VT_ERROR ? VARTYPE(VT_I4) : c.vt), S_OK) << c.vt;
        LONG i = 3;
        // The variant's value members share one address in a union, so the address of llVal serves
        // for every element type; the array takes only as many bytes as its element size.
        ASSERT_EQ(SafeArrayPutElement(a.psa, &i, &typed.get()->llVal), S_OK);
        // Both raw and expected start at zero and receive only the element's bytes, so comparing
        // all 64 bits also reveals nonzero bytes written beyond the element. For VT_UI1, one byte
        // holds 200 and the other seven stay zero.
        ULONGLONG raw = 0;
        ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &raw), S_OK);
        ULONGLONG expected = 0;
        std::memcpy(&expected, &typed.get()->llVal, c.size);
        EXPECT_EQ(raw, expected) << c.vt;
    }
}

TEST(SafeArray, StringElementsAreCopiedInAndOut)
{
    ArrayGuard a(SafeArrayCreateVector(VT_BSTR, 0, 2));
    ASSERT_NE(a.psa, nullptr);
    EXPECT_TRUE(a.psa->fFeatures & FADF_BSTR);
    LONG i = 0;
    BSTR in = SysAllocString(OLESTR("text"));
    ASSERT_EQ(SafeArrayPutElement(a.psa, &i, in), S_OK); // the BSTR itself, not its address
    SysFreeString(in);

    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &out), S_OK);
    EXPECT_EQ(textOf(out), OLESTR("text"));
    EXPECT_NE(out, static_cast<BSTR*>(a.psa->pvData)[0]);
    SysFreeString(out);

    // A null string is a valid element.
    ASSERT_EQ(SafeArrayPutElement(a.psa, &i, nullptr), S_OK);
    out = SysAllocString(OLESTR("overwritten"));
    // Keeps the old string reachable: the read below overwrites out without freeing it, so the
    // test must free both.
    BSTR keep = out;
    ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &out), S_OK);
    EXPECT_NE(out, keep); // written, not freed
    // SysStringLen gives 0 for a null string as well, so this holds whether the copy is null or
    // empty.
    EXPECT_EQ(SysStringLen(out), 0u);
    if (!skippedOnSystem(differs::nullBstrCopy)) {
        EXPECT_EQ(out, nullptr);
    }
    SysFreeString(out);
    SysFreeString(keep);
}

TEST(SafeArray, InterfaceElementsHoldReferences)
{
    // Declared outside the inner scope so that the objects outlive the array, which releases its
    // reference when the guard destroys it. Each starts with a count of 1.
    FakeObject first, second;
    {
        ArrayGuard a(SafeArrayCreateVector(VT_UNKNOWN, 0, 1));
        ASSERT_NE(a.psa, nullptr);
        LONG i = 0;
        // As with strings, the interface pointer itself is passed, not its address. The parameter
        // is a void pointer, so the cast is what makes it an IUnknown pointer.
        ASSERT_EQ(SafeArrayPutElement(a.psa, &i, static_cast<IUnknown*>(&first)), S_OK);
        EXPECT_EQ(first.refs, 2u);
        ASSERT_EQ(SafeArrayPutElement(a.psa, &i, static_cast<IUnknown*>(&second)), S_OK);
        // Overwriting the element releases the old object, 2 to 1, and adds a reference to the new
        // one, 1 to 2.
        EXPECT_EQ(first.refs, 1u);
        EXPECT_EQ(second.refs, 2u);

        IUnknown* out = nullptr;
        ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &out), S_OK);
        EXPECT_EQ(out, &second);
        EXPECT_EQ(second.refs, 3u);
        // The read handed out a reference of its own, which the caller must give back: 3 to 2.
        out->Release();

        SAFEARRAY* copy = nullptr;
        ASSERT_EQ(SafeArrayCopy(a.psa, &copy), S_OK);
        // The copy holds its own reference, raising 2 to 3 until it is destroyed.
        EXPECT_EQ(second.refs, 3u);
        EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
        EXPECT_EQ(second.refs, 2u);
    }
    EXPECT_EQ(second.refs, 1u);
    // Failed queries count too, so zero shows that references were managed through AddRef and
    // Release alone.
    EXPECT_EQ(first.queries + second.queries, 0);
}

TEST(SafeArray, CopyIsDeepForStringsInsideVariants)
{
    // No guard here, because the test destroys the original midway, before reading the copy.
    SAFEARRAY* original = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    ASSERT_NE(original, nullptr);
    LONG i = 1;
    Var s = vStr(OLESTR("alpha"));
    ASSERT_EQ(SafeArrayPutElement(original, &i, s.get()), S_OK);
    i = 2;
    Var n = vR8(1.25);
    ASSERT_EQ(SafeArrayPutElement(original, &i, n.get()), S_OK);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(original, &copy), S_OK);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_NE(copy->pvData, original->pvData);
    // The lower bound is 1, so cell 0 in memory is index 1, the string.
    EXPECT_NE(V_BSTR(&static_cast<VARIANT*>(copy->pvData)[0]), V_BSTR(&static_cast<VARIANT*>(original->pvData)[0]));
    LONG lb = 0;
    ASSERT_EQ(SafeArrayGetLBound(copy, 1, &lb), S_OK);
    EXPECT_EQ(lb, 1);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(copy, &vt), S_OK);
    EXPECT_EQ(vt, VT_VARIANT);

    ASSERT_EQ(SafeArrayDestroy(original), S_OK);
    // The copy survives its original.
    i = 1;
    Var out;
    ASSERT_EQ(SafeArrayGetElement(copy, &i, out.get()), S_OK);
    EXPECT_EQ(textOf(V_BSTR(out.get())), OLESTR("alpha"));
    i = 2;
    ASSERT_EQ(SafeArrayGetElement(copy, &i, out.get()), S_OK);
    EXPECT_EQ(V_VT(out.get()), VT_R8);
    EXPECT_EQ(V_R8(out.get()), 1.25);
    ASSERT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, CopyOfBstrArrayIsDeep)
{
    SAFEARRAY* original = SafeArrayCreateVector(VT_BSTR, 0, 1);
    ASSERT_NE(original, nullptr);
    LONG i = 0;
    BSTR text = SysAllocString(OLESTR("beta"));
    ASSERT_EQ(SafeArrayPutElement(original, &i, text), S_OK);
    SysFreeString(text);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(original, &copy), S_OK);
    ASSERT_EQ(SafeArrayDestroy(original), S_OK);
    EXPECT_EQ(textOf(static_cast<BSTR*>(copy->pvData)[0]), OLESTR("beta"));
    ASSERT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, LockingGuardsDestruction)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    ASSERT_NE(psa, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    EXPECT_EQ(data, psa->pvData);
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    // SafeArrayAccessData and SafeArrayLock raise the same count, one each.
    EXPECT_EQ(psa->cLocks, 2u);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    // One lock of the two remains. The refused destruction leaves the array intact, so the test
    // can go on using it.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
    // With the count at zero a further unlock is refused. The count must stay at zero, or the
    // balanced lock and unlock below would not allow the final destruction.
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);

    // A copy of a locked array is itself unlocked.
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    EXPECT_EQ(copy->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, NullAndInvalidArguments)
{
    if (!skippedOnSystem(differs::destroyNull)) {
        EXPECT_EQ(SafeArrayDestroy(nullptr), E_INVALIDARG);
    }
    // A non-null start value, never dereferenced, proves that copying a null array writes null to
    // the result.
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
    EXPECT_EQ(SafeArrayCopy(nullptr, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
    EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
    LONG lb = 0;
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &lb), E_INVALIDARG);

    // A valid bound, so the zero dimension count is the only reason for the first creation to
    // fail.
    SAFEARRAYBOUND bound = {1, 0};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 0, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 1, nullptr), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_LPWSTR, 0, 1), nullptr);

    ArrayGuard a(SafeArrayCreateVector(VT_I4, 0, 1));
    LONG i = 0;
    if (!skippedOnSystem(differs::nullPointer)) {
        // A number is read through the pointer, so null is an error here, while for a string array
        // null is itself a valid element.
        EXPECT_EQ(SafeArrayPutElement(a.psa, &i, nullptr), E_INVALIDARG);
    }
    EXPECT_EQ(SafeArrayGetElement(a.psa, &i, nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetElement(a.psa, nullptr, &lb), E_INVALIDARG);
}

TEST(SafeArray, EmptyVector)
{
    ArrayGuard a(SafeArrayCreateVector(VT_VARIANT, 0, 0));
    ASSERT_NE(a.psa, nullptr);
    LONG ub = 0;
    ASSERT_EQ(SafeArrayGetUBound(a.psa, 1, &ub), S_OK);
    // 0 + 0 - 1 = -1: an empty dimension has its upper bound one below its lower bound, so even
    // index 0 is rejected.
    EXPECT_EQ(ub, -1);
    LONG i = 0;
    Var out;
    EXPECT_EQ(SafeArrayGetElement(a.psa, &i, out.get()), DISP_E_BADINDEX);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(a.psa, &copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, DescriptorAndDataCanBeManagedSeparately)
{
    SAFEARRAY* psa = nullptr;
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_BSTR, 1, &psa), S_OK);
    // The bounds must be set before SafeArrayAllocData, which computes the size of the memory from
    // them.
    psa->rgsabound[0].cElements = 2;
    psa->rgsabound[0].lLbound = 0;
    ASSERT_EQ(SafeArrayAllocData(psa), S_OK);
    LONG i = 1;
    BSTR text = SysAllocString(OLESTR("gamma"));
    ASSERT_EQ(SafeArrayPutElement(psa, &i, text), S_OK);
    SysFreeString(text);
    ASSERT_EQ(SafeArrayDestroyData(psa), S_OK); // frees the element strings too
    EXPECT_EQ(psa->pvData, nullptr);
    ASSERT_EQ(SafeArrayDestroyDescriptor(psa), S_OK);

    // Caller-owned static data is cleared but never freed.
    LONG storage[2] = {5, 6};
    ASSERT_EQ(SafeArrayAllocDescriptor(1, &psa), S_OK);
    // SafeArrayAllocDescriptor is given no element type, so the element size has to be set by hand
    // before any element is read. Index 1 then lies one LONG into storage, where 6 is.
    psa->cbElements = sizeof(LONG);
    psa->fFeatures = FADF_STATIC;
    psa->rgsabound[0].cElements = 2;
    psa->pvData = storage;
    LONG value = 0;
    i = 1;
    ASSERT_EQ(SafeArrayGetElement(psa, &i, &value), S_OK);
    EXPECT_EQ(value, 6);
    // Frees the descriptor only; storage is a local array and must not reach the allocator.
    ASSERT_EQ(SafeArrayDestroy(psa), S_OK);
}

} // namespace
