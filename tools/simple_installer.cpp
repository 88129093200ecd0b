#include "simple_installer.h"

#include <cctype>

#include "base/launcher_exception.h"
#include "instructions/instructions.h"
#include "launchscript/launch_script.h"
#include "tagfile/tag_file.h"

const char* const SimpleInstaller::instructionsName = "instructions.tag";
const char* const SimpleInstaller::launchScriptName = "launch.tag";
const char* const SimpleInstaller::descriptorName = "jvm.tag";

namespace {

[[noreturn]] void refuse(const std::string& option, const std::string& value, const std::string& reason) {
    throw LauncherException(SString((option + " \"" + value + "\": " + reason).c_str()));
}

bool hasControlCharacter(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// Letters, digits, _ and $, and bytes of non-ASCII letters, in dotted
// identifiers that do not begin with a digit.
bool isJavaClassName(const std::string& text) {
    bool atStart = true;
    for (unsigned char c : text) {
        if (c == '.') {
            if (atStart)
                return false;
            atStart = true;
            continue;
        }
        bool letter = std::isalpha(c) || c == '_' || c == '$' || c >= 0x80;
        if (!letter && !(std::isdigit(c) && !atStart))
            return false;
        atStart = false;
    }
    return !atStart;
}

bool isPlainVersion(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (unsigned char c : text) {
        if (!std::isdigit(c) && c != '.')
            return false;
    }
    return text.back() != '.';
}

// One word of the command for /bin/sh: as it is when it holds nothing the
// shell would read, else between double quotes with \, ", $ and ` escaped.
std::string shellWord(const std::string& text) {
    bool plain = !text.empty();
    for (unsigned char c : text) {
        if (!std::isalnum(c) && std::string("_-.,/:=+").find(static_cast<char>(c)) == std::string::npos)
            plain = false;
    }
    if (plain)
        return text;
    std::string word = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            word += '\\';
        word += c;
    }
    return word + "\"";
}

}  // namespace

SimpleInstaller::SimpleInstaller(const std::string& name, const std::string& mainClass, const std::string& java,
                                 const std::vector<std::string>& javaOptions)
    : m_name(name), m_mainClass(mainClass), m_java(java), m_javaOptions(javaOptions) {
    if (name.empty() || hasControlCharacter(name))
        refuse("--name", name, "give a name of one line");
    if (!isJavaClassName(mainClass))
        refuse("--main", mainClass, "give the class name of the main class, such as com.example.Main");
    if (java.empty() || hasControlCharacter(java) || java.find_first_of(" \t") != std::string::npos)
        refuse("--java", java, "give a version such as 17 or a version range such as [17,)");
    for (const std::string& option : javaOptions) {
        if (option.empty() || hasControlCharacter(option))
            refuse("--java-option", option, "give one argument for the JVM, of one line");
        if (option.find_first_of("#%@") != std::string::npos)
            refuse("--java-option", option,
                   "the launch script reads #, % and @ as macros; write such an option into the launch script "
                   "yourself");
    }
}

std::string SimpleInstaller::specificationVersion(const std::string& java) {
    // JVMs up to 8 report their specification version as 1.x.
    if (java.size() == 1 && java[0] >= '1' && java[0] <= '8')
        return "1." + java;
    return java;
}

std::string SimpleInstaller::describeJava(const std::string& java) {
    const std::string version = specificationVersion(java);
    if (isPlainVersion(version))
        return "Java " + java;
    if (version.size() > 3 && version[0] == '[' && version.compare(version.size() - 2, 2, ",)") == 0 &&
        isPlainVersion(version.substr(1, version.size() - 3)))
        return "Java " + version.substr(1, version.size() - 3) + " or later";
    return "Java " + version;
}

std::string SimpleInstaller::instructions() const {
    TagFile tags;
    for (const char* statement : {"INITIALIZE_UI", "FIND_JVM 1 1", "JMP0 @N1@ end", "LAUNCH @S2@ 0", ":end"})
        tags.appendTagValue(Instructions::g_instructionsTag, statement);
    return tags.toText().str();
}

std::string SimpleInstaller::launchScript() const {
    std::string command = "exec \"@JVM_HOME@/@JVM_EXE@\"";
    for (const std::string& option : m_javaOptions)
        command += " " + shellWord(option);
    // What whoever runs the installer adds, without a new launcher file:
    // JAVA_OPTS, split into words by /bin/sh, then the companion files.
    command += " $JAVA_OPTS %RUNTIME_SYSTEMPROP%() %RUNTIME_JAVAARGS%() %CP%() " + shellWord(m_mainClass);
    TagFile tags;
    tags.setTagValue(LaunchScript::descriptionTag, m_name.c_str());
    tags.setBoolTagValue(LaunchScript::displayConsoleTag, true);
    // The writer would quote the command for its double quotes and double
    // them; a value that does not begin with a quote reads back as it
    // stands, and authors read and edit this line.
    return tags.toText().str() + LaunchScript::commandTag + ":  " + command + "\n";
}

std::string SimpleInstaller::descriptor() const {
    TagFile tags;
    tags.setTagValue("DESC", describeJava(m_java).c_str());
    tags.setTagValue("JVM_EXE", "bin/java");
    tags.appendTagValue("JVM_PROPERTIES", ("java.specification.version=" + specificationVersion(m_java)).c_str());
    // /usr/bin/java is the system's default Java on most Linux systems.
    tags.appendTagValue("PATH_HINT", "usr");
    tags.appendTagValue("PATH_HINT", "usr/lib/jvm/default-java");
    tags.setBoolTagValue("SEARCH_ALL", true);
    tags.setTagValue("CLASSPATH", "-classpath ");
    tags.setTagValue("CLASSPATH_SEPARATOR", ":");
    tags.setTagValue("SYSTEM", "-D");
    tags.setTagValue("SYSTEM_SEPARATOR", "=");
    return tags.toText().str();
}
