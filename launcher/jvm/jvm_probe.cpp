/*
 * Builds a JVMProbe from one run of the verify class. The asked-for names are copied, and the
 * first output line must equal the magic value. The following lines are stored in order, one value
 * per name, so lookups pair the i-th name with the i-th value. An empty output leaves ran() false
 * and logs nothing.
 */
#include "jvm/jvm_probe.h"

#include "base/text_helpers.h"
#include "log/log.h"

const char* JVMProbe::magicValue() { return "1739021872"; }

JVMProbe::JVMProbe(const SString& executable, const StringDeque& names, int exitStatus, const SString& output)
    : m_executable(executable), m_exitStatus(exitStatus) {
    for (const SString& name : names)
        m_names.push_back(name);
    if (output.empty())
        return;
    unsigned pos = 0;
    SString line;
    readLineFromString(output, pos, line);
    if (line != magicValue()) {
        Log::write("Invalid magic value: " + escapeControlChars(line) + "\n", LOG_ERROR);
        return;
    }
    m_ran = true;
    // Stops at the end of the output or once there are as many values as names, so extra lines are
    // dropped and a short output leaves fewer values than names.
    for (long i = 0; pos < output.length() && i < m_names.size(); ++i) {
        line.erase();
        readLineFromString(output, pos, line);
        m_values.push_back(line);
    }
}

bool JVMProbe::asked(const SString& name) const {
    for (const SString& n : m_names) {
        if (n == name)
            return true;
    }
    return false;
}

bool JVMProbe::value(const SString& name, SString& value) const {
    for (long i = 0; i < m_names.size() && i < m_values.size(); ++i) {
        if (m_names.at(i) == name) {
            value = m_values.at(i);
            return true;
        }
    }
    return false;
}

bool JVMProbe::valueAt(long i, SString& value) const {
    if (!m_values.validIndex(i))
        return false;
    value = m_values.at(i);
    return true;
}
