// The Java homes a machine names, found in a test tree that stands for the
// machine (its system folders below a root of the test's own, "~" a folder
// of the test's own).
#include "jvm/installed_jvms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "jvm/jvm_test_support.h"
#include "testing/temp_dir.h"

namespace {

using Candidates = std::vector<std::pair<std::string, std::string>>;

class InstalledJVMsTest : public ::testing::Test {
protected:
    // A directory holding an executable bin/java (a shell script).
    std::string jdk(const std::string& path) {
        const std::string home = dir.file(path);
        jvmtest::writeFile(home + "/bin/java", "#!/bin/sh\nexit 0\n", 0755);
        return home;
    }
    std::string link(const std::string& target, const std::string& path) {
        const std::string at = dir.file(path);
        jvmtest::makeDirs(std::filesystem::path(at).parent_path().string());
        std::filesystem::create_symlink(target, at);
        return at;
    }
    InstalledJVMs::Environment environment() const {
        InstalledJVMs::Environment env;
        env.root = SString(dir.file("root").c_str());
        env.userHome = SString(dir.file("home").c_str());
        env.path = "";
        return env;
    }
    static Candidates found(const InstalledJVMs::Environment& env) {
        JVMCandidatePtrDeque out;
        InstalledJVMs::find(env, out);
        Candidates result;
        for (long i = 0; i < out.size(); ++i)
            result.emplace_back(out.at(i)->home.str(), out.at(i)->source.str());
        return result;
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        StringDeque deque;
        for (const std::string& name : names)
            deque.push_back(SString(name.c_str()));
        InstalledJVMs::sortEntries(deque);
        std::vector<std::string> out;
        for (const SString& name : deque)
            out.push_back(name.str());
        return out;
    }

