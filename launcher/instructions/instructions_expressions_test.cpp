#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "instructions/instructions.h"
#include "instructions/instructions_exception.h"
#include "instructions/launcher_actions.h"
#include "instructions/variables_test_support.h"
#include "tagfile/tag_file.h"

using namespace variables_test_support;

namespace {

// Evaluating an expression calls no action.
class NoActions : public LauncherActions {
public:
    void findJVM(bool, bool) override { unexpected("findJVM"); }
    void verifyJVM(bool, bool, long) override { unexpected("verifyJVM"); }
    void installJVM(InstallJVMOption) override { unexpected("installJVM"); }
    void launch(const SString&, short) override { unexpected("launch"); }
    void ilaunch(long, short) override { unexpected("ilaunch"); }
    void initializeUI() override { unexpected("initializeUI"); }

private:
    static void unexpected(const char* action) { ADD_FAILURE() << action << " called by an expression"; }
};

// The expression operations outside a script run: errors carry statement 1.
class InstructionsExpressionTest : public VariablesTest {
protected:
    std::string expand(const std::string& expression) const {
        SString text(expression);
        instructions.evalExpr(text, "Ctx");
        return text.str();
    }

    // The message of the InstructionsException `f` throws (statement 1).
    template <class F>
    static std::string instructionsError(F f) {
        try {
            f();
        } catch (const InstructionsException& e) {
            EXPECT_EQ(1, e.lineNumber());
            return e.message().str();
        }
        ADD_FAILURE() << "no InstructionsException";
        return "";
    }

    template <class F>
    static std::string launcherError(F f) {
        try {
            f();
        } catch (const LauncherException& e) {
            return e.message().str();
        }
        ADD_FAILURE() << "no LauncherException";
        return "";
    }

