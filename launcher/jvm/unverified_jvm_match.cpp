/*
 * Collects the distinct candidate homes of each descriptor and routes each found home to that
 * descriptor's entry.
 */
#include "jvm/unverified_jvm_match.h"

void UnverifiedJVMMatch::addJVMHome(const SString& home) {
    for (const SString& known : m_homes) {
        if (known == home)
            return;
    }
    m_homes.push_back(home);
}

void UnverifiedJVMMatchPtrDeque::addMatch(const JVMFile& descriptor, const SString& home) {
    for (long i = 0; i < size(); ++i) {
        UnverifiedJVMMatch* entry = at(i);
        // The match is by identity, and the return leaves any later entries for the same
        // descriptor untouched.
        if (entry->equals(descriptor)) {
            entry->addJVMHome(home);
            return;
        }
    }
}
