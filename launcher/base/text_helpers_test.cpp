#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/launcher_exception.h"

namespace {
// A stream over fixed bytes, closed by RAII.
struct MemStream {
    FILE* f;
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

TEST(TextHelpers, ReadLineFromStreamDropsCarriageReturns) {
    MemStream m("a\r\n b\rc \nlast");
    SString line;
    readLineFromStream(m.f, line);
    EXPECT_EQ(line, "a");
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

TEST(TextHelpers, ParseStringArgumentUnquoted) {
    unsigned pos = 0;
    EXPECT_EQ(parseStringArgument("abc def", pos, false), "abc");
    EXPECT_EQ(pos, 3u);
    pos = 0;
    EXPECT_EQ(parseStringArgument("abc", pos, false), "abc");
    EXPECT_EQ(pos, SString::npos);
}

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
    EXPECT_EQ(high[0], static_cast<wchar_t>(static_cast<signed char>(0xe9)));
}

TEST(TextHelpers, IsWhitespaceKnowsOnlyFourCharacters) {
    EXPECT_TRUE(isWhitespace(' '));
    EXPECT_TRUE(isWhitespace('\t'));
    EXPECT_TRUE(isWhitespace('\n'));
    EXPECT_TRUE(isWhitespace('\r'));
    EXPECT_FALSE(isWhitespace('\v'));
    EXPECT_FALSE(isWhitespace('\f'));
}

TEST(TextHelpers, EscapeControlCharsKeepsEveryNameOnItsLogLine) {
    struct Row {
        std::string in;
        std::string out;
    } rows[] = {
        {"/opt/jdk-17/bin/java", "/opt/jdk-17/bin/java"},                       // plain path: unchanged
        {"", ""},                                                               // empty stays empty
        {"a\nevil::0:0::/root:/bin/sh", "a\\nevil::0:0::/root:/bin/sh"},        // a forged line stays on this one
        {"x\r\ty", "x\\r\\ty"},                                                 // the other two short forms
        {"\x1b[2J", "\\x1B[2J"},                                                // escape, as hex
        {"a\x7f" "b", "a\\x7Fb"},                                               // DEL
        {std::string("a\0b", 3), "a\\x00b"},                                    // an embedded NUL byte
        {"\x01\x1f", "\\x01\\x1F"},                                             // both ends of the C0 range
        {"\x20~", " ~"},                                                        // blank and tilde are printable
        {"d\xc3\xa9j\xc3\xa0", "d\xc3\xa9j\xc3\xa0"},                           // UTF-8 bytes kept
        {"\x85\x9b", "\x85\x9b"},                                               // bytes above 127 kept
        {"c:\\dir", "c:\\dir"},                                                 // a backslash before "d" stands alone
        {"sh -c \"a\\\"b\\$c\"", "sh -c \"a\\\"b\\$c\""},                         // a shell command's escapes stay
        {"a\\nb", "a\\\\nb"},                                                   // backslash + "n" is not a line feed
        {"\\r\\t\\x41", "\\\\r\\\\t\\\\x41"},                                   // the same for "r", "t" and "x"
        {"a\\\\b", "a\\\\\\b"},                                                 // two backslashes: the first doubled
        {"a\\\n", "a\\\\\\n"},                                                  // backslash before an escaped byte
        {"end\\", "end\\"},                                                     // a trailing backslash stands alone
    };
    for (const Row& row : rows) {
        SString in(row.in.data(), static_cast<unsigned>(row.in.size()));
        EXPECT_EQ(escapeControlChars(in).str(), row.out) << "input [" << row.in << "]";
    }
}

namespace {
// Reads an escaped text back the way its header describes it.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '\\' || std::strchr("nrtx\\", next) == nullptr || next == '\0') {
            out += text[i];
        } else if (next == 'x' && i + 3 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
            i += 1;
        }
    }
    return out;
}
} // namespace

TEST(TextHelpers, EscapedTextHasNoControlBytesAndReadsBackExactly) {
    // Every pair of bytes after a backslash, and every pair on its own: the
    // escaped form is printable and names exactly one original.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            for (const std::string& original : {std::string{'\\', char(a), char(b)}, std::string{char(a), char(b)}}) {
                const SString text(original.data(), static_cast<unsigned>(original.size()));
                const std::string escaped = escapeControlChars(text).str();
                for (char c : escaped)
                    ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << a << " " << b;
                ASSERT_EQ(unescape(escaped), original) << a << " " << b << " [" << escaped << "]";
            }
        }
    }
}