    TagFile script;
    NoActions actions;
    Instructions instructions{script, actions, variables};
};

struct Expansion {
    const char* expression;
    const char* result;
};

TEST_F(InstructionsExpressionTest, EvalExprReplacesReferences) {
    setVariable("N1", "5");
    setVariable("N4", "-12");
    setVariable("S2", "two");
    setVariable("S10", "ten");
    setVariable("S3", "a@N1@");   // a value that holds a reference
    setVariable("S4", "@N1@");    // a value that begins with a reference
    setVariable("S5", "@S4@@S2@"); // references two levels deep
    const std::vector<Expansion> cases = {
        {"plain", "plain"},            // no reference: unchanged
        {"@N1@0", "50"},               // text concatenation, not arithmetic
        {"@s2@", "two"},               // kind letter in lower case
        {"@S10@", "ten"},              // two-digit variable number
        {"n@N4@", "n-12"},             // negative number as decimal text
        {"a@@b", "a@b"},               // doubled at sign without references
        {"@@", "@"},                   // doubled at sign alone
        {"@S3@b", "a5b"},              // value's reference expanded in turn
        {"@S4@", "5"},                 // value that begins with a reference
        {"@S5@!", "5two!"},            // nested values
        {"@S1@@S2@", "two"},           // empty value followed by a reference
        {"[@S1@]", "[]"},              // empty value
        {"@N2@@N3@", "00"},            // adjacent numeric references
    };
    for (const Expansion& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(c.result, expand(c.expression));
    }
}

TEST_F(InstructionsExpressionTest, EvalExprReportsMalformedExpressions) {
    setVariable("N1", "5");
    // Empty text.
    EXPECT_EQ("Ctx Empty expression.", instructionsError([&] { expand(""); }));
    // One at sign without its partner.
    EXPECT_EQ("Ctx Invalid variable specification.", instructionsError([&] { expand("@N1"); }));
    // "@@" gives an at sign that the second pass, run because of @N1@, reads as a reference.
    EXPECT_EQ("Ctx Invalid variable specification.", instructionsError([&] { expand("@@@N1@"); }));
    // An empty context still leaves the blank in front of the detail.
    EXPECT_EQ(" Empty expression.", instructionsError([&] {
                  SString text;
                  instructions.evalExpr(text, "");
              }));
}

TEST_F(InstructionsExpressionTest, EvalExprPassesReferenceErrorsOnAsLauncherException) {
    const std::vector<Expansion> cases = {
        {"@X1@", "Ctx Invalid variable reference (X1). Must use N or S as the variable type, e.g. N2 or S1."},
        {"@N@", "Ctx Variable references must be at least 2 characters (e.g. N1 and S10)."},
        {"@N0@", "Ctx Variable number is invalid (0)"},
        {"@N6@", "Ctx Variable number is invalid (6)"},
        {"@S11@", "Ctx Variable number is invalid (11)"},
    };
    for (const Expansion& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(c.result, launcherError([&] { expand(c.expression); }));
    }
}

TEST_F(InstructionsExpressionTest, SelfReferenceStopsWithLoopError) {
    // Refers to itself directly.
    setVariable("S1", "@S1@");
    EXPECT_EQ("Ctx Variable reference loop in expression (@S1@).", instructionsError([&] { expand("@S1@"); }));
    // Grows by one character with every substitution.
    setVariable("S1", "x@S1@");
    EXPECT_EQ("Ctx Variable reference loop in expression (<@S1@>).", instructionsError([&] { expand("<@S1@>"); }));
    // A cycle through two variables.
    setVariable("S1", "@S2@");
    setVariable("S2", "@S1@");
    EXPECT_EQ("Ctx Variable reference loop in expression (@S2@).", instructionsError([&] { expand("@S2@"); }));
    // A stored "@@" that turns back into a reference in every pass.
    setVariable("S1", "@@S1@@");
    EXPECT_EQ("Ctx Variable reference loop in expression (@S1@).", instructionsError([&] { expand("@S1@"); }));
}

TEST_F(InstructionsExpressionTest, LongSelfReferenceStopsAtTheLengthBound) {
    // Bounded by the substitution count alone, this value would be copied
    // 4096 times into a text growing to 16 MB: seconds of work for one
    // 4 KB statement, hours for a longer one.
    setVariable("S1", "@S1@" + std::string(4000, 'a'));
    EXPECT_EQ("Ctx Expression too long: its variable references expand past 262144 bytes (@S1@).",
              instructionsError([&] { expand("@S1@"); }));
}

TEST_F(InstructionsExpressionTest, ExpansionMayReachTheLengthBound) {
    // 256 references to a 1 KiB value: exactly 256 KiB.
    setVariable("S2", std::string(1024, 'v'));
    setVariable("S1", "@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@@S2@");
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "@S1@";
    EXPECT_EQ(std::string(Instructions::g_maxExpressionLength, 'v'), expand(sixteen));
    EXPECT_EQ("Ctx Expression too long: its variable references expand past 262144 bytes (x" + sixteen + ").",
              instructionsError([&] { expand("x" + sixteen); }));
}

TEST_F(InstructionsExpressionTest, ExpressionWrittenLongerThanTheBoundStillExpands) {
    setVariable("S1", "end");
    std::string text(Instructions::g_maxExpressionLength + 10, 'w');
    EXPECT_EQ(text + "end", expand(text + "@S1@"));
}

TEST_F(InstructionsExpressionTest, DeepButFiniteExpansionIsNotTakenForALoop) {
    // S1 doubles into S2 twice, ... down to S10: 512 copies, 1023 substitutions.
    for (int n = 1; n <= 9; ++n)
        setVariable("S" + std::to_string(n), "@S" + std::to_string(n + 1) + "@@S" + std::to_string(n + 1) + "@");
    setVariable("S10", "x");
    EXPECT_EQ(std::string(512, 'x'), expand("@S1@"));
}

TEST_F(InstructionsExpressionTest, EvalLongExprConvertsTheExpandedText) {
    setVariable("N1", "5");
    EXPECT_EQ(50, instructions.evalLongExpr("@N1@0", ""));
    EXPECT_EQ(12, instructions.evalLongExpr("12abc", ""));
    EXPECT_EQ(-4, instructions.evalLongExpr(" -4", ""));
    EXPECT_EQ("Invalid numeric expression (abc)", instructionsError([&] { instructions.evalLongExpr("abc", ""); }));
    // The context is joined without a blank; the expanded text is quoted.
    setVariable("S1", "none");
    EXPECT_EQ("Ctx.Invalid numeric expression (none)",
              instructionsError([&] { instructions.evalLongExpr("@S1@", "Ctx."); }));
    EXPECT_EQ("Ctx. Empty expression.", instructionsError([&] { instructions.evalLongExpr("", "Ctx."); }));
}

TEST_F(InstructionsExpressionTest, EvalShortExprUsesSixteenBitsAndABlankAfterTheContext) {
    setVariable("N2", "3");
    EXPECT_EQ(30, instructions.evalShortExpr("@N2@0", ""));
    EXPECT_EQ(-7, instructions.evalShortExpr("-7s", ""));
    EXPECT_EQ(" Invalid numeric expression (x)", instructionsError([&] { instructions.evalShortExpr("x", ""); }));
    EXPECT_EQ("Ctx. Invalid numeric expression (x)",
              instructionsError([&] { instructions.evalShortExpr("x", "Ctx."); }));
}

TEST_F(InstructionsExpressionTest, EvalBoolExprAcceptsOnlyZeroAndOne) {
    setVariable("N3", "1");
    setVariable("S1", "7");
    EXPECT_FALSE(instructions.evalBoolExpr("0", ""));
    EXPECT_TRUE(instructions.evalBoolExpr("1", ""));
    EXPECT_TRUE(instructions.evalBoolExpr("@N3@", ""));
    EXPECT_TRUE(instructions.evalBoolExpr("1x", "")); // trailing text ignored
    // The message quotes the expression as written, not its value.
    EXPECT_EQ("Ctx Invalid boolean value (@S1@)", instructionsError([&] { instructions.evalBoolExpr("@S1@", "Ctx"); }));
    EXPECT_EQ(" Invalid boolean value (-1)", instructionsError([&] { instructions.evalBoolExpr("-1", ""); }));
    EXPECT_EQ("Invalid numeric expression (yes)", instructionsError([&] { instructions.evalBoolExpr("yes", ""); }));
}

TEST_F(InstructionsExpressionTest, EvalStringExprUnquotesOrCutsAtTheFirstWord) {
    setVariable("S1", "one");
    const std::vector<Expansion> cases = {
        {"", ""},                             // empty stays empty, no error
        {"hello world", "hello"},             // unquoted: first word only
        {"@S1@\tx", "one"},                   // a tab ends the word too
        {"\"hello world\"", "hello world"},   // quoted keeps blanks
        {"\"a\"\"b\"rest", "a\"b"},           // doubled quote, text after the closing quote dropped
        {"\"@S1@ two\"", "one two"},          // references inside quotes
        {"\"@@\"", "@"},                      // literal at sign
    };
    for (const Expansion& c : cases) {
        SCOPED_TRACE(c.expression);
        SString value(c.expression);
        instructions.evalStringExpr(value, "Ctx");
        EXPECT_EQ(c.result, value.str());
    }
    EXPECT_EQ("Ctx Empty expression.", instructionsError([&] {
                  SString value("\"\"");
                  instructions.evalStringExpr(value, "Ctx");
              }));
    EXPECT_EQ("Expected double quote to end argument near 1", launcherError([&] {
                  SString value("\"abc");
                  instructions.evalStringExpr(value, "Ctx");
              }));
}

TEST_F(InstructionsExpressionTest, StringArgumentWithDoubledQuoteStopsOnTheBlankBeforeTheNextArgument) {
    const SString statement("LAUNCH \"a\"\"b\" 10");
    unsigned position = 6; // where the token LAUNCH ended
    SString name;
    instructions.evalStringExpr(statement, position, name, "Ctx");
    EXPECT_EQ("a\"b", name.str());
    EXPECT_EQ(13u, position);
    EXPECT_EQ(' ', statement[position]);
    bool noToken = true;
    EXPECT_EQ("10", getTokenFromString(statement, position, noToken).str());
    EXPECT_FALSE(noToken);
}

TEST_F(InstructionsExpressionTest, UnquotedStringArgumentEndsBehindItsWhitespace) {
    setVariable("S2", "/tmp/my jvm");
    const SString statement("LAUNCH \t@S2@ 5");
    unsigned position = 7;
    SString name;
    instructions.evalStringExpr(statement, position, name, "Ctx");
    EXPECT_EQ("/tmp/my jvm", name.str());
    EXPECT_EQ(13u, position); // just behind the blank at 12
    EXPECT_EQ('5', statement[position]);

    // At the end of the statement the position stops at its length.
    const SString last("LAUNCH jvm");
    position = 7;
    instructions.evalStringExpr(last, position, name, "Ctx");
    EXPECT_EQ("jvm", name.str());
    EXPECT_EQ(last.length(), position);

    // Nothing left: an empty argument, not an error.
    instructions.evalStringExpr(last, position, name, "Ctx");
    EXPECT_EQ("", name.str());
}

TEST_F(InstructionsExpressionTest, StringArgumentWithOpenQuoteNamesTheCollectedText) {
    const SString statement("LAUNCH \"a\"\" 10");
    unsigned position = 6;
    SString name;
    EXPECT_EQ("Expected ending quote in \"a\"\" 10:  Ctx",
              launcherError([&] { instructions.evalStringExpr(statement, position, name, "Ctx"); }));
}

} // namespace
