/*
 * Interprets the INSTRUCTIONS values of a tag file as a small script, one statement per value: the
 * first token picks a command, whose arguments are evaluated as expressions and passed to
 * LauncherActions, while SET writes LauncherVariables. execute runs statements in order, and GOTO
 * and JMP0 move m_currentLine to a label statement. check replays every statement against inert
 * actions and zero-valued variables with m_checkOnly set, collecting a Fault for each statement
 * that throws instead of stopping at the first. Errors go through throwException, which adds the
 * one-based statement number.
 */
#include "instructions/instructions.h"

#include "base/launcher_exception.h"
#include "base/string_deque.h"
#include "base/text_helpers.h"
#include "instructions/instructions_exception.h"
#include "instructions/launcher_actions.h"
#include "instructions/launcher_variables.h"
#include "instructions/variable_ref.h"
#include "tagfile/tag_file.h"

const char* const Instructions::g_instructionsTag = "INSTRUCTIONS";

namespace {
const char kFindJVMFirst[] = "The first argument to FIND_JVM should be a 1 if the UI should be displayed or a 0 if the "
                             "UI should be suppressed.";
const char kFindJVMSecond[] = "The second argument to FIND_JVM should be a 1 if a find failure message should be "
                              "displayed in a UI or 0 if no message should be displayed.";
const char kVerifyFirst[] = "The first argument to VERIFY should be a 1 if the UI should be displayed or a 0 if the UI "
                            "should be suppressed.";
const char kVerifySecond[] = "The second argument to VERIFY should be a 1 if a find failure message should be "
                             "displayed in a UI or 0 if no message should be displayed.";
const char kVerifyThird[] = "The third argument to VERIFY should be the file index number of the jvm file.";
const char kInstallJVM[] = "The first argument to INSTALL_JVM should be a 0, 1 or 2.";
const char kILaunchFirst[] = "The first argument to ILAUNCH should be the file index number of the jvm file.";
const char kILaunchSecond[] = "The second argument to ILAUNCH should be the number of seconds to display the UI "
                              "during the launch.";
const char kLaunchSecond[] = "The second argument to LAUNCH should be the number of seconds to display the UI during "
                             "the launch.";
const char kLaunchNameContext[] = "Invalid jvm file name specified in LAUNCH.";
const char kGotoLabel[] = "The GOTO command requires a label as its only argument.";
const char kJmp0Value[] = "JMP0 requires a value as its first argument.";
const char kJmp0Label[] = "JMP0 requires a jump label as its second argument.";
// Ends with a blank because the numeric error follows it without one.
const char kJmp0ValueContext[] = "Invalid value in JMP0 statement. ";
const char kSetLeftContext[] = "Invalid variable specified on left hand side of SET statement.";
const char kSetExpressionContext[] = "Invalid expression specified for SET command";
const char kSetValueContext[] = "Invalid value specified for SET command";
const char kLabelContext[] = "Invalid label specified.";
// Command arguments are reported with the bare expression error.
const SString kNoContext;

// What a check runs statements against: actions that do nothing, and
// variables that read as zero and keep nothing, valid in the launcher's ranges.
class InertActions : public LauncherActions {
public:
    void findJVM(bool, bool) override {}
    void verifyJVM(bool, bool, long) override {}
    void installJVM(InstallJVMOption) override {}
    void launch(const SString&, short) override {}
    void ilaunch(long, short) override {}
    void initializeUI() override {}
};

class ZeroVariables : public LauncherVariables {
public:
    // Variable numbers run from 1 to the count inclusive, so 0 is rejected.
    bool isValidStringVariable(long n) const override { return n >= 1 && n <= stringVariableCount; }
    bool isValidLongVariable(long n) const override { return n >= 1 && n <= longVariableCount; }
    // Reads as "0", matching the zero that getLongVariable returns.
    SString getStringVariable(long) const override { return "0"; }
    void setStringVariable(long, const SString&) override {}
    long getLongVariable(long) const override { return 0; }
    void setLongVariable(long, long) override {}
};
} // namespace

