/*
 * Replaces one @TAG@ macro by the descriptor's first value for that tag, and lists the tags the
 * launcher itself uses; processMacro reports through `end` where scanning may go on.
 */
#include "launchscript/jvm_descriptor.h"

void JVMDescriptor::processMacro(SString& text, char, unsigned start, unsigned& end) const {
    SString name(text, start + 1, end - start - 1);
    SString value = getTagValue(name.c_str());
    // Homes written on other systems may end in a backslash; commands append
    // their own separator after @JVM_HOME@.
    if (name == "JVM_HOME" && !value.empty() && value[value.length() - 1] == '\\')
        value.erase(value.length() - 1);
    text.replace(start, end - start + 1, value);
    // Example: "@X@" at start 4 and end 6 with value "abc" puts "abc" at 4..6, and end becomes 7,
    // just past it.
    end = start + value.length();
}

const std::vector<std::string>& JVMDescriptor::knownTags() {
    static const std::vector<std::string> tags = {
        "DESC", "JVM_EXE", "JVM_HOME", "JVM_PROPERTIES", "PATH_HINT", "PLATFORM_HINT", "SEARCH_ALL",
        "SEARCH_INSTALLED", "JVM_FILE", "JVM_TEMP", "JVM_CLASSPATH", "CLASSPATH", "CLASSPATH_SEPARATOR",
        "USE_CP_ENV_VAR", "CP_ENV_VAR", "SYSTEM", "SYSTEM_SEPARATOR",
    };
    return tags;
}
