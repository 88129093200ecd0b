#include "launchscript/command_words.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/run_process.h"

namespace {

SString bytes(const std::string& s) { return SString(s.data(), static_cast<unsigned>(s.size())); }

// What /bin/sh makes of `word`: the bytes of each argument it passes on,
// each followed by a NUL.
std::string shellArguments(const std::string& word) {
    ProcessResult r = runProcess({"/bin/sh", "-c", "printf '%s\\0' " + word});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Every byte but NUL, which no command line can carry.
std::string allBytes() {
    std::string s;
    for (int c = 1; c < 256; ++c)
        s += static_cast<char>(c);
    return s;
}

// --- Quoting ----------------------------------------------------------------

struct QuoteCase {
    const char* comment;
    const char* text;
    const char* doubleQuoted;
    const char* shellWord;
};

class CommandWordsQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(CommandWordsQuoteTest, QuotesOneWord) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(CommandWords::doubleQuoted(c.text).str(), c.doubleQuoted) << c.comment;
    EXPECT_EQ(CommandWords::shellWord(c.text).str(), c.shellWord) << c.comment;
    // Either way the shell reads back exactly one argument: the text.
    EXPECT_EQ(shellArguments(c.doubleQuoted), std::string(c.text) + '\0') << c.comment;
    EXPECT_EQ(shellArguments(c.shellWord), std::string(c.text) + '\0') << c.comment;
}

INSTANTIATE_TEST_SUITE_P(
    Quoting, CommandWordsQuoteTest,
    ::testing::Values(
        // Plain text is only enclosed, or left alone as a word.
        QuoteCase{"plain", "abc", "\"abc\"", "abc"},
        // The empty text stays one (empty) word.
        QuoteCase{"empty", "", "\"\"", "\"\""},
        // Double quote and backslash each get a backslash.
        QuoteCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        // So do the dollar sign and the backquote, which the shell would expand.
        QuoteCase{"dollar and backquote", "$(id) `id` $HOME", "\"\\$(id) \\`id\\` \\$HOME\"",
                  "\"\\$(id) \\`id\\` \\$HOME\""},
        // ! ' * ~ ; | & and newlines are literal inside double quotes: untouched.
        QuoteCase{"literal in double quotes", "!x 'y' * ~ ;|&<>\nz", "\"!x 'y' * ~ ;|&<>\nz\"",
                  "\"!x 'y' * ~ ;|&<>\nz\""},
        // A path of plain characters, macro delimiters of the launch script included.
        QuoteCase{"plain path", "/opt/j-1.8_0+b/a.jar:x,y=z@v%w", "\"/opt/j-1.8_0+b/a.jar:x,y=z@v%w\"",
                  "/opt/j-1.8_0+b/a.jar:x,y=z@v%w"},
        // A blank, a hash (a comment at a word's start) or a tilde make it quoted.
        QuoteCase{"blank", "/opt/my jdk", "\"/opt/my jdk\"", "\"/opt/my jdk\""},
        QuoteCase{"hash", "#x", "\"#x\"", "\"#x\""},
        QuoteCase{"tilde", "~root", "\"~root\"", "\"~root\""},
        // Bytes above 127 are quoted, and arrive unchanged.
        QuoteCase{"non-ASCII", "/tmp/d\xc3\xa9j\xc3\xa0", "\"/tmp/d\xc3\xa9j\xc3\xa0\"",
                  "\"/tmp/d\xc3\xa9j\xc3\xa0\""}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) { return "Case" + std::to_string(info.index); });

TEST(CommandWordsTest, EveryByteArrivesThroughTheShellAsItWas) {
    const std::string all = allBytes();
    EXPECT_EQ(shellArguments(CommandWords::shellWord(bytes(all)).str()), all + '\0');
    EXPECT_EQ(shellArguments(CommandWords::doubleQuoted(bytes(all)).str()), all + '\0');
}

// --- Tokens -----------------------------------------------------------------

TEST(CommandWordsTest, TokenHoldsNothingAMacroPassOrTheShellWouldRead) {
    const std::string token = CommandWords::token(bytes(allBytes()), CommandWords::SHELL_WORD).str();
    for (char c : token) {
        unsigned char u = static_cast<unsigned char>(c);
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || u < 0x20)
            << "byte " << static_cast<int>(u) << " in a token";
        EXPECT_NE(u, '\t');
        EXPECT_NE(u, '\n');
        EXPECT_NE(u, '\r');
        EXPECT_NE(u, 0);
    }
}

