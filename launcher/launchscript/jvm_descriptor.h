#pragma once
// A JVM descriptor as a launch script reads it: tags by name, and the @TAG@
// macros that stand for them in command text. JVMFile is the launcher's.

#include <string>
#include <vector>

#include "base/sstring.h"
#include "launchscript/macro_handler.h"

class JVMDescriptor : public MacroHandler {
public:
    // The first value of a descriptor tag, empty when absent.
    virtual SString getTagValue(const char* name) const = 0;

    // Replaces the @TAG@ macro text[start..end] (both delimiters included) by
    // the first value of the tag it names, empty when absent; a JVM_HOME value
    // loses one trailing backslash. On return `end` is the position just
    // behind the replacement.
    void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const override;

    // The tags the launcher itself reads from a descriptor or writes into
    // one (DESC, JVM_EXE, JVM_PROPERTIES, the hints, the search and
    // command-building tags, JVM_HOME, JVM_FILE, JVM_TEMP). Other tags mean
    // something only to a launch script that names them.
    static const std::vector<std::string>& knownTags();
};
