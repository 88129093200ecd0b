// The expression operations of Instructions: variable substitution and the
// string, numeric and boolean readings of command arguments.
#include "instructions/instructions.h"

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "instructions/variable_ref.h"

void Instructions::evalExpr(SString& expression, const SString& context) const {
    if (expression.empty())
        throwException(context + " " + "Empty expression.");

    const SString written = expression;
    const unsigned lengthLimit = written.length() > g_maxExpressionLength ? written.length() : g_maxExpressionLength;
    unsigned substitutions = 0;
    bool substituted = false;
    do {
        substituted = false;
        unsigned p = expression.find('@');
        while (p != SString::npos) {
            const unsigned q = expression.find('@', p + 1);
            if (q == SString::npos)
                throwException(context + " " + "Invalid variable specification.");

            if (q == p + 1) {
                // "@@": keep one literal at sign and scan on behind it.
                expression.erase(q, 1);
                p = expression.find('@', p + 1);
                continue;
            }

            // A self-referring variable (or a cycle of them) would otherwise
            // grow the text without end.
            if (++substitutions > g_maxSubstitutions)
                throwException(context + " " + "Variable reference loop in expression (" + written + ").");

            VariableRef variable(m_variables);
            variable.init(expression.substr(p + 1, q - p - 1), context);
            expression.replace(p, q - p + 1, variable.getStringValue());
            if (expression.length() > lengthLimit)
                throwException(context + " " + "Expression too long: its variable references expand past " +
                               convertToString(g_maxExpressionLength) + " bytes (" + written + ").");
            substituted = true;
            // Scan the substituted value from its first character: a value
            // that is empty or begins with a reference must not hide the at
            // sign that now stands at p.
            p = expression.find('@', p);
        }
        // At signs left by "@@" or brought in by values are read again as
        // references, but only when this pass replaced something.
    } while (substituted);
}

void Instructions::evalStringExpr(SString& value, const SString& context) const {
    if (value.empty())
        return;

    unsigned position = 0;
    if (value[0] == '"') {
        position = 1;
        value = parseStringArgument(value, position, true);
    } else {
        value = parseStringArgument(value, position, false);
    }
    evalExpr(value, context);
}

void Instructions::evalStringExpr(const SString& statement, unsigned& position, SString& result,
                                  const SString& context) const {
    result.erase();
    const unsigned length = statement.length();
    unsigned i = position;
    while (i < length && isWhitespace(statement[i]))
        ++i;

    SString collected;
    if (i < length && statement[i] == '"') {
        // The quotes stay in the collected text; a doubled quote inside is
        // one quote and does not end the argument.
        collected += '"';
        ++i;
        bool closed = false;
        while (i < length) {
            const char c = statement[i++];
            collected += c;
            if (c != '"')
                continue;
            if (i < length && statement[i] == '"') {
                collected += '"';
                ++i;
            } else {
                closed = true;
                break;
            }
        }
        if (!closed)
            throw LauncherException("Expected ending quote in " + collected + ":  " + context);
        position = i;
    } else {
        while (i < length && !isWhitespace(statement[i]))
            collected += statement[i++];
        // Just behind the whitespace that ended the argument.
        position = i < length ? i + 1 : i;
    }

    result = collected;
    evalStringExpr(result, context);
}

long Instructions::evalLongExpr(const SString& expression, const SString& context) const {
    SString text = expression;
    evalExpr(text, context);
    long value = 0;
    if (!convertToLong(text, value))
        throwException(context + "Invalid numeric expression (" + text + ")");
    return value;
}

short Instructions::evalShortExpr(const SString& expression, const SString& context) const {
    SString text = expression;
    evalExpr(text, context);
    short value = 0;
    if (!convertToShort(text, value))
        throwException(context + " Invalid numeric expression (" + text + ")");
    return value;
}

bool Instructions::evalBoolExpr(const SString& expression, const SString& context) const {
    const long value = evalLongExpr(expression, context);
    if (value == 0)
        return false;
    if (value == 1)
        return true;
    throwException(context + " Invalid boolean value (" + expression + ")");
}
