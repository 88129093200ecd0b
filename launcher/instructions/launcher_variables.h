#pragma once
// The launcher's variables as the instructions interpreter reaches them:
// string variables S1 ... S10 and numeric variables N1 ... N5 by their
// 1-based number. The launcher implements them with its class-wide
// variables; a test gives variables of its own.

#include "base/sstring.h"

class LauncherVariables {
public:
    virtual ~LauncherVariables() = default;

    // S1 ... S10 and N1 ... N5.
    static const long stringVariableCount = 10;
    static const long longVariableCount = 5;

    virtual bool isValidStringVariable(long n) const = 0;
    virtual bool isValidLongVariable(long n) const = 0;
    // Each access throws LauncherException for a number that is not valid.
    virtual SString getStringVariable(long n) const = 0;
    virtual void setStringVariable(long n, const SString& value) = 0;
    virtual long getLongVariable(long n) const = 0;
    virtual void setLongVariable(long n, long value) = 0;
};
