#include "instructions/instructions.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "instructions/instructions_exception.h"
#include "instructions/launcher_actions.h"
#include "instructions/variables_test_support.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

using namespace variables_test_support;

namespace {

// Records the actions a script calls, in the form name(arg,...). findJVM
// behaves like a search that finds nothing (N1 = 0, S1 and S2 emptied), so
// that scripts can branch on its result. The call named in failOn throws.
class RecordingActions : public LauncherActions {
public:
    explicit RecordingActions(LauncherVariables& variables) : m_variables(variables) {}

    void findJVM(bool showUI, bool showFailMsg) override {
        record("findJVM(" + flag(showUI) + "," + flag(showFailMsg) + ")");
        m_variables.setStringVariable(1, "");
        m_variables.setStringVariable(2, "");
        m_variables.setLongVariable(1, 0);
    }
    void verifyJVM(bool showUI, bool showFailMsg, long fileId) override {
        record("verifyJVM(" + flag(showUI) + "," + flag(showFailMsg) + "," + std::to_string(fileId) + ")");
    }
    void installJVM(InstallJVMOption option) override {
        record("installJVM(" + std::to_string(static_cast<int>(option)) + ")");
    }
    void launch(const SString& descriptorPath, short seconds) override {
        record("launch(" + descriptorPath.str() + "," + std::to_string(seconds) + ")");
    }
    void ilaunch(long fileId, short seconds) override {
        record("ilaunch(" + std::to_string(fileId) + "," + std::to_string(seconds) + ")");
    }
    void initializeUI() override { record("initializeUI()"); }

    std::vector<std::string> calls;
    std::string failOn;          // name of the action that throws, e.g. "launch"
    size_t failAfterCalls = 0;   // with failOn: the number of calls that succeed first

private:
    static std::string flag(bool b) { return b ? "1" : "0"; }
    void record(const std::string& call) {
        calls.push_back(call);
        if (!failOn.empty() && call.compare(0, failOn.size() + 1, failOn + "(") == 0 &&
            calls.size() > failAfterCalls)
            throw LauncherException("action failed");
    }

