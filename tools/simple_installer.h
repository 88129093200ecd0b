#pragma once
// The tag files of the common installer: find a JVM of one Java version (or
// version range), then start one main class with the packed jars on the
// class path. `mklauncher --jar ... --main ...` packs them, and a starter
// project (`mklauncher --new`) begins with them.

#include <string>
#include <vector>

class SimpleInstaller {
public:
    // `name` titles the installer; `mainClass` is the class the JVM starts;
    // `java` is what java.specification.version must be: a version range as
    // the launcher reads it ("[17,)" is 17 or later) or one version ("17";
    // 1 to 8 stand for 1.1 to 1.8, as those JVMs report them); each of
    // `javaOptions` is one argument for the JVM before the main class.
    // Throws LauncherException, naming the option, for a value the files
    // cannot carry: an empty one, a line break, a main class that is no Java
    // class name, a Java option holding a macro delimiter (#, %, @).
    SimpleInstaller(const std::string& name, const std::string& mainClass, const std::string& java,
                    const std::vector<std::string>& javaOptions);

    // The names the files are packed under.
    static const char* const instructionsName; // "instructions.tag"
    static const char* const launchScriptName; // "launch.tag"
    static const char* const descriptorName;   // "jvm.tag"

    // Find a JVM, launch with it when found.
    std::string instructions() const;
    // The command: the JVM, the Java options, the companion files' system
    // properties and Java arguments, the class path of the packed jars, the
    // main class; the installer's output goes to the terminal.
    std::string launchScript() const;
    // The JVM: its java.specification.version, found at the usual places or
    // by a scan of the whole disk.
    std::string descriptor() const;

    // The value java.specification.version must have for `java`, and the
    // descriptor's description of it ("Java 17 or later").
    static std::string specificationVersion(const std::string& java);
    static std::string describeJava(const std::string& java);

private:
    std::string m_name;
    std::string m_mainClass;
    std::string m_java;
    std::vector<std::string> m_javaOptions;
};
