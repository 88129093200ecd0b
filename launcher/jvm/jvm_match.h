#pragma once
// One verified JVM: the home that passed verification and the descriptor it
// passed, and the generated descriptor file that hands the JVM on.

#include "base/generic_deque.h"
#include "base/sstring.h"

class TagFile;

class JVMMatch {
public:
    // `descriptor` is not owned and must outlive the match.
    JVMMatch(const SString& home, TagFile& descriptor) : m_home(home), m_descriptor(&descriptor) {}
    virtual ~JVMMatch() = default;
    JVMMatch(const JVMMatch&) = delete;
    JVMMatch& operator=(const JVMMatch&) = delete;

    // The home as it was given to verification (no separator added).
    const SString& getJVMHome() const { return m_home; }
    TagFile& getTagFile() const { return *m_descriptor; }

    // Writes a copy of the descriptor, with JVM_HOME = this home, JVM_FILE =
    // the new file's path and JVM_TEMP = 0, to a new temporary file registered
    // for removal at exit; returns its path. The descriptor keeps those three
    // values afterwards. Throws LauncherException when no temporary file can be
    // created; an unwritable file is returned all the same.
    SString writeNewJVMFile();

private:
    SString m_home;
    TagFile* m_descriptor;
};

using JVMMatchPtrDeque = GenericDeque<JVMMatch>;