Instructions::Instructions(const TagFile& tagFile, LauncherActions& actions, LauncherVariables& variables)
    : m_tagFile(tagFile), m_actions(actions), m_variables(variables) {}

// Null when the file has no INSTRUCTIONS tag; every caller here treats that as zero statements.
StringDeque* Instructions::statements() const { return m_tagFile.getValue(g_instructionsTag); }

void Instructions::execute() {
    const StringDeque* script = statements();
    // A file without instructions runs nothing rather than failing.
    const long count = script ? script->size() : 0;
    // A jump leaves m_currentLine on the label statement, so the increment
    // continues with the statement after it.
    for (m_currentLine = 0; m_currentLine < count; ++m_currentLine) {
        const SString statement = script->at(m_currentLine);
        executeStatement(statement);
    }
}

// Each statement is visited exactly once in order whatever it jumps to, because the loop sets
// m_currentLine from its own index before every statement.
std::vector<Instructions::Fault> Instructions::check(const TagFile& tagFile) {
    InertActions actions;
    ZeroVariables variables;
    Instructions script(tagFile, actions, variables);
    // Makes JMP0 look its label up whatever the value, and lets gotoLabel skip labels built from
    // variables.
    script.m_checkOnly = true;
    std::vector<Fault> faults;
    const StringDeque* statements = script.statements();
    const long count = statements ? statements->size() : 0;
    for (long i = 0; i < count; ++i) {
        // Lets throwException report this statement as i + 1.
        script.m_currentLine = i;
        try {
            script.executeStatement(statements->at(i));
        } catch (const InstructionsException& e) {
            // Both exception types become a Fault with the zero-based statement index and the
            // message; any other exception propagates out of check.
            faults.push_back(Fault{i, e.m_message});
        } catch (const LauncherException& e) {
            faults.push_back(Fault{i, e.m_message});
        }
    }
    return faults;
}

// position is passed by reference into each handler, which reads its arguments from where the
// command token ended.
void Instructions::executeStatement(const SString& statement) {
    unsigned position = 0;
    bool noToken = false;
    const SString command = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException("No command specified.");

    // A statement whose first token starts with ':' is a label, found by gotoLabel matching the
    // whole statement; a "//" token starts a comment. Both do nothing when reached.
    if (command[0] == ':' || command == "//")
        return; // label or comment
    if (command == "FIND_JVM")
        executeFindJVM(statement, position);
    else if (command == "VERIFY")
        executeVerify(statement, position);
    else if (command == "INSTALL_JVM")
        executeInstallJVM(statement, position);
    else if (command == "LAUNCH")
        executeLaunch(statement, position);
    else if (command == "ILAUNCH")
        executeILaunch(statement, position);
    else if (command == "INITIALIZE_UI")
        m_actions.initializeUI();
    else if (command == "SET")
        executeSet(statement, position);
    else if (command == "GOTO")
        executeGoto(statement, position);
    else if (command == "JMP0")
        executeJmp0(statement, position);
    else
        throwException("Invalid command (" + command + "). ");
}

void Instructions::executeFindJVM(const SString& statement, unsigned& position) {
    bool noToken = false;
    SString argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kFindJVMFirst);
    const bool showUI = evalBoolExpr(argument, kNoContext);

    argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kFindJVMSecond);
    const bool showFailMsg = evalBoolExpr(argument, kNoContext);

    m_actions.findJVM(showUI, showFailMsg);
}

void Instructions::executeVerify(const SString& statement, unsigned& position) {
    bool noToken = false;
    SString argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kVerifyFirst);
    const bool showUI = evalBoolExpr(argument, kNoContext);

    argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kVerifySecond);
    const bool showFailMsg = evalBoolExpr(argument, kNoContext);

    argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kVerifyThird);
    const long fileId = evalLongExpr(argument, kNoContext);

    m_actions.verifyJVM(showUI, showFailMsg, fileId);
}

