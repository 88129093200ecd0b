#pragma once
// Candidate homes the disk scan found for one descriptor, awaiting verification.

#include "base/generic_deque.h"
#include "base/sstring.h"
#include "base/string_deque.h"

class JVMFile;

class UnverifiedJVMMatch {
public:
    // No homes yet; `descriptor` is not owned.
    explicit UnverifiedJVMMatch(JVMFile& descriptor) : m_descriptor(&descriptor) {}

    // Appends `home` unless an equal string (byte for byte) is already listed.
    void addJVMHome(const SString& home);
    // True when this entry is for that very descriptor object (identity, not content).
    bool equals(const JVMFile& descriptor) const { return m_descriptor == &descriptor; }

    JVMFile& getJVMFile() const { return *m_descriptor; }
    // The homes in the order found.
    const StringDeque& getJVMHomes() const { return m_homes; }

private:
    JVMFile* m_descriptor;
    StringDeque m_homes;
};

class UnverifiedJVMMatchPtrDeque : public GenericDeque<UnverifiedJVMMatch> {
public:
    // Adds `home` to the first entry for `descriptor`; nothing when there is none.
    void addMatch(const JVMFile& descriptor, const SString& home);
};
