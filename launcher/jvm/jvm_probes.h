#pragma once
// The verify class's runs of one launcher run, one per JVM executable:
// whatever number of descriptors try a JVM, it starts once, asked for every
// property any of them wants, and each descriptor is matched against the
// values kept here.

#include <memory>

#include "base/sstring.h"
#include "base/string_deque.h"
#include "jvm/jvm_probe.h"

class JVMProbes {
public:
    // Adds `name` (once) to the properties every run asks for, after those
    // added before: the descriptors' expected properties, and whatever a
    // listing wants to show.
    void want(const SString& name);
    const StringDeque& wanted() const { return m_wanted; }

    // The run kept for `executable` (a physical path), or null.
    const JVMProbe* find(const SString& executable) const;
    // The names a new run of `executable` must ask for so that it also covers
    // `needed`: the earlier run's names, the wanted ones and `needed`, each
    // once, in that order.
    StringDeque namesFor(const SString& executable, const StringDeque& needed) const;
    // Keeps `probe`, replacing an earlier run of the same executable.
    const JVMProbe& keep(std::unique_ptr<JVMProbe> probe);
    // How many runs were kept in all (replaced ones included).
    long runCount() const { return m_runCount; }

    // The physical path of `path`: every link followed, no "." or "..". The
    // path itself when it cannot be resolved (it does not exist).
    static SString physicalPath(const SString& path);

private:
    StringDeque m_wanted;
    JVMProbePtrDeque m_probes;
    long m_runCount = 0;
};
