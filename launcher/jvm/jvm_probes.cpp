/*
 * Keeps one JVMProbe per executable path, plus the list of wanted names; addOnce keeps each name
 * list free of duplicates in first-seen order.
 */
#include "jvm/jvm_probes.h"

#include <cstdlib>

namespace {
void addOnce(StringDeque& names, const SString& name) {
    for (const SString& n : names) {
        if (n == name)
            return;
    }
    names.push_back(name);
}
} // namespace

void JVMProbes::want(const SString& name) { addOnce(m_wanted, name); }

const JVMProbe* JVMProbes::find(const SString& executable) const {
    for (long i = 0; i < m_probes.size(); ++i) {
        if (m_probes.at(i)->executable() == executable)
            return m_probes.at(i);
    }
    return nullptr;
}

// For example, earlier {os.name}, wanted {java.version, java.vendor} and needed {os.arch,
// java.vendor} give os.name, java.version, java.vendor, os.arch.
StringDeque JVMProbes::namesFor(const SString& executable, const StringDeque& needed) const {
    StringDeque names;
    if (const JVMProbe* earlier = find(executable)) {
        for (const SString& name : earlier->names())
            addOnce(names, name);
    }
    for (const SString& name : m_wanted)
        addOnce(names, name);
    for (const SString& name : needed)
        addOnce(names, name);
    return names;
}

// The old entry is erased and the new one pushed last, so find returns the newest run, while
// m_runCount still counts the replaced one.
const JVMProbe& JVMProbes::keep(std::unique_ptr<JVMProbe> probe) {
    ++m_runCount;
    for (long i = 0; i < m_probes.size(); ++i) {
        if (m_probes.at(i)->executable() == probe->executable()) {
            m_probes.erase(i);
            break;
        }
    }
    m_probes.push_back(std::move(probe));
    return *m_probes.back();
}

SString JVMProbes::physicalPath(const SString& path) {
    // realpath with a null buffer allocates its result, hence free as the deleter; a null return
    // falls back to the unchanged path.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? SString(resolved.get()) : path;
}
