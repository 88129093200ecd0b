#pragma once
// What one JVM executable reported when it ran the verify class: whether the
// class ran at all, and the value of every property that run asked for.

#include "base/generic_deque.h"
#include "base/sstring.h"
#include "base/string_deque.h"

class JVMProbe {
public:
    // A run of the verify class in `executable` (the key: the executable's
    // physical path) that asked for `names` in this order, ended with
    // `exitStatus` and printed `output`. The output is read as the verify
    // class prints it: the magic line, then one value per name. Logs the
    // error "Invalid magic value: <first line>" when the first line is
    // something else; an empty output is logged by nobody.
    JVMProbe(const SString& executable, const StringDeque& names, int exitStatus, const SString& output);

    const SString& executable() const { return m_executable; }
    // The names the run asked for, in order.
    const StringDeque& names() const { return m_names; }
    // True when the run asked for `name`.
    bool asked(const SString& name) const;
    // True when the verify class ran: the output began with the magic line.
    bool ran() const { return m_ran; }
    int exitStatus() const { return m_exitStatus; }
    // The value printed for `name`; false when the run did not ask for it or
    // its output ended before that line (such a property is not checked).
    bool value(const SString& name, SString& value) const;
    // The i-th value printed; false when the output ended before it.
    bool valueAt(long i, SString& value) const;

    // The verify class's first line: what tells its output from anything else.
    static const char* magicValue();

private:
    SString m_executable;
    StringDeque m_names;
    StringDeque m_values;
    int m_exitStatus;
    bool m_ran = false;
};

using JVMProbePtrDeque = GenericDeque<JVMProbe>;
