/*
 * Tests the free text helpers the tag file parser builds on: trimming, reading lines from streams
 * and strings, tokenizing, parsing quoted and unquoted arguments, suffix checks, number conversion
 * and escape decoding. Each test feeds small inputs and checks the result and, where a helper
 * advances a position passed by reference, where that position ends up.
 */
#include "tagfile/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "launcher_exception.h"

namespace {
// A stream over fixed bytes, closed by RAII.
struct MemStream {
    FILE* f;
    // tmpfile gives a real FILE* so the stream helper reads through stdio; rewind puts the read
    // position back to the first byte after writing.
    explicit MemStream(const std::string& bytes) : f(tmpfile()) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        rewind(f);
    }
    ~MemStream() { fclose(f); }
};
} // namespace

TEST(TextHelpers, TrimRemovesTheSetFromBothEnds) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b \r\n", "a b"}, // inner blank kept
        {"   ", ""},           // only whitespace
        {"", ""},              // empty stays empty
        {"x", "x"},            // nothing to do
        {"\tx\t", "x"},        // tabs
    };
    for (auto& c : cases) {
        SString s(c.in);
        trim(s, whitespaceChars);
        EXPECT_EQ(s, c.out) << "input [" << c.in << "]";
    }
    SString custom("--a--");
    trim(custom, "-");
    EXPECT_EQ(custom, "a");
}

// The carriage return is dropped in the middle of the second line too, and the spaces at its ends
// are gone, giving "bc"; a last line without a line feed is still returned, and at the end of the
// stream the line stays empty.
TEST(TextHelpers, ReadLineFromStreamDropsCarriageReturns) {
    MemStream m("a\r\n b\rc \nlast");
    SString line;
    readLineFromStream(m.f, line);
    EXPECT_EQ(line, "a");
    // Cleared before each read, so every check sees only what one call produced.
    line.erase();
    readLineFromStream(m.f, line);
    EXPECT_EQ(line, "bc");
    line.erase();
    readLineFromStream(m.f, line);
    EXPECT_EQ(line, "last");
    line.erase();
    readLineFromStream(m.f, line);
    EXPECT_EQ(line, "");
}

// pos moves past the line feed: "one\r\n" leaves it at 5, and "two", ending the 8-character text,
// leaves it at 9; at that position the call leaves the line untouched.
TEST(TextHelpers, ReadLineFromStringAdvancesPastTheLineFeed) {
    SString text("one\r\ntwo");
    unsigned pos = 0;
    SString line;
    readLineFromString(text, pos, line);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(pos, 5u);
    line.erase();
    readLineFromString(text, pos, line);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(pos, 9u);
    line = "kept";
    readLineFromString(text, pos, line);
    EXPECT_EQ(line, "kept");
}

// Tokens are split by isspace and noToken turns true once no token is left.
TEST(TextHelpers, GetTokenFromStringSplitsOnIsspace) {
    SString text("  GOTO  :end");
    unsigned pos = 0;
    bool noToken = true;
    EXPECT_EQ(getTokenFromString(text, pos, noToken), "GOTO");
    EXPECT_FALSE(noToken);
    EXPECT_EQ(getTokenFromString(text, pos, noToken), ":end");
    EXPECT_FALSE(noToken);
    EXPECT_EQ(getTokenFromString(text, pos, noToken), "");
    EXPECT_TRUE(noToken);
    // Vertical tab and form feed separate tokens here, unlike whitespaceChars.
    SString vt("a\vb\fc");
    pos = 0;
    EXPECT_EQ(getTokenFromString(vt, pos, noToken), "a");
    EXPECT_EQ(getTokenFromString(vt, pos, noToken), "b");
    EXPECT_EQ(getTokenFromString(vt, pos, noToken), "c");
    // Quotes mean nothing to the tokenizer.
    SString quoted("\"a b\"");
    pos = 0;
    EXPECT_EQ(getTokenFromString(quoted, pos, noToken), "\"a");
}

// Parsing starts just after an opening quote that is not part of the text; pos ends just past the
// closing quote, at 4 for "abc\" rest", or at npos when that quote ends the text.
TEST(TextHelpers, ParseStringArgumentQuoted) {
    struct {
        const char* text;
        unsigned start;
        const char* value;
        unsigned posAfter;
    } cases[] = {
        {"a\"\"b\"", 0, "a\"b", SString::npos}, // doubled quote, closing quote at the end
        {"abc\" rest", 0, "abc", 4},            // text after the closing quote stays
        {"\"", 0, "", SString::npos},            // empty string
        {"x\"\"\"", 0, "x\"", SString::npos},    // doubled quote then closing quote
    };
    for (auto& c : cases) {
        unsigned pos = c.start;
        EXPECT_EQ(parseStringArgument(c.text, pos, true), c.value) << c.text;
        EXPECT_EQ(pos, c.posAfter) << c.text;
    }
}