void Instructions::executeInstallJVM(const SString& statement, unsigned& position) {
    bool noToken = false;
    const SString argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kInstallJVM);
    const long option = evalLongExpr(argument, kNoContext);
    // Accepts only the enum range INSTALL_JVM_TEMP_SILENT to INSTALL_JVM_PROMPT, so only those
    // values reach the cast; a value outside it gets the same message as a missing argument.
    if (option < INSTALL_JVM_TEMP_SILENT || option > INSTALL_JVM_PROMPT)
        throwException(kInstallJVM);

    m_actions.installJVM(static_cast<InstallJVMOption>(option));
}

void Instructions::executeLaunch(const SString& statement, unsigned& position) {
    SString descriptorPath;
    // The path is read by the string-expression evaluator straight from the statement, not as a
    // single token, and the seconds token is read from where it leaves position.
    evalStringExpr(statement, position, descriptorPath, kLaunchNameContext);

    bool noToken = false;
    const SString argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kLaunchSecond);
    // Narrowed to a short, the type the launch actions take.
    const short seconds = evalShortExpr(argument, kNoContext);

    m_actions.launch(descriptorPath, seconds);
}

void Instructions::executeILaunch(const SString& statement, unsigned& position) {
    bool noToken = false;
    SString argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kILaunchFirst);
    const long fileId = evalLongExpr(argument, kNoContext);

    argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kILaunchSecond);
    const short seconds = evalShortExpr(argument, kNoContext);

    m_actions.ilaunch(fileId, seconds);
}

void Instructions::executeSet(const SString& statement, unsigned& position) {
    // SET takes the whole rest of the statement rather than a token, so both sides may hold
    // blanks; nothing after the command gives an empty string and the malformed message.
    SString assignment = position < statement.length() ? statement.substr(position) : SString();
    trim(assignment, whitespaceChars);
    if (assignment.empty())
        throwException("Malformed SET statement.");

    // Splits at the first '=', so in "x = a=b" the name is x and the value a=b.
    const unsigned equals = assignment.find('=');
    if (equals == SString::npos)
        throwException("SET statement is missing =.");
    SString name = assignment.substr(0, equals);
    trim(name, whitespaceChars);
    SString value = assignment.substr(equals + 1);
    trim(value, whitespaceChars);

    VariableRef variable(m_variables);
    // The left side is resolved first, so a bad variable name is reported before the expression is
    // evaluated.
    variable.init(name, kSetLeftContext);
    // The variable is written only once the whole value has been evaluated.
    evalStringExpr(value, kSetExpressionContext);
    variable.setValue(value, kSetValueContext);
}

void Instructions::executeGoto(const SString& statement, unsigned& position) {
    bool noToken = false;
    const SString label = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kGotoLabel);
    // In a check this value is overwritten by check's loop, so the jump only validates the label.
    m_currentLine = gotoLabel(label);
}

void Instructions::executeJmp0(const SString& statement, unsigned& position) {
    bool noToken = false;
    const SString argument = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kJmp0Value);
    const long value = evalLongExpr(argument, kJmp0ValueContext);

    const SString label = getTokenFromString(statement, position, noToken);
    if (noToken)
        throwException(kJmp0Label);
    // A check cannot know the value, so it looks the label up either way.
    if (value == 0 || m_checkOnly)
        m_currentLine = gotoLabel(label);
}

long Instructions::gotoLabel(const SString& label) const {
    // The label is prefixed with ':' and expanded in place by evalExpr; the result is then
    // compared with each whole statement.
    SString target = ":" + label;
    evalExpr(target, kLabelContext);
    // Only a run knows the variables a computed label is made of.
    if (m_checkOnly && target != ":" + label)
        return m_currentLine;
    // A label that expands to nothing is rejected rather than searched for.
    if (target == ":")
        throwException("Label " + label + " resolved to a blank string. Labels cannot be blank.");

    const StringDeque* script = statements();
    const long count = script ? script->size() : 0;
    // The search covers the whole script, so jumps may go backward, and the first equal statement
    // wins, so a repeated label always reaches its earliest copy.
    for (long i = 0; i < count; ++i) {
        if (script->at(i) == target)
            return i;
    }
    throwException("Label not found (" + label + ")");
}

void Instructions::throwException(const SString& message) const {
    // The exception carries m_currentLine + 1, so the first statement is reported as 1.
    throw InstructionsException(message, m_currentLine + 1);
}
