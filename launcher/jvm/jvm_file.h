#pragma once
// One JVM descriptor: its tags, @TAG@ macro resolution against them, and
// verification of a candidate JVM home.

#include "base/generic_deque.h"
#include "base/sstring.h"
#include "jvm/string_pair.h"
#include "launchscript/jvm_descriptor.h"

class EmbeddedFiles;
class JVMMatch;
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
    JVMMatch* verify(const SString& home, const SString& dir, const SString& name);
    JVMMatch* verifyWithPathHints(const SString& dir, const SString& name);
    JVMMatch* verifyWithPlatformHints(const SString& dir, const SString& name);
    bool performVerify(const SString& home, const SString& dir, const SString& name);
    bool verifyJVMOutput(const SString& output, const StringPairPtrDeque& expected) const;

private:
    TagFile& m_descriptor;
    const EmbeddedFiles& m_launcherFile;
};

using JVMFilePtrDeque = GenericDeque<JVMFile>;
