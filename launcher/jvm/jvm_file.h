#pragma once
// One JVM descriptor: its tags, @TAG@ macro resolution against them, and
// verification of a candidate JVM home.

#include "base/generic_deque.h"
#include "base/sstring.h"
#include "base/string_deque.h"
#include "jvm/jvm_attempt.h"
#include "jvm/string_pair.h"
#include "launchscript/jvm_descriptor.h"

class EmbeddedFiles;
class JVMAttempts;
class JVMMatch;
class JVMProbe;
class JVMProbes;
class TagFile;

// The tag of expected system properties.
extern const char* jvmPropertiesTag;

class JVMFile : public JVMDescriptor {
public:
    // Neither is owned; both must outlive this object. Verification runs its
    // command as a launch script of `launcherFile`: in that file's directory,
    // with its companion files.
    JVMFile(TagFile& descriptor, const EmbeddedFiles& launcherFile)
        : m_descriptor(descriptor), m_launcherFile(launcherFile) {}

    TagFile& getTagFile() const { return m_descriptor; }
    SString getTagValue(const char* name) const override;

    // `text` with every @TAG@ replaced by the descriptor's tag value.
    SString resolve(const SString& text) const { return MacroHandler::resolve(text, '@'); }

    // --- Verification; `dir` and `name` are the verify class's directory and
    // class name, each in double quotes. A match is a new object the caller owns.
    JVMMatch* verify(const SString& dir, const SString& name);
    // Verifies one home; every outcome but an empty home or JVM_EXE is
    // recorded in the attempts given to setAttempts, if any.
    JVMMatch* verify(const SString& home, const SString& dir, const SString& name);
    JVMMatch* verifyWithPathHints(const SString& dir, const SString& name);
    // The homes the path hints name, in the order verifyWithPathHints tries
    // them: each hint below each search partition.
    StringDeque pathHintHomes() const;
    JVMMatch* verifyWithPlatformHints(const SString& dir, const SString& name);
    // Runs the verify class on the JVM below `home` and checks its output.
    // With the runs given to setProbes, a JVM executable (by its physical
    // path) that ran already for the properties asked for is not started
    // again: its kept values are checked instead. Why a home was refused is
    // left in verdict().
    bool performVerify(const SString& home, const SString& dir, const SString& name);
    bool verifyJVMOutput(const SString& output, const StringPairPtrDeque& expected) const;
    // Runs the verify class with the JVM below `home`, asking for `names` in
    // order; the command is built from this descriptor's tags. Hands back the
    // captured standard output and returns the command's exit status.
    int runVerifyClass(const SString& home, const SString& dir, const SString& name, const StringDeque& names,
                       SString& output);

    // The runs kept for the whole launcher run (not owned; null: every
    // verification starts its JVM).
    void setProbes(JVMProbes* probes) { m_probes = probes; }
    JVMProbes* probes() const { return m_probes; }
    // Where verify(home, ...) records its outcomes (not owned; null: nowhere).
    void setAttempts(JVMAttempts* attempts) { m_attempts = attempts; }
    // The outcome of the last performVerify: ACCEPTED, DID_NOT_RUN or
    // PROPERTY_MISMATCH, with the home, DESC and details filled in.
    const JVMAttempt& verdict() const { return m_verdict; }
    // The expected properties: each JVM_PROPERTIES value with an "=", its
    // name and expected value trimmed; with `warn`, a value without "=" is
    // logged as invalid.
    void expectedProperties(StringPairPtrDeque& expected, bool warn) const;

private:
    void record(const JVMAttempt& attempt) const;
    JVMAttempt attempt(const SString& home, JVMAttempt::Outcome outcome) const;
    // Matches what `probe` reported for `home` against `expected`, filling in m_verdict.
    bool judge(const SString& home, const JVMProbe& probe, const StringPairPtrDeque& expected);

    TagFile& m_descriptor;
    const EmbeddedFiles& m_launcherFile;
    JVMProbes* m_probes = nullptr;
    JVMAttempts* m_attempts = nullptr;
    JVMAttempt m_verdict;
};

using JVMFilePtrDeque = GenericDeque<JVMFile>;