    LauncherVariables& m_variables;
};

enum class Outcome {
    Completes,          // the script runs to its end
    InstructionsError,  // InstructionsException with message and statement number
    LauncherError,      // LauncherException with message (no statement number)
};

struct ScriptCase {
    const char* name;
    std::vector<std::string> script;
    std::map<std::string, std::string> before; // variables set before the run
    Outcome outcome;
    std::string message;                       // exact error text
    long line;                                 // statement number of an InstructionsException
    std::vector<std::string> calls;            // actions called, in order
    std::map<std::string, std::string> after;  // variables that differ from the initial state after the run
    std::string failOn = "";                   // action that throws LauncherException "action failed"
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

std::string printCase(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

const Outcome OK = Outcome::Completes;
const Outcome IE = Outcome::InstructionsError;
const Outcome LE = Outcome::LauncherError;

const std::string kFindFirst = "The first argument to FIND_JVM should be a 1 if the UI should be displayed or a 0 if "
                               "the UI should be suppressed.";
const std::string kFindSecond = "The second argument to FIND_JVM should be a 1 if a find failure message should be "
                                "displayed in a UI or 0 if no message should be displayed.";
const std::string kVerifyFirst = "The first argument to VERIFY should be a 1 if the UI should be displayed or a 0 if "
                                 "the UI should be suppressed.";
const std::string kVerifySecond = "The second argument to VERIFY should be a 1 if a find failure message should be "
                                  "displayed in a UI or 0 if no message should be displayed.";
const std::string kVerifyThird = "The third argument to VERIFY should be the file index number of the jvm file.";
const std::string kInstall = "The first argument to INSTALL_JVM should be a 0, 1 or 2.";
const std::string kILaunchFirst = "The first argument to ILAUNCH should be the file index number of the jvm file.";
const std::string kILaunchSecond = "The second argument to ILAUNCH should be the number of seconds to display the UI "
                                   "during the launch.";
const std::string kLaunchSecond = "The second argument to LAUNCH should be the number of seconds to display the UI "
                                  "during the launch.";
const std::string kSetExpr = "Invalid expression specified for SET command ";
const std::string kSetValue = "Invalid value specified for SET command ";
const std::string kSetLeft = "Invalid variable specified on left hand side of SET statement. ";
const std::string kKindLetter = "). Must use N or S as the variable type, e.g. N2 or S1.";

const std::vector<ScriptCase> kScriptCases = {
    // --- Labels and jumps ----------------------------------------------------
    // A label in the first statement is found like any other; the loop body runs twice.
    {"LabelInFirstStatementIsAJumpTarget",
     {":again", "SET S3 = x@S3@", "SET N2 = @N1@", "SET N1 = 1", "JMP0 @N2@ again"}, {}, OK, "", 0, {},
     {{"S3", "xx"}, {"N1", "1"}, {"N2", "1"}}},
    // GOTO continues with the statement after the label.
    {"GotoContinuesAfterTheLabel", {"GOTO end", "SET N1 = 1", ":end", "SET N2 = 2"}, {}, OK, "", 0, {},
     {{"N2", "2"}}},
    // The first statement equal to the label wins.
    {"GotoUsesTheFirstEqualLabel", {"GOTO twice", ":twice", "SET N1 = 1", ":twice", "SET N2 = 1"}, {}, OK, "", 0,
     {}, {{"N1", "1"}, {"N2", "1"}}},
    // A label taken from a variable.
    {"ComputedLabel", {"GOTO @S1@", "SET N1 = 1", ":end", "SET N2 = 2"}, {{"S1", "end"}}, OK, "", 0, {},
     {{"S1", "end"}, {"N2", "2"}}},
    // A label built from literal text and two references.
    {"ComputedLabelFromPieces", {"GOTO @S1@bel@N3@", ":label1", "SET S2 = one", ":label2", "SET S3 = two"},
     {{"S1", "la"}, {"N3", "2"}}, OK, "", 0, {}, {{"S1", "la"}, {"N3", "2"}, {"S3", "two"}}},
    // An empty variable leaves a blank label; the message names the label as written.
    {"BlankComputedLabel", {"SET N1 = 1", "GOTO @S1@"}, {}, IE,
     "Label @S1@ resolved to a blank string. Labels cannot be blank.", 2, {}, {{"N1", "1"}}},
    // The same check for JMP0.
    {"BlankComputedLabelInJmp0", {"JMP0 0 @S2@"}, {}, IE,
     "Label @S2@ resolved to a blank string. Labels cannot be blank.", 1, {}, {}},
    // A label statement with text after the label is not a target.
    {"LabelWithTrailingTextIsNoTarget", {"GOTO done", ":done now"}, {}, IE, "Label not found (done)", 1, {}, {}},
    // ... but it is a harmless no-op.
    {"LabelWithTrailingTextIsNoOp", {":done now", "SET N1 = 1"}, {}, OK, "", 0, {}, {{"N1", "1"}}},
    // Labels compare case-sensitively.
    {"LabelsAreCaseSensitive", {"GOTO End", ":end"}, {}, IE, "Label not found (End)", 1, {}, {}},
    // GOTO needs its label.
    {"GotoWithoutLabel", {"GOTO"}, {}, IE, "The GOTO command requires a label as its only argument.", 1, {}, {}},
    // A loop reference in a computed label stops with the label context.
    {"SelfReferringComputedLabel", {"GOTO @S1@"}, {{"S1", "@S1@"}}, IE,
     "Invalid label specified. Variable reference loop in expression (:@S1@).", 1, {}, {{"S1", "@S1@"}}},
    // JMP0 with a non-zero value continues with the next statement.
    {"Jmp0OneContinues", {"JMP0 1 done", "SET N1 = 1", ":done", "SET N2 = 1"}, {}, OK, "", 0, {},
     {{"N1", "1"}, {"N2", "1"}}},
    // JMP0 with zero jumps.
    {"Jmp0ZeroJumps", {"JMP0 0 done", "SET N1 = 1", ":done", "SET N2 = 1"}, {}, OK, "", 0, {}, {{"N2", "1"}}},
    // JMP0 @N1@ jumps when N1 holds 0 ...
    {"Jmp0VariableZeroJumps", {"JMP0 @N1@ done", "SET S1 = reached", ":done"}, {}, OK, "", 0, {}, {}},
    // ... and continues when it holds anything else.
    {"Jmp0VariableNonZeroContinues", {"JMP0 @N1@ done", "SET S1 = reached", ":done"}, {{"N1", "3"}}, OK, "", 0,
     {}, {{"N1", "3"}, {"S1", "reached"}}},
    // A non-zero value does not look the label up.
    {"Jmp0NonZeroIgnoresUnknownLabel", {"JMP0 1 nowhere", "SET N1 = 1"}, {}, OK, "", 0, {}, {{"N1", "1"}}},
    // The value must be a number; the JMP0 context comes first.
    {"Jmp0ValueNotANumber", {"JMP0 abc done"}, {}, IE,
     "Invalid value in JMP0 statement. Invalid numeric expression (abc)", 1, {}, {}},
    // The label is required whatever the value.
    {"Jmp0WithoutLabel", {"JMP0 1"}, {}, IE, "JMP0 requires a jump label as its second argument.", 1, {}, {}},
    // Nothing at all after JMP0.
    {"Jmp0WithoutValue", {"JMP0"}, {}, IE, "JMP0 requires a value as its first argument.", 1, {}, {}},

    // --- Comments and commands -----------------------------------------------
    // "// note" is a comment, "//note" an unknown command (with the trailing blank in the message).
    {"SlashesMustStandAlone", {"// note", "//note"}, {}, IE, "Invalid command (//note). ", 2, {}, {}},
    // A comment does nothing, whatever follows it.
    {"CommentIsSkipped", {"// SET N1 = 1", "SET N2 = 1"}, {}, OK, "", 0, {}, {{"N2", "1"}}},
    // Unknown command.
    {"UnknownCommand", {"FOO 1"}, {}, IE, "Invalid command (FOO). ", 1, {}, {}},
    // Commands are case-sensitive.
    {"CommandsAreCaseSensitive", {"set N1 = 1"}, {}, IE, "Invalid command (set). ", 1, {}, {}},
    // A statement of whitespace only has no command.
    {"StatementWithoutCommand", {" \t\v "}, {}, IE, "No command specified.", 1, {}, {}},
    // The number counts labels and comments; earlier effects stay.
    {"ErrorInFifthStatementCarriesFive", {":start", "// comment", "SET N1 = 4", "INITIALIZE_UI", "NOPE"}, {}, IE,
     "Invalid command (NOPE). ", 5, {"initializeUI()"}, {{"N1", "4"}}},
    // INITIALIZE_UI takes no argument; extra words are ignored.
    {"InitializeUi", {"INITIALIZE_UI now"}, {}, OK, "", 0, {"initializeUI()"}, {}},
    // A failing action stops the script with its own LauncherException.
    {"FailingActionStopsTheScript", {"SET N1 = 1", "LAUNCH jvm 0", "SET N2 = 1"}, {}, LE, "action failed", 0,
     {"launch(jvm,0)"}, {{"N1", "1"}}, "launch"},

    // --- INSTALL_JVM ---------------------------------------------------------
    // Each of the three options.
    {"InstallJvmOptions", {"INSTALL_JVM 0", "INSTALL_JVM 1", "INSTALL_JVM 2"}, {}, OK, "", 0,
     {"installJVM(0)", "installJVM(1)", "installJVM(2)"}, {}},
    // 3 is out of range.
    {"InstallJvmThree", {"INSTALL_JVM 3"}, {}, IE, kInstall, 1, {}, {}},
    // Negative numbers are refused the same way.
    {"InstallJvmMinusOne", {"INSTALL_JVM -1"}, {}, IE, kInstall, 1, {}, {}},
    // Trailing text after the number is ignored.
    {"InstallJvmOneX", {"INSTALL_JVM 1x"}, {}, OK, "", 0, {"installJVM(1)"}, {}},
    // Missing option.
    {"InstallJvmMissing", {"INSTALL_JVM"}, {}, IE, kInstall, 1, {}, {}},
    // Option from a variable.
    {"InstallJvmFromVariable", {"INSTALL_JVM @N2@"}, {{"N2", "2"}}, OK, "", 0, {"installJVM(2)"}, {{"N2", "2"}}},
    // Not a number: the bare expression error.
    {"InstallJvmNotANumber", {"INSTALL_JVM abc"}, {}, IE, "Invalid numeric expression (abc)", 1, {}, {}},

    // --- FIND_JVM ------------------------------------------------------------
    // Both flags.
    {"FindJvm", {"FIND_JVM 1 0"}, {}, OK, "", 0, {"findJVM(1,0)"}, {}},
    // Words after the last argument are ignored.
    {"FindJvmIgnoresExtraWords", {"FIND_JVM 1 1 extra"}, {}, OK, "", 0, {"findJVM(1,1)"}, {}},
    // Second argument missing.
    {"FindJvmWithoutSecondArgument", {"FIND_JVM 1"}, {}, IE, kFindSecond, 1, {}, {}},
    // The first argument is evaluated before the missing second one is reported.
    {"FindJvmEvaluatesFirstArgumentFirst", {"FIND_JVM 2"}, {}, IE, " Invalid boolean value (2)", 1, {}, {}},
    // No argument.
    {"FindJvmWithoutArguments", {"FIND_JVM"}, {}, IE, kFindFirst, 1, {}, {}},
    // The boolean error quotes the expression, not the value 7.
    {"FindJvmBooleanErrorQuotesTheExpression", {"FIND_JVM @S1@ 0"}, {{"S1", "7"}}, IE,
     " Invalid boolean value (@S1@)", 1, {}, {{"S1", "7"}}},
    // The script branches on the action's result in N1.
    {"FindJvmResultDrivesJmp0",
     {"FIND_JVM 0 0", "JMP0 @N1@ notfound", "SET S3 = found", "GOTO end", ":notfound", "SET S3 = none", ":end"},
     {{"N1", "1"}, {"S1", "old"}}, OK, "", 0, {"findJVM(0,0)"}, {{"S3", "none"}}},

    // --- VERIFY --------------------------------------------------------------
    // All three arguments.
    {"Verify", {"VERIFY 1 0 4"}, {}, OK, "", 0, {"verifyJVM(1,0,4)"}, {}},
    // File id from a variable.
    {"VerifyFileIdFromVariable", {"VERIFY 0 1 @N1@"}, {{"N1", "3"}}, OK, "", 0, {"verifyJVM(0,1,3)"},
     {{"N1", "3"}}},
    // Missing arguments, one at a time.
    {"VerifyWithoutArguments", {"VERIFY"}, {}, IE, kVerifyFirst, 1, {}, {}},
    {"VerifyWithoutSecondArgument", {"VERIFY 1"}, {}, IE, kVerifySecond, 1, {}, {}},
    {"VerifyWithoutThirdArgument", {"VERIFY 1 0"}, {}, IE, kVerifyThird, 1, {}, {}},

    // --- ILAUNCH -------------------------------------------------------------
    // File id and seconds.
    {"ILaunch", {"ILAUNCH 3 5"}, {}, OK, "", 0, {"ilaunch(3,5)"}, {}},
    {"ILaunchWithoutArguments", {"ILAUNCH"}, {}, IE, kILaunchFirst, 1, {}, {}},
    {"ILaunchWithoutSeconds", {"ILAUNCH 3"}, {}, IE, kILaunchSecond, 1, {}, {}},
    // The seconds are a short: its message has a blank in front.
    {"ILaunchSecondsNotANumber", {"ILAUNCH 3 x"}, {}, IE, " Invalid numeric expression (x)", 1, {}, {}},

    // --- LAUNCH --------------------------------------------------------------
    // Quoted name with a doubled quote; the seconds follow the closing quote.
    {"LaunchQuotedNameWithDoubledQuote", {"LAUNCH \"my \"\"best\"\" jvm\" 10"}, {}, OK, "", 0,
     {"launch(my \"best\" jvm,10)"}, {}},
    // Unquoted reference whose value holds a blank.
    {"LaunchNameFromVariable", {"LAUNCH @S2@ 0"}, {{"S2", "/tmp/gen jvm"}}, OK, "", 0, {"launch(/tmp/gen jvm,0)"},
     {{"S2", "/tmp/gen jvm"}}},
    // Reference inside quotes.
    {"LaunchQuotedNameWithReference", {"LAUNCH \"@S1@/my jvm\" 3"}, {{"S1", "/opt"}}, OK, "", 0,
     {"launch(/opt/my jvm,3)"}, {{"S1", "/opt"}}},
    {"LaunchWithoutSeconds", {"LAUNCH jvm"}, {}, IE, kLaunchSecond, 1, {}, {}},
    // No name at all is an empty name; the seconds are reported missing.
    {"LaunchWithoutArguments", {"LAUNCH"}, {}, IE, kLaunchSecond, 1, {}, {}},
    // A quote that never closes: LauncherException with the collected text.
    {"LaunchNameWithOpenQuote", {"LAUNCH \"jvm 10"}, {}, LE,
     "Expected ending quote in \"jvm 10:  Invalid jvm file name specified in LAUNCH.", 0, {}, {}},
    // Two quotes give an empty expression.
    {"LaunchEmptyQuotedName", {"LAUNCH \"\" 10"}, {}, IE,
     "Invalid jvm file name specified in LAUNCH. Empty expression.", 1, {}, {}},
    {"LaunchSecondsNotANumber", {"LAUNCH jvm soon"}, {}, IE, " Invalid numeric expression (soon)", 1, {}, {}},

    // --- SET -----------------------------------------------------------------
    {"SetNumber", {"SET N1 = 5"}, {}, OK, "", 0, {}, {{"N1", "5"}}},
    // Text for a numeric variable fails in setValue (LauncherException) and changes nothing.
    {"SetNumberToText", {"SET N1 = hello"}, {{"N1", "7"}}, LE, kSetValue + "Invalid numeric expression in hello", 0,
     {}, {{"N1", "7"}}},
    // An unquoted value ends at its first blank.
    {"SetUnquotedValueStopsAtBlank", {"SET S1 = hello world"}, {}, OK, "", 0, {}, {{"S1", "hello"}}},
    // Quotes keep the blank.
    {"SetQuotedValue", {"SET S1 = \"hello world\""}, {}, OK, "", 0, {}, {{"S1", "hello world"}}},
    // Doubled quotes inside a quoted value.
    {"SetQuotedValueWithDoubledQuotes", {"SET S1 = \"say \"\"hi\"\" now\""}, {}, OK, "", 0, {},
     {{"S1", "say \"hi\" now"}}},
    // Text after the closing quote is dropped.
    {"SetDropsTextAfterClosingQuote", {"SET S1 = \"abc\"def"}, {}, OK, "", 0, {}, {{"S1", "abc"}}},
    // Nothing after = empties a string variable.
    {"SetStringToNothing", {"SET S1 ="}, {{"S1", "old"}}, OK, "", 0, {}, {}},
    // ... but fails for a numeric one.
    {"SetNumberToNothing", {"SET N1 ="}, {{"N1", "7"}}, LE, kSetValue + "Invalid numeric expression in ", 0, {},
     {{"N1", "7"}}},
    // Two quotes are an empty expression, and the variable keeps its value.
    {"SetStringToTwoQuotes", {"SET S1 = \"\""}, {{"S1", "old"}}, IE, kSetExpr + "Empty expression.", 1, {},
     {{"S1", "old"}}},
    // Copy one variable into another.
    {"SetCopiesVariable", {"SET S3 = @S2@"}, {{"S2", "abc"}}, OK, "", 0, {}, {{"S2", "abc"}, {"S3", "abc"}}},
    // Lower-case variable name on the left.
    {"SetLowerCaseVariable", {"SET s10 = x"}, {}, OK, "", 0, {}, {{"S10", "x"}}},
    // Split at the first equals sign only.
    {"SetSplitsAtFirstEquals", {"SET S1 = a=b"}, {}, OK, "", 0, {}, {{"S1", "a=b"}}},
    // No blanks needed around the equals sign.
    {"SetWithoutBlanks", {"SET N2=42"}, {}, OK, "", 0, {}, {{"N2", "42"}}},
    {"SetAlone", {"SET   "}, {}, IE, "Malformed SET statement.", 1, {}, {}},
    {"SetWithoutEquals", {"SET N1 5"}, {}, IE, "SET statement is missing =.", 1, {}, {}},
    // Left-hand side errors are LauncherException with the SET context.
    {"SetUnknownVariableKind", {"SET X1 = 5"}, {}, LE, kSetLeft + "Invalid variable reference (X1" + kKindLetter, 0,
     {}, {}},
    {"SetVariableOutOfRange", {"SET S11 = 5"}, {}, LE, kSetLeft + "Variable number is invalid (11)", 0, {}, {}},
    // An unquoted-string error from the quoted value reader.
    {"SetValueWithOpenQuote", {"SET S1 = \"abc"}, {}, LE, "Expected double quote to end argument near 1", 0, {}, {}},

    // --- Expressions ---------------------------------------------------------
    // "@@" alone is a literal at sign.
    {"DoubleAtSign", {"SET S1 = @@"}, {}, OK, "", 0, {}, {{"S1", "@"}}},
    // ... also between text.
    {"DoubleAtSignInText", {"SET S1 = a@@b"}, {}, OK, "", 0, {}, {{"S1", "a@b"}}},
    // The at sign left by "@@" is read again in the pass that @N1@ causes.
    {"DoubleAtSignBeforeReference", {"SET S1 = @@@N1@"}, {{"N1", "5"}}, IE,
     kSetExpr + "Invalid variable specification.", 1, {}, {{"N1", "5"}}},
    // Reference followed by text: concatenation, then conversion.
    {"ReferenceFollowedByDigit", {"SET N2 = @N1@0"}, {{"N1", "5"}}, OK, "", 0, {}, {{"N1", "5"}, {"N2", "50"}}},
    // Lower-case kind letter in a reference.
    {"LowerCaseReference", {"SET S1 = @s2@"}, {{"S2", "two"}}, OK, "", 0, {}, {{"S1", "two"}, {"S2", "two"}}},
    // S10 is the last string variable.
    {"ReferenceToS10", {"SET S1 = @S10@"}, {{"S10", "ten"}}, OK, "", 0, {}, {{"S1", "ten"}, {"S10", "ten"}}},
    // Reference errors are LauncherException behind the SET context.
    {"ReferenceWithUnknownKind", {"SET S1 = @X1@"}, {}, LE, kSetExpr + "Invalid variable reference (X1" + kKindLetter,
     0, {}, {}},
    {"ReferenceTooShort", {"SET S1 = @N@"}, {}, LE,
     kSetExpr + "Variable references must be at least 2 characters (e.g. N1 and S10).", 0, {}, {}},
    {"ReferenceToN0", {"SET S1 = @N0@"}, {}, LE, kSetExpr + "Variable number is invalid (0)", 0, {}, {}},
    {"ReferenceToS11", {"SET S1 = @S11@"}, {}, LE, kSetExpr + "Variable number is invalid (11)", 0, {}, {}},
    // An at sign without its partner.
    {"UnmatchedAtSign", {"SET S1 = @N1"}, {}, IE, kSetExpr + "Invalid variable specification.", 1, {}, {}},
    // A reference stored with "@@" is expanded when the variable is used.
    {"StoredReferenceExpandsOnUse", {"SET N1 = 7", "SET S1 = @@N1@@", "SET S2 = @S1@"}, {}, OK, "", 0, {},
     {{"N1", "7"}, {"S1", "@N1@"}, {"S2", "7"}}},
    // An empty variable directly before another reference.
    {"EmptyValueBeforeReference", {"SET S3 = @S1@@S2@"}, {{"S2", "b"}}, OK, "", 0, {},
     {{"S2", "b"}, {"S3", "b"}}},
    // A variable that refers to itself stops with the loop error.
    {"SelfReference", {"SET S2 = @S1@"}, {{"S1", "@S1@"}}, IE,
     kSetExpr + "Variable reference loop in expression (@S1@).", 1, {}, {{"S1", "@S1@"}}},
    // Two variables that refer to each other.
    {"ReferenceCycle", {"SET S3 = x@S1@"}, {{"S1", "@S2@"}, {"S2", "y@S1@"}}, IE,
     kSetExpr + "Variable reference loop in expression (x@S1@).", 1, {}, {{"S1", "@S2@"}, {"S2", "y@S1@"}}},
};

class InstructionsTest : public VariablesTest {
protected:
    // A tag file whose INSTRUCTIONS values are the statements.
    static void fill(TagFile& tagFile, const std::vector<std::string>& statements) {
        for (const std::string& statement : statements)
            tagFile.appendTagValue(Instructions::g_instructionsTag, SString(statement));
    }

    RecordingActions actions{variables};
};

class InstructionsScriptTest : public InstructionsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(InstructionsScriptTest, RunsToTheExpectedOutcome) {
    const ScriptCase& c = GetParam();
    for (const auto& variable : c.before)
        setVariable(variable.first, variable.second);
    actions.failOn = c.failOn;

    TagFile tagFile;
    fill(tagFile, c.script);
    Instructions instructions(tagFile, actions, variables);
    try {
        instructions.execute();
        EXPECT_EQ(Outcome::Completes, c.outcome) << "the script completed";
    } catch (const InstructionsException& e) {
        EXPECT_EQ(Outcome::InstructionsError, c.outcome) << e.message().str();
        EXPECT_EQ(c.message, e.message().str());
        EXPECT_EQ(c.line, e.lineNumber());
    } catch (const LauncherException& e) {
        EXPECT_EQ(Outcome::LauncherError, c.outcome) << e.message().str();
        EXPECT_EQ(c.message, e.message().str());
    }
    EXPECT_EQ(c.calls, actions.calls);
    EXPECT_EQ(initialVariablesWith(c.after), allVariables());
}

INSTANTIATE_TEST_SUITE_P(Statements, InstructionsScriptTest, ::testing::ValuesIn(kScriptCases), printCase);

TEST_F(InstructionsTest, LoopToLabelInFirstStatementRepeatsWithoutLimit) {
    // Statements 2 and 3 repeat until the action fails on its 1000th call.
    actions.failOn = "initializeUI";
    actions.failAfterCalls = 999;
    TagFile tagFile;
    fill(tagFile, {":start", "INITIALIZE_UI", "GOTO start"});
    Instructions instructions(tagFile, actions, variables);
    try {
        instructions.execute();
        ADD_FAILURE() << "the loop ended by itself";
    } catch (const LauncherException& e) {
        EXPECT_EQ("action failed", e.message().str());
    }
    EXPECT_EQ(1000u, actions.calls.size());
    EXPECT_EQ(1, instructions.currentLine()); // stopped in statement 2
}

TEST_F(InstructionsTest, ScriptWithoutInstructionsTagDoesNothing) {
    TagFile tagFile;
    tagFile.setTagValue("OTHER", "GOTO nowhere");
    Instructions instructions(tagFile, actions, variables);
    instructions.execute();
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_EQ(initialVariablesWith({}), allVariables());
}

TEST_F(InstructionsTest, ScriptCanRunAgainFromItsFirstStatement) {
    TagFile tagFile;
    fill(tagFile, {"SET S1 = x@S1@", "INITIALIZE_UI"});
    Instructions instructions(tagFile, actions, variables);
    instructions.execute();
    instructions.execute();
    EXPECT_EQ("xx", variables.getStringVariable(1).str());
    EXPECT_EQ(2u, actions.calls.size());
}

TEST_F(InstructionsTest, CheckFindsEveryFaultWithoutRunningAnything) {
    TagFile tagFile;
    fill(tagFile, {
                      "INITIALIZE_UI",             // 0 fine
                      "FIND_JMV 1 1",              // 1 a misspelled command
                      "FIND_JVM 1",                // 2 an argument missing
                      "FIND_JVM 1 maybe",          // 3 not a boolean
                      "INSTALL_JVM 3",             // 4 out of range
                      "JMP0 1 finish",             // 5 a label nobody defines, looked up whatever the value
                      "JMP0 @N1@ end",             // 6 fine: a variable's value, a label that exists
                      "GOTO @S1@",                 // 7 fine: a label only a run can compute
                      "SET N1 = @S2@",             // 8 fine: a string variable may hold a number
                      "SET N6 = 1",                // 9 no such variable
                      "SET S1 hello",              // 10 no equals sign
                      "LAUNCH @S2@ 0",             // 11 fine
                      "VERIFY 1 1 @N2@",           // 12 fine
                      "ILAUNCH 1",                 // 13 an argument missing
                      "// GOTO nowhere",           // 14 a comment
                      ":end",                      // 15 a label
                      "//note",                    // 16 not a comment
                  });
    std::vector<std::pair<long, std::string>> faults;
    for (const Instructions::Fault& fault : Instructions::check(tagFile))
        faults.emplace_back(fault.statement, fault.message.str());
    const std::vector<std::pair<long, std::string>> expected = {
        {1, "Invalid command (FIND_JMV). "},
        {2, kFindSecond},
        {3, "Invalid numeric expression (maybe)"},
        {4, kInstall},
        {5, "Label not found (finish)"},
        {9, kSetLeft + "Variable number is invalid (6)"},
        {10, "SET statement is missing =."},
        {13, kILaunchSecond},
        {16, "Invalid command (//note). "},
    };
    EXPECT_EQ(expected, faults);
    // Nothing ran and no variable changed.
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_EQ(initialVariablesWith({}), allVariables());
}

TEST_F(InstructionsTest, CheckOfAScriptWithoutInstructionsFindsNothing) {
    TagFile tagFile;
    tagFile.setTagValue("OTHER", "GOTO nowhere");
    EXPECT_TRUE(Instructions::check(tagFile).empty());
}

TEST_F(InstructionsTest, StatementNumbersCountValuesNotFileLines) {
    TempDir dir;
    // Blank lines are not values; labels, comments and a quoted value are.
    const std::string path = dir.write("script.tag",
               "DESC: test script\n"
               "INSTRUCTIONS:\n"
               "\n"
               "  // find nothing\n"
               ":top\n"
               "\n"
               "\"SET S1 = \"\"a b\"\"\"\n"
               "\n"
               "SET N1 = @N9@\n"
               "/:\n");

    TagFile tagFile{SString(path)};
    Instructions instructions(tagFile, actions, variables);
    try {
        instructions.execute();
        ADD_FAILURE() << "no exception";
    } catch (const LauncherException& e) {
        // Reference errors carry no number; the interpreter still points at statement 4.
        EXPECT_EQ(kSetExpr + "Variable number is invalid (9)", e.message().str());
        EXPECT_EQ(3, instructions.currentLine());
    }
    EXPECT_EQ("a b", variables.getStringVariable(1).str());

    // An instructions error carries the value's number (3), not the file line (7).
    const std::string path2 = dir.write("script2.tag", "INSTRUCTIONS:\n\n// one\n:two\n\n\nthree\n/:\n");
    TagFile tagFile2{SString(path2)};
    Instructions instructions2(tagFile2, actions, variables);
    try {
        instructions2.execute();
        ADD_FAILURE() << "no exception";
    } catch (const InstructionsException& e) {
        EXPECT_EQ("Invalid command (three). ", e.message().str());
        EXPECT_EQ(3, e.lineNumber());
    }
}

} // namespace
