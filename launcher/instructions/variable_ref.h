#pragma once
// Names one launcher variable (N1-N5 or S1-S10) as a script writes it and
// reads or writes its value. Made empty; init() fills it.

#include "base/sstring.h"

class LauncherVariables;

class VariableRef {
public:
    // The variables named are those of `variables` (not owned; it must
    // outlive this object).
    explicit VariableRef(LauncherVariables& variables) : m_variables(variables) {}

    // Parses a reference such as N1 or s10 (the kind letter in either case;
    // the number as "%ld" reads it, so trailing text is ignored). Throws
    // LauncherException with context + " " + the detail for a reference that
    // is shorter than 2 characters, has a kind other than N or S, or has a
    // number that is not valid for its kind.
    void init(const SString& reference, const SString& context);

    // Stores value: converted with "%ld" into a numeric variable (throws
    // LauncherException context + " Invalid numeric expression in " + value
    // when it is not a number; nothing is changed then), unchanged into a
    // string variable. Requires a successful init().
    void setValue(const SString& value, const SString& context) const;

    // A numeric variable as decimal text, a string variable as stored.
    // Requires a successful init().
    SString getStringValue() const;

    // 'N', 'S', or '\0' before init().
    char type() const { return m_type; }
    // The 1-based variable number; 0 before init().
    long number() const { return m_number; }

private:
    LauncherVariables& m_variables;
    char m_type = '\0';
    long m_number = 0;
};