// The reported position is where scanning stood: 0 with no quote at all, 4 just past the doubled
// quote at indices 2 and 3, and -1 when the doubled quote ends the text.
TEST(TextHelpers, ParseStringArgumentReportsUnterminatedStrings) {
    struct {
        const char* text;
        unsigned start;
        const char* message;
    } cases[] = {
        {"abc", 0, "Expected double quote to end argument near 0"},    // no quote at all
        {"ab\"\"cd", 1, "Expected double quote to end argument near 4"}, // escaped quote, then nothing
        {"ab\"\"", 0, "Expected double quote to end argument near -1"},  // escaped quote ends the text
    };
    for (auto& c : cases) {
        unsigned pos = c.start;
        try {
            parseStringArgument(c.text, pos, true);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.m_message, c.message);
        }
    }
}

// Unquoted, parsing stops at the first blank and leaves pos on it, at 3; running to the end sets
// npos.
TEST(TextHelpers, ParseStringArgumentUnquoted) {
    unsigned pos = 0;
    EXPECT_EQ(parseStringArgument("abc def", pos, false), "abc");
    EXPECT_EQ(pos, 3u);
    pos = 0;
    EXPECT_EQ(parseStringArgument("abc", pos, false), "abc");
    EXPECT_EQ(pos, SString::npos);
}

// stringEndsWith returns the index where the suffix begins, so an empty suffix gives the length;
// appendPathSeparator leaves an empty path empty and never doubles a separator.
TEST(TextHelpers, StringEndsWithAndPathSeparator) {
    EXPECT_EQ(stringEndsWith("a/b/", "/"), 3u);
    EXPECT_EQ(stringEndsWith("a/b", "/"), SString::npos);
    EXPECT_EQ(stringEndsWith("abc", ""), 3u);
    EXPECT_EQ(stringEndsWith("c", "abc"), SString::npos);
    SString empty, opt("/opt"), optSlash("/opt/");
    appendPathSeparator(empty);
    appendPathSeparator(opt);
    appendPathSeparator(optSlash);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(opt, "/opt/");
    EXPECT_EQ(optSlash, "/opt/");
}

// A failed conversion leaves the target unchanged (7 stays 7); leading blanks, a sign and trailing
// junk are accepted, and "0x10" reads only the 0.
TEST(TextHelpers, NumberConversionsFollowScanfRules) {
    long l = 7;
    EXPECT_TRUE(convertToLong(" -42x", l));
    EXPECT_EQ(l, -42);
    l = 7;
    EXPECT_FALSE(convertToLong("x1", l));
    EXPECT_EQ(l, 7);
    EXPECT_TRUE(convertToLong("+12abc", l));
    EXPECT_EQ(l, 12);
    EXPECT_FALSE(convertToLong("", l));
    short s = 5;
    EXPECT_TRUE(convertToShort("0x10", s));
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(convertToShort("-1", s));
    EXPECT_EQ(s, -1);
    EXPECT_EQ(convertToString(-2147483648L), "-2147483648");
    EXPECT_EQ(convertToString(0), "0");
}

TEST(TextHelpers, ConvertToUnicodeDecodesEscapes) {
    auto w = convertToUnicode("\\u00e9");
    EXPECT_EQ(w[0], 0xE9);
    EXPECT_EQ(w[1], 0);
    auto shortEscape = convertToUnicode("\\u00");
    EXPECT_EQ(std::wstring(shortEscape.get()), L"\\u00");
    auto partial = convertToUnicode("\\u12zzX");
    EXPECT_EQ(partial[0], 0x12);
    EXPECT_EQ(partial[1], L'X');
    auto notHex = convertToUnicode("\\uzzzzY");
    EXPECT_EQ(notHex[0], L'\\');
    EXPECT_EQ(notHex[1], L'u');
    auto high = convertToUnicode("\xe9");
    // A byte above 0x7F is widened through signed char, so 0xe9 becomes a negative wchar_t.
    EXPECT_EQ(high[0], static_cast<wchar_t>(static_cast<signed char>(0xe9)));
}

// Vertical tab and form feed are not whitespace here, though getTokenFromString splits on them.
TEST(TextHelpers, IsWhitespaceKnowsOnlyFourCharacters) {
    EXPECT_TRUE(isWhitespace(' '));
    EXPECT_TRUE(isWhitespace('\t'));
    EXPECT_TRUE(isWhitespace('\n'));
    EXPECT_TRUE(isWhitespace('\r'));
    EXPECT_FALSE(isWhitespace('\v'));
    EXPECT_FALSE(isWhitespace('\f'));
}
