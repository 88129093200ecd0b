/*
 * Parses a script's variable reference into a kind letter and a number that LauncherVariables
 * checks, then reads or writes that variable, converting numbers to and from text.
 */
#include "instructions/variable_ref.h"

#include <cctype>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "instructions/launcher_variables.h"

void VariableRef::init(const SString& reference, const SString& context) {
    if (reference.length() < 2)
        throw LauncherException(context + " " +
                                "Variable references must be at least 2 characters (e.g. N1 and S10).");

    // The cast to unsigned char keeps toupper defined for bytes above 127, and uppercasing lets
    // s10 and S10 name the same variable.
    char type = static_cast<char>(std::toupper(static_cast<unsigned char>(reference[0])));
    if (type != 'N' && type != 'S')
        throw LauncherException(context + " " + "Invalid variable reference (" + reference +
                                "). Must use N or S as the variable type, e.g. N2 or S1.");

    SString numberText = reference.substr(1);
    long number = 0;
    // The conversion and the range check fold into one flag, so an unparsable number and an
    // out-of-range one give the same message.
    bool valid = convertToLong(numberText, number) &&
                 (type == 'N' ? m_variables.isValidLongVariable(number) : m_variables.isValidStringVariable(number));
    if (!valid)
        throw LauncherException(context + " " + "Variable number is invalid (" + numberText + ")");

    // Members are set only after every check passes, so a failed init leaves any earlier type and
    // number intact.
    m_type = type;
    m_number = number;
}

void VariableRef::setValue(const SString& value, const SString& context) const {
    if (m_type == 'N') {
        long number = 0;
        if (!convertToLong(value, number))
            throw LauncherException(context + " " + "Invalid numeric expression in " + value);
        m_variables.setLongVariable(m_number, number);
    } else {
        m_variables.setStringVariable(m_number, value);
    }
}

SString VariableRef::getStringValue() const {
    if (m_type == 'N')
        return convertToString(m_variables.getLongVariable(m_number));
    return m_variables.getStringVariable(m_number);
}