    TempDir dir;
};

TEST_F(InstalledJVMsTest, SourcesComeInTheirOrderAndEveryFolderEntryIsACandidate) {
    const std::string javaHome = jdk("env/java-home");
    const std::string jdkHome = jdk("env/jdk-home");
    const std::string onPath = jdk("root/usr/lib/jvm/java-17-openjdk");
    const std::string newer = jdk("root/usr/lib/jvm/java-21-openjdk");
    link(onPath + "/bin/java", "bin/java");
    jdk("root/usr/java/jdk1.8.0_392");
    jdk("root/usr/local/java/zulu11");
    jdk("root/opt/java/openjdk");
    jdk("root/opt/jdk-22");
    jdk("root/opt/OpenJRE-8");
    jdk("home/.sdkman/candidates/java/21.0.2-tem");
    jdk("home/.jdks/corretto-17.0.9");
    jdk("home/.asdf/installs/java/temurin-11.0.21+9");
    jdk("home/.gradle/jdks/eclipse_adoptium-17-amd64-linux");
    jdk("home/.local/share/mise/installs/java/22.0.1");

    InstalledJVMs::Environment env = environment();
    env.javaHome = SString(javaHome.c_str());
    env.jdkHome = SString(jdkHome.c_str());
    env.path = SString(dir.file("bin").c_str());
    const std::string root = dir.file("root"), home = dir.file("home");
    EXPECT_EQ(found(env), (Candidates{
                              {javaHome, "JAVA_HOME"},
                              {jdkHome, "JDK_HOME"},
                              // PATH's java leads through its link to the home it belongs to.
                              {onPath, "PATH"},
                              // Already tried through PATH: only the other entry is new.
                              {newer, "/usr/lib/jvm"},
                              {root + "/usr/java/jdk1.8.0_392", "/usr/java"},
                              {root + "/usr/local/java/zulu11", "/usr/local/java"},
                              {root + "/opt/java/openjdk", "/opt/java"},
                              {root + "/opt/jdk-22", "/opt"},
                              {root + "/opt/OpenJRE-8", "/opt"},
                              {home + "/.sdkman/candidates/java/21.0.2-tem", "~/.sdkman/candidates/java"},
                              {home + "/.jdks/corretto-17.0.9", "~/.jdks"},
                              {home + "/.asdf/installs/java/temurin-11.0.21+9", "~/.asdf/installs/java"},
                              {home + "/.gradle/jdks/eclipse_adoptium-17-amd64-linux", "~/.gradle/jdks"},
                              {home + "/.local/share/mise/installs/java/22.0.1", "~/.local/share/mise/installs/java"},
                          }));
}

TEST_F(InstalledJVMsTest, AHomeReachedTwiceIsACandidateOnceUnderItsFirstSource) {
    const std::string real = jdk("home/.sdkman/candidates/java/17.0.9-tem");
    // sdkman's "current" link and JAVA_HOME both lead to the same home.
    link(real, "home/.sdkman/candidates/java/current");
    InstalledJVMs::Environment env = environment();
    env.javaHome = SString((dir.file("home/.sdkman/candidates/java/current") + "/").c_str());
    EXPECT_EQ(found(env), (Candidates{{dir.file("home/.sdkman/candidates/java/current") + "/", "JAVA_HOME"}}));
}

TEST_F(InstalledJVMsTest, OnlyDirectoriesAndLinksToThemAreEntriesAndHiddenOnesAreLeftOut) {
    const std::string a = jdk("root/usr/lib/jvm/a-jdk");
    jvmtest::writeFile(dir.file("root/usr/lib/jvm/.a-jdk.jinfo"), "alias\n");
    jdk("root/usr/lib/jvm/.hidden-jdk");
    jvmtest::writeFile(dir.file("root/usr/lib/jvm/readme"), "text\n");
    link(dir.file("root/usr/lib/jvm/nowhere"), "root/usr/lib/jvm/dangling");
    // /opt entries count only when named like a JDK or JRE.
    jdk("root/opt/tomcat");
    // An entry without bin/java is still a candidate: verification says why it fails.
    jvmtest::makeDirs(dir.file("root/usr/lib/jvm/b-jdk"));
    EXPECT_EQ(found(environment()), (Candidates{{a, "/usr/lib/jvm"}, {dir.file("root/usr/lib/jvm/b-jdk"), "/usr/lib/jvm"}}));
}

TEST_F(InstalledJVMsTest, WithoutAHomeFolderOfItsOwnTheUserHasNoFoldersUnderTilde) {
    jdk("home/.jdks/jdk-17");
    InstalledJVMs::Environment env = environment();
    for (const char* userHome : {"", "relative/home"}) {
        env.userHome = userHome;
        EXPECT_TRUE(found(env).empty()) << userHome;
    }
}

TEST_F(InstalledJVMsTest, OnMacOSTheHomesLieInsideTheBundles) {
    jdk("root/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home");
    InstalledJVMs::Environment env = environment();
    EXPECT_TRUE(found(env).empty());
    env.macOS = true;
    EXPECT_EQ(found(env),
              (Candidates{{dir.file("root/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home"),
                           "/Library/Java/JavaVirtualMachines"}}));
}

TEST_F(InstalledJVMsTest, TheJavaOnPathIsTheFirstExecutableOneInAnAbsoluteDirectory) {
    const std::string first = jdk("jdks/first");
    const std::string second = jdk("jdks/second");
    // The machine's usual chain: /usr/bin/java -> /etc/alternatives/java -> the JDK's.
    link(first + "/bin/java", "etc/alternatives/java");
    link(dir.file("etc/alternatives/java"), "usr/bin/java");
    link(second + "/bin/java", "later/java");
    jvmtest::writeFile(dir.file("noexec/java"), "#!/bin/sh\n", 0644);
    jvmtest::makeDirs(dir.file("isdir/java"));
    jvmtest::writeFile(dir.file("odd/tools/java"), "#!/bin/sh\n", 0755);
    link(dir.file("odd/tools/java"), "oddlink/java");
    const std::string cwd = std::filesystem::current_path().string();
    struct Row {
        const char* why;
        std::string path;
        std::string home;
    };
    const std::vector<Row> rows = {
        // links followed to the file itself
        {"a chain of links", dir.file("usr/bin"), first},
        // the first directory that has one wins
        {"the first of two", dir.file("later") + ":" + dir.file("usr/bin"), second},
        // a file that cannot be run, and a directory, are passed over
        {"not executable", dir.file("noexec") + ":" + dir.file("isdir") + ":" + dir.file("later"), second},
        // relative and empty entries name different files in every directory
        {"relative entries", ":.:" + std::string("usr/bin") + ":" + dir.file("later"), second},
        // a java that is not bin/java of a home gives none
        {"not below bin", dir.file("oddlink") + ":" + dir.file("later"), ""},
        // nothing at all
        {"no java", dir.file("isdir"), ""},
        {"empty PATH", "", ""},
    };
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (const Row& row : rows)
        EXPECT_EQ(InstalledJVMs::homeOfJavaOnPath(SString(row.path.c_str())).str(), row.home) << row.why;
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(InstalledJVMsTest, EntriesGoNewestVersionFirstThenByName) {
    // distribution folders: the numbers in the names decide
    EXPECT_EQ(sorted({"java-11-openjdk-amd64", "java-21-openjdk-amd64", "java-17-openjdk-amd64", "java-8-openjdk-amd64"}),
              (std::vector<std::string>{"java-21-openjdk-amd64", "java-17-openjdk-amd64", "java-11-openjdk-amd64",
                                        "java-8-openjdk-amd64"}));
    // version manager folders: numbers, not text (17.0.10 after 17.0.9 as text)
    EXPECT_EQ(sorted({"17.0.9-tem", "17.0.10-tem", "21-graal"}),
              (std::vector<std::string>{"21-graal", "17.0.10-tem", "17.0.9-tem"}));
    // old style names: jdk1.8 is Java 8, older than 11
    EXPECT_EQ(sorted({"jdk1.8.0_392", "jdk-11"}), (std::vector<std::string>{"jdk-11", "jdk1.8.0_392"}));
    // names without a number last, then equal numbers by name
    EXPECT_EQ(sorted({"default-java", "zulu-17", "current", "temurin-17"}),
              (std::vector<std::string>{"temurin-17", "zulu-17", "current", "default-java"}));
}

} // namespace
