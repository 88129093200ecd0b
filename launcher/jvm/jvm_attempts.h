#pragma once
// The attempts of one search, in the order made: every verification of a
// candidate home against a descriptor, and every candidate refused before it
// could be verified.

#include "jvm/jvm_attempt.h"

class JVMAttempts {
public:
    // The source that the attempts recorded from now on came from (see JVMAttempt::source).
    void setSource(const SString& source) { m_source = source; }
    const SString& source() const { return m_source; }

    // Appends `attempt` with the current source.
    void add(JVMAttempt attempt);
    long size() const { return m_attempts.size(); }
    const JVMAttempt* at(long i) const { return m_attempts.at(i); }
    const JVMAttemptPtrDeque& all() const { return m_attempts; }
    // Forgets every attempt; the source stays.
    void clear() { m_attempts.clear(); }

private:
    SString m_source;
    JVMAttemptPtrDeque m_attempts;
};