TEST(CommandWordsTest, TokensBecomeTheirWordsInTheCommand) {
    const SString value = "/tmp/a b/$(touch x)/#1%2@3";
    const SString word = CommandWords::token(value, CommandWords::SHELL_WORD);
    const SString quoted = CommandWords::token("JVMVerify", CommandWords::QUOTED_WORD);
    const SString asIs = CommandWords::token("/opt/my jdk", CommandWords::AS_IS);
    const SString text = "java -cp " + word + ":x.jar " + quoted + " \"" + asIs + "/bin\"";
    EXPECT_EQ(CommandWords::toCommand(text), "java -cp \"/tmp/a b/\\$(touch x)/#1%2@3\":x.jar \"JVMVerify\" "
                                             "\"/opt/my jdk/bin\"");
    EXPECT_EQ(CommandWords::toData(text), "java -cp /tmp/a b/$(touch x)/#1%2@3:x.jar JVMVerify \"/opt/my jdk/bin\"");
}

TEST(CommandWordsTest, WhatATokenBringsInIsNotScannedAgain) {
    // A value that looks like a token stays its bytes.
    const SString inner = CommandWords::token("$(id)", CommandWords::AS_IS);
    const SString outer = CommandWords::token(inner, CommandWords::QUOTED_WORD);
    // The inner token is data of the outer one: its value, quoted with the rest.
    EXPECT_EQ(CommandWords::toCommand(outer), "\"\\$(id)\"");
    const SString raw = CommandWords::token("a\x01" "b", CommandWords::AS_IS);
    EXPECT_EQ(CommandWords::toCommand(raw + "c"), "a\x01" "bc");
}

TEST(CommandWordsTest, TextThatOnlyLooksLikeATokenIsLeftAlone) {
    const SString real = CommandWords::token("v", CommandWords::AS_IS);
    struct Row {
        const char* comment;
        SString text;
    };
    const Row rows[] = {
        // The start byte alone, and at the very end.
        {"start byte", "a\x01" "b"},
        {"start byte at the end", "a\x01"},
        // A token with another key.
        {"foreign key", SString("\x01") + "0123456789abcdefa76\x02"},
        // A real token cut short, or with a byte that is not a hex digit.
        {"cut short", real.substr(0, real.length() - 1)},
        {"not hex", real.substr(0, real.length() - 3) + "zz\x02"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CommandWords::toCommand(row.text), row.text) << row.comment;
        EXPECT_EQ(CommandWords::toData(row.text), row.text) << row.comment;
    }
}

TEST(CommandWordsTest, EmptyValueIsAnEmptyWord) {
    EXPECT_EQ(CommandWords::toCommand(CommandWords::token("", CommandWords::SHELL_WORD)), "\"\"");
    EXPECT_EQ(CommandWords::toCommand(CommandWords::token("", CommandWords::AS_IS)), "");
    EXPECT_EQ(CommandWords::toData(CommandWords::token("", CommandWords::QUOTED_WORD)), "");
}

TEST(CommandWordsTest, EveryByteSurvivesATokenAndTheShell) {
    const std::string all = allBytes();
    const SString token = CommandWords::token(bytes(all), CommandWords::SHELL_WORD);
    EXPECT_EQ(CommandWords::toData(token).str(), all);
    EXPECT_EQ(shellArguments(CommandWords::toCommand(token).str()), all + '\0');
}

} // namespace
