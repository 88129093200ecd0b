/*
 * Pins down the SString behaviour the launcher depends on: the 32-bit npos and max_size values, a
 * never-null c_str, independent copies, which calls throw RangeException or LengthException, npos
 * from failed searches, the scratch byte behind writable indexing past the end, unsigned byte-wise
 * comparison and embedded NUL bytes.
 */
#include "base/sstring.h"

#include <gtest/gtest.h>

TEST(SString, NposAndMaxSizeAreThe32BitValues) {
    EXPECT_EQ(SString::npos, 4294967295u);
    // max_size() is npos minus 2.
    EXPECT_EQ(SString::max_size(), 4294967293u);
}

TEST(SString, CStrIsNeverNull) {
    SString empty;
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    SString fromNull(static_cast<const char*>(nullptr));
    EXPECT_STREQ(fromNull.c_str(), "");
}

TEST(SString, CopiesHaveValueSemantics) {
    SString a("shared");
    SString b = a;
    b[0] = 'S';
    EXPECT_EQ(a, "shared");
    EXPECT_EQ(b, "Shared");
    // The reference is taken before c is copied, yet writing through it afterwards changes only a,
    // so the copy owns its own bytes.
    char& ref = a.at(1);
    SString c = a;
    ref = 'H';
    EXPECT_EQ(a, "sHared");
    EXPECT_EQ(c, "shared");
}

TEST(SString, SubstrEdges) {
    SString s("abc");
    EXPECT_EQ(s.substr(3), "");
    EXPECT_THROW(s.substr(4), RangeException);
    EXPECT_EQ(s.substr(1, 100), "bc");
}

TEST(SString, PositionsBeyondTheStringThrowRange) {
    SString s("abc");
    EXPECT_THROW(s.at(3), RangeException);
    EXPECT_THROW(s.insert(4, "x"), RangeException);
    EXPECT_THROW(s.erase(4), RangeException);
    EXPECT_THROW(s.replace(4, 1, "x"), RangeException);
    EXPECT_THROW(s.append(SString("xy"), 3, 1), RangeException);
    EXPECT_THROW(s.assign(SString("xy"), 3, 1), RangeException);
    EXPECT_THROW(s.compare(4, 1, "x"), RangeException);
    char buf[4];
    EXPECT_THROW(s.copy(buf, 1, 4), RangeException);
    // Positions at the end are allowed.
    EXPECT_NO_THROW(s.insert(3, "d"));
    EXPECT_EQ(s, "abcd");
}

TEST(SString, LengthBeyondMaxSizeThrowsLength) {
    SString s("abc");
    EXPECT_THROW(s.append(SString::max_size(), 'x'), LengthException);
    EXPECT_THROW(s.reserve(SString::max_size() + 1), LengthException);
    // npos is two more than max_size(), so this length is over the limit.
    EXPECT_THROW(s.resize(SString::npos), LengthException);
    EXPECT_THROW(SString(SString::npos, 'x'), LengthException);
}

TEST(SString, SearchesReturnNposInsteadOfThrowing) {
    SString s("a/b/c");
    EXPECT_EQ(s.find(""), 0u);
    EXPECT_EQ(s.find("", 2), 2u);
    EXPECT_EQ(s.find('/', 10), SString::npos);
    EXPECT_EQ(s.rfind('/'), 3u);
    EXPECT_EQ(s.find_first_of("/c"), 1u);
    EXPECT_EQ(s.find_last_not_of("c/"), 2u);
    EXPECT_EQ(s.find("x"), SString::npos);
    EXPECT_EQ(s.find_first_not_of("abc/"), SString::npos);
}

TEST(SString, WritableIndexPastTheEndNeverTouchesTheString) {
    SString s("ab");
    // Index 5 on a length-2 string returns the scratch byte, so this write leaves s untouched.
    s[5] = 'x';
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(s.length(), 2u);
    const SString& cs = s;
    EXPECT_EQ(cs[2], '\0');
}

TEST(SString, CompareIsByteWiseThenByLength) {
    EXPECT_LT(SString("ab").compare("abc"), 0);
    EXPECT_GT(SString("b").compare("abc"), 0);
    EXPECT_EQ(SString("abc").compare("abc"), 0);
    // Bytes above 0x7f compare as unsigned.
    EXPECT_GT(SString("\xe9").compare("a"), 0);
    EXPECT_EQ(SString("xabcx").compare(1, 3, "abc"), 0);
}

TEST(SString, HoldsEmbeddedNulBytes) {
    SString s("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.find('b'), 2u);
}
