#pragma once
// An error of the instructions interpreter: a message and the 1-based number
// of the failing statement within the INSTRUCTIONS values (labels and
// comments counted, blank lines of the file not). Deliberately not a
// LauncherException, so that the launcher can add the statement number.

#include "base/sstring.h"

class InstructionsException {
public:
    InstructionsException(const SString& message, long lineNumber)
        : m_message(message), m_lineNumber(lineNumber) {}
    virtual ~InstructionsException();

    const SString& message() const { return m_message; }
    long lineNumber() const { return m_lineNumber; }

    SString m_message;
    long m_lineNumber;
};
