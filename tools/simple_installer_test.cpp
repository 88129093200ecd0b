// The tag files of an installer made from a jar, a main class and a Java version.
#include "simple_installer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/file_ptr.h"
#include "base/launcher_exception.h"
#include "payload/file_index_entry.h"
#include "payload_checker.h"
#include "tagfile/tag_file.h"

namespace {

// Opens the text as an in-memory FILE stream so that TagFile::load parses it just as it would a
// packed file. fmemopen takes a non-const pointer, but "rb" only reads. The text must stay alive
// until load returns.
std::unique_ptr<TagFile> parse(const std::string& text, const char* name) {
    auto tags = std::make_unique<TagFile>();
    FilePtr file(::fmemopen(const_cast<char*>(text.data()), text.size(), "rb"));
    tags->load(file.get(), name, 0, -1);
    return tags;
}

TEST(SimpleInstallerTest, WritesTheThreeFilesOfTheCommonInstaller) {
    // The option with a blank in it is double-quoted in COMMAND and -Xmx512m stays bare. The range
    // "[17,)" passes unchanged into JVM_PROPERTIES and is described as "Java 17 or later".
    const SimpleInstaller installer("My App", "com.example.Main", "[17,)", {"-Xmx512m", "-Dapp.title=My App"});
    EXPECT_EQ(installer.instructions(), "INSTRUCTIONS:\n"
                                        "  INITIALIZE_UI\n"
                                        "  FIND_JVM 1 1\n"
                                        "  JMP0 @N1@ end\n"
                                        "  LAUNCH @S2@ 0\n"
                                        "  :end\n"
                                        "/:\n");
    // The options given come directly after the JVM, ahead of $JAVA_OPTS and the runtime macros,
    // the class path and the main class.
    EXPECT_EQ(installer.launchScript(),
              "DESC:  My App\n"
              "DISPLAY_CONSOLE:  1\n"
              "COMMAND:  exec \"@JVM_HOME@/@JVM_EXE@\" -Xmx512m \"-Dapp.title=My App\" $JAVA_OPTS %RUNTIME_SYSTEMPROP%() "
              "%RUNTIME_JAVAARGS%() %CP%() com.example.Main\n");
    EXPECT_EQ(installer.descriptor(), "DESC:  Java 17 or later\n"
                                      "JVM_EXE:  bin/java\n"
                                      "JVM_PROPERTIES:  java.specification.version=[17,)\n"
                                      "PATH_HINT:\n"
                                      "  usr\n"
                                      "  usr/lib/jvm/default-java\n"
                                      "/:\n"
                                      "SEARCH_ALL:  1\n"
                                      "CLASSPATH:  \"-classpath \"\n"
                                      "CLASSPATH_SEPARATOR:  :\n"
                                      "SYSTEM:  -D\n"
                                      "SYSTEM_SEPARATOR:  =\n");
}

TEST(SimpleInstallerTest, TheFilesReadBackAsWrittenAndPassTheChecks) {
    // The name holds a double quote and ends in a blank. The main class and the options hold $,
    // double quotes, a backslash and backticks, each of which /bin/sh treats specially inside
    // double quotes.
    const SimpleInstaller installer("Quote \" and blank ", "a.b$C", "11", {"-Dpath=$HOME/a b", "-Dq=\"x\\y`z`\""});
    auto instructions = parse(installer.instructions(), "instructions.tag");
    auto launchScript = parse(installer.launchScript(), "launch.tag");
    auto descriptor = parse(installer.descriptor(), "jvm.tag");
    // The trailing blank of the name survives the write and read back.
    EXPECT_EQ(launchScript->getTagValue("DESC", 0), "Quote \" and blank ");
    // Each option and the class reach /bin/sh as one word of their own.
    EXPECT_EQ(launchScript->getTagValue("COMMAND", 0),
              "exec \"@JVM_HOME@/@JVM_EXE@\" \"-Dpath=\\$HOME/a b\" \"-Dq=\\\"x\\\\y\\`z\\`\\\"\" "
              "$JAVA_OPTS %RUNTIME_SYSTEMPROP%() %RUNTIME_JAVAARGS%() %CP%() \"a.b\\$C\"");
    // Versions from 9 on go into JVM_PROPERTIES as given.
    EXPECT_EQ(descriptor->getTagValue("JVM_PROPERTIES", 0), "java.specification.version=11");

    // The verify class is registered with no tag file of its own. The findings are compared as
    // formatted text, so a failure prints each one rather than just a count.
    PayloadChecker checker;
    checker.addFile(FILE_TYPE_INSTRUCTIONS, "instructions.tag", instructions.get());
    checker.addFile(FILE_TYPE_LAUNCH_SCRIPT, "launch.tag", launchScript.get());
    checker.addFile(FILE_TYPE_JVM, "jvm.tag", descriptor.get());
    checker.addFile(FILE_TYPE_VERIFY_CLASS, "JVMVerify.class", nullptr);
    std::vector<std::string> findings;
    for (const PayloadChecker::Finding& finding : checker.check("setup.bin"))
        findings.push_back(PayloadChecker::format(finding));
    EXPECT_EQ(findings, std::vector<std::string>{});
}

// Ranges and versions 9 and up pass through unchanged, and 8 becomes 1.8. Only a range open at the
// top gets the "or later" wording; any other range is shown as written.
TEST(SimpleInstallerTest, JavaVersionsAsJvmsReportThem) {
    struct Row {
        const char* java;
        const char* specificationVersion;
        const char* description;
    } rows[] = {
        // ranges stay as given
        {"[17,)", "[17,)", "Java 17 or later"},
        {"[11,17)", "[11,17)", "Java [11,17)"},
        {"[1.8,)", "[1.8,)", "Java 1.8 or later"},
        // plain versions from 9 on are what the JVM reports
        {"17", "17", "Java 17"},
        {"21", "21", "Java 21"},
        // JVMs up to 8 report 1.x
        {"8", "1.8", "Java 8"},
        {"1.8", "1.8", "Java 1.8"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SimpleInstaller::specificationVersion(row.java), row.specificationVersion) << row.java;
        EXPECT_EQ(SimpleInstaller::describeJava(row.java), row.description) << row.java;
    }
}

// Each row holds one value the files cannot carry, and the message names the option and quotes
// that value.
TEST(SimpleInstallerTest, ValuesTheFilesCannotCarryAreRefused) {
    struct Row {
        std::string name, mainClass, java;
        std::vector<std::string> options;
        std::string message;
    } rows[] = {
        // a name of two lines
        {"a\nb", "Main", "17", {}, "--name \"a\nb\": give a name of one line"},
        // class names as Java has them
        {"App", "com.example.", "17", {}, "--main \"com.example.\": give the class name of the main class, such as "
                                          "com.example.Main"},
        {"App", "1Main", "17", {}, "--main \"1Main\": give the class name of the main class, such as "
                                   "com.example.Main"},
        {"App", "com/example/Main", "17", {}, "--main \"com/example/Main\": give the class name of the main "
                                              "class, such as com.example.Main"},
        // a version with a blank
        {"App", "Main", "[17, 21)", {}, "--java \"[17, 21)\": give a version such as 17 or a version range such "
                                        "as [17,)"},
        // an empty option, and options the launch script would read as macros
        {"App", "Main", "17", {""}, "--java-option \"\": give one argument for the JVM, of one line"},
        {"App", "Main", "17", {"-Dp=100%"}, "--java-option \"-Dp=100%\": the launch script reads #, % and @ as "
                                            "macros; write such an option into the launch script yourself"},
        {"App", "Main", "17", {"-Dmail=a@b"}, "--java-option \"-Dmail=a@b\": the launch script reads #, % and @ as "
                                              "macros; write such an option into the launch script yourself"},
    };
    for (const Row& row : rows) {
        try {
            // If the constructor does not throw, ADD_FAILURE records it and the loop goes on to
            // the next row; otherwise the message must match exactly.
            SimpleInstaller(row.name, row.mainClass, row.java, row.options);
            ADD_FAILURE() << "accepted: " << row.message;
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.message().str(), row.message);
        }
    }
}

}  // namespace
