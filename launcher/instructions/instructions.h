#pragma once
// The instructions script: the values of the INSTRUCTIONS tag of a tag file,
// one statement each, run in order against the launcher's variables and
// actions. Statements are labels (":name"), comments ("//" as its own word)
// and the commands FIND_JVM, VERIFY, INSTALL_JVM, LAUNCH, ILAUNCH,
// INITIALIZE_UI, SET, GOTO and JMP0. Arguments are expressions: text in which
// variable references such as @N1@ or @S10@ are replaced by the values.

#include <vector>

#include "base/sstring.h"

class LauncherActions;
class LauncherVariables;
class StringDeque;
class TagFile;

class Instructions {
public:
    // "INSTRUCTIONS": the tag that holds the statements.
    static const char* const g_instructionsTag;

    // A string variable substitution that has not settled after this many
    // replacements within one expression is taken as a reference loop.
    static const unsigned g_maxSubstitutions = 4096;
    // Length the expanded text of one expression may reach (or its own
    // length, when written longer). Every substitution moves the rest of the
    // text, so without it a long value holding its own reference would take
    // time quadratic in g_maxSubstitutions times that value.
    static const unsigned g_maxExpressionLength = 256 * 1024;

    // Binds the script to the actions its commands call and the variables its
    // references name; none of them is owned, all must outlive this object.
    Instructions(const TagFile& tagFile, LauncherActions& actions, LauncherVariables& variables);

    // Runs the script from its first statement until the statement index
    // passes the last one. A script error throws InstructionsException with
    // the statement number; variable reference errors, unterminated quoted
    // arguments and failures of the actions throw LauncherException. Effects
    // of the statements before the failing one stay.
    void execute();

    // One fault that check found: the statement (0 = first value of the
    // tag) and the message a run would stop with there.
    struct Fault {
        long statement;
        SString message;
    };

    // Reads every statement of the script the way execute does, without
    // calling an action or taking a jump: commands, their arguments, SET
    // statements, variable references and the labels GOTO and JMP0 name
    // (JMP0's whatever its value). A label computed from a variable is not
    // looked up. Variables read as 0 (numeric) and "0" (string), so a value
    // that only a run can know passes. Returns the faults in statement
    // order, at most one per statement.
    static std::vector<Fault> check(const TagFile& tagFile);

    // Index of the first statement equal to ":" + label after variable
    // references in it are replaced. Throws InstructionsException
    // "Label <label> resolved to a blank string. Labels cannot be blank."
    // or "Label not found (<label>)" (label as written).
    long gotoLabel(const SString& label) const;

    // Throws InstructionsException(message, number of the current statement).
    [[noreturn]] void throwException(const SString& message) const;

    // --- Expressions ------------------------------------------------------------
    // Every operation puts `context` in front of the messages it raises.

    // Replaces variable references in place; "@@" stands for one literal at
    // sign in an expression that holds no reference. Throws
    // InstructionsException context + " Empty expression." for empty text,
    // context + " Invalid variable specification." for an unmatched at sign,
    // context + " Variable reference loop in expression (<expression>)." when
    // substitution does not settle within g_maxSubstitutions replacements,
    // context + " Expression too long: its variable references expand past
    // 262144 bytes (<expression>)." when the text outgrows
    // g_maxExpressionLength; reference errors are LauncherException from
    // VariableRef::init.
    void evalExpr(SString& expression, const SString& context) const;

    // Unquotes a value in place (a leading double quote starts a quoted
    // string in which "" is one quote; otherwise the value is cut at its first
    // whitespace) and replaces its references. An empty value stays empty.
    void evalStringExpr(SString& value, const SString& context) const;

    // Reads one string argument of `statement` from `position` (leading
    // whitespace skipped; a double-quoted argument runs to its closing quote
    // and leaves position just behind it, an unquoted one ends at whitespace
    // and leaves position just behind that) and evaluates it into `result`.
    // An argument whose quote is still open at the end throws
    // LauncherException "Expected ending quote in <text>:  <context>".
    void evalStringExpr(const SString& statement, unsigned& position, SString& result,
                        const SString& context) const;

    // The expression with its references replaced, read as "%ld"; throws
    // InstructionsException context + "Invalid numeric expression (<text>)".
    long evalLongExpr(const SString& expression, const SString& context) const;
    // As evalLongExpr with "%hd"; the detail is " Invalid numeric expression (<text>)".
    short evalShortExpr(const SString& expression, const SString& context) const;
    // 0 is false, 1 is true; any other number throws InstructionsException
    // context + " Invalid boolean value (<expression as written>)".
    bool evalBoolExpr(const SString& expression, const SString& context) const;

    // Index of the statement being executed (0 = first value of the tag).
    long currentLine() const { return m_currentLine; }

private:
    void executeStatement(const SString& statement);
    void executeFindJVM(const SString& statement, unsigned& position);
    void executeVerify(const SString& statement, unsigned& position);
    void executeInstallJVM(const SString& statement, unsigned& position);
    void executeLaunch(const SString& statement, unsigned& position);
    void executeILaunch(const SString& statement, unsigned& position);
    void executeSet(const SString& statement, unsigned& position);
    void executeGoto(const SString& statement, unsigned& position);
    void executeJmp0(const SString& statement, unsigned& position);
    // The statements, or null when the tag file has none.
    StringDeque* statements() const;

    const TagFile& m_tagFile;
    LauncherActions& m_actions;
    LauncherVariables& m_variables;
    long m_currentLine = 0;
    // Set by check: jumps look their label up but the script runs no further.
    bool m_checkOnly = false;
};
