/*
 * Checks the BSTR functions against the layout that callers rely on: a 32-bit byte count just
 * before the first character and a terminator after the last. The tests allocate a string, look at
 * it through the length functions, raw indexing or prefixOf, and free it by hand, because no
 * wrapper owns it here.
 */
#include "testutil.h"

#include <cstring>

namespace {

// Needs a non-null string, since it steps back four bytes from the characters; memcpy reads the
// count without treating OLECHAR storage as an integer.
uint32_t prefixOf(BSTR b)
{
    uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const char*>(b) - sizeof prefix, sizeof prefix);
    return prefix;
}

TEST(Bstr, AllocStringKeepsByteLengthPrefixAndTerminator)
{
    BSTR b = SysAllocString(OLESTR("hello"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_EQ(SysStringByteLen(b), 10u);
    EXPECT_EQ(prefixOf(b), 10u);
    EXPECT_EQ(textOf(b), OLESTR("hello"));
    EXPECT_EQ(b[5], OLESTR('\0'));
    SysFreeString(b);
}

TEST(Bstr, EmptyAndNullStrings)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    BSTR empty = SysAllocString(OLESTR(""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(prefixOf(empty), 0u);
    EXPECT_EQ(empty[0], OLESTR('\0'));
    SysFreeString(empty);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, AllocStringLenKeepsEmbeddedNul)
{
    const OLECHAR src[] = {OLESTR('a'), OLESTR('\0'), OLESTR('b')};
    BSTR b = SysAllocStringLen(src, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[0], OLESTR('a'));
    EXPECT_EQ(b[1], OLESTR('\0'));
    EXPECT_EQ(b[2], OLESTR('b'));
    EXPECT_EQ(b[3], OLESTR('\0'));
    SysFreeString(b);
}

TEST(Bstr, AllocStringLenCopiesOnlyTheGivenLength)
{
    BSTR b = SysAllocStringLen(OLESTR("abcdef"), 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(textOf(b), OLESTR("ab"));
    EXPECT_EQ(b[2], OLESTR('\0'));
    SysFreeString(b);
}

TEST(Bstr, AllocStringLenWithoutSourceIsZeroed)
{
    BSTR b = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 4u);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(b[i], OLESTR('\0')) << i;
    SysFreeString(b);
}

TEST(Bstr, ImpossibleLengthFailsCleanly)
{
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, ByteLengthStringsCanBeOdd)
{
    // Three bytes hold one whole two-byte character, so the character length rounds down to 1. The
    // terminator is two bytes wide even after an odd length, hence both bytes[3] and bytes[4].
    BSTR b = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringByteLen(b), 3u);
    EXPECT_EQ(SysStringLen(b), 1u);
    const char* bytes = reinterpret_cast<const char*>(b);
    EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
    EXPECT_EQ(bytes[3], '\0');
    EXPECT_EQ(bytes[4], '\0');
    SysFreeString(b);
}

TEST(Bstr, ReAllocFromItsOwnCharacters)
{
    BSTR b = SysAllocString(OLESTR("hello world"));
    // The source points into the string being replaced, so the characters must be copied before
    // the old block is freed.
    ASSERT_EQ(SysReAllocString(&b, b + 6), 1);
    EXPECT_EQ(textOf(b), OLESTR("world"));
    ASSERT_EQ(SysReAllocStringLen(&b, b, 3), 1);
    EXPECT_EQ(textOf(b), OLESTR("wor"));
    // A null source succeeds and leaves b null, so nothing remains to free.
    ASSERT_EQ(SysReAllocString(&b, nullptr), 1);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(SysReAllocString(nullptr, OLESTR("x")), 0);
}

} // namespace
