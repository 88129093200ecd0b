// Finding Java where people keep it, through the real launcher binary: a JDK
// reachable only through JAVA_HOME, the java on PATH or a version manager's
// folder (this test process's private mount namespace hides /usr/lib/jvm),
// each JVM started once whatever the number of descriptors, the listing of
// what was tried when nothing matches, the exit status 83, and -qf:jvms.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jvm/jvm_test_support.h"
#include "testing/private_mount.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

using jvmtest::hasLine;

std::vector<std::string> lines(const std::string& text) { return jvmtest::splitLines(text); }

struct RealJDK {
    std::string home;          // its physical path
    std::string version;       // JAVA_VERSION of the release file: 17.0.15, 1.8.0_392
    std::string vendor;        // IMPLEMENTOR
    std::string featureVersion; // as the JVM reports its feature version: 17, 1.8
};

// Every JDK under /usr/lib/jvm whose release file names version and vendor,
// once each (by the path its links lead to), by that path.
std::vector<RealJDK> realJDKs() {
    std::vector<RealJDK> found;
    for (const jvmtest::RealJVM& jvm : jvmtest::distinctRealJVMs()) {
        RealJDK jdk{std::filesystem::canonical(jvm.home).string(), jvm.version, jvm.vendor, ""};
        const std::string first = jdk.version.substr(0, jdk.version.find('.'));
        jdk.featureVersion = first == "1" ? jdk.version.substr(0, 3) : first;
        found.push_back(jdk);
    }
    std::sort(found.begin(), found.end(), [](const RealJDK& a, const RealJDK& b) { return a.home < b.home; });
    return found;
}

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& d : {tmp, work, userHome})
            mkdir(d.c_str(), 0755);
        jdks = realJDKs();
        if (jdks.empty())
            GTEST_SKIP() << "no JDK with a release file under /usr/lib/jvm";
    }

    // Binds `jdk` to a directory of the test and hides /usr/lib/jvm (and so
    // /usr/bin/java, which leads there) from this process and the launchers
    // it starts. Returns the bound home, or empty with `why` set.
    std::string hideInstalledJDKsBut(const RealJDK& jdk, std::string& why) {
        if (geteuid() != 0) {
            why = "hiding /usr/lib/jvm needs root";
            return "";
        }
        const std::string bound = dir.file("jdk");
        mkdir(bound.c_str(), 0755);
        mounts.push_back(PrivateMount::bind(jdk.home, bound, why));
        if (!mounts.back())
            return "";
        mounts.push_back(PrivateMount::tmpfs("/usr/lib/jvm", "size=1m", 0, why));
        if (!mounts.back())
            return "";
        return bound;
    }

    std::string pack(const std::vector<std::string>& descriptors, const std::string& name = "setup.bin") {
        const std::string out = dir.file(name);
        std::vector<std::string> argv{MKLAUNCHER_BINARY, "-o", out, "--launcher", launcherBinary(),
                                      "instructions=" + dir.write("instructions.tag", "INSTRUCTIONS:\n"
                                                                                      "  INITIALIZE_UI\n"
                                                                                      "  FIND_JVM 1 1\n"
                                                                                      "  JMP0 @N1@ end\n"
                                                                                      "  LAUNCH @S2@ 0\n"
                                                                                      "  :end\n"
                                                                                      "/:\n"),
                                      "launchscript=" + std::string(HELLO_SOURCES) + "/launch.tag"};
        for (std::size_t i = 0; i < descriptors.size(); ++i)
            argv.push_back("jvm=" + dir.write("jvm-" + std::to_string(i + 1) + ".tag", descriptors[i]));
        argv.push_back("classpath=" + std::string(HELLO_JAR));
        argv.push_back("verifyclass=" + std::string(VERIFY_CLASS_FILE));
        ProcessResult r = runProcess(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }

    // A descriptor that wants `properties` (lines "name=value") and hints
    // only at a missing home, with the tags the example's launch script uses.
    std::string descriptor(const std::string& desc, const std::vector<std::string>& properties,
                           const std::string& extra = "") const {
        std::string text = "DESC:  " + desc + "\nJVM_PROPERTIES:\n";
        for (const std::string& p : properties)
            text += "  " + p + "\n";
        return text + "/:\nPATH_HINT:\n  " + dir.file("no-such-jdk") + "\n/:\n" + jvmtest::commandTags() +
               "SYSTEM:  -D\nSYSTEM_SEPARATOR:  =\n" + extra;
    }

    // The launcher's environment: a user home of the test's, a PATH without
    // java (once /usr/lib/jvm is hidden), no JAVA_HOME or JDK_HOME; `env` adds to it.
    ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.cwd = work;
        options.setEnv = {{"LANG", "C"}, {"TMPDIR", tmp}, {"HOME", userHome}, {"PATH", "/usr/bin:/bin"}};
        for (const auto& e : env)
            options.setEnv[e.first] = e.second;
        for (const char* name : {"JAVA_HOME", "JDK_HOME"}) {
            if (env.count(name) == 0)
                options.unsetEnv.push_back(name);
        }
        return runProcess(argv, options);
    }

    TempDir dir;
    std::string tmp = dir.file("tmp");
    std::string work = dir.file("work");
    std::string userHome = dir.file("home");
    std::string log = dir.file("run.log");
    std::vector<RealJDK> jdks;
    std::vector<std::unique_ptr<PrivateMount>> mounts;
};

TEST_F(DiscoveryTest, AJDKThatOnlyJavaHomePathOrSdkmanNamesIsFoundByARunAndBySearch) {
    const RealJDK& jdk = jdks.back();
    std::string why;
    const std::string bound = hideInstalledJDKsBut(jdk, why);
    if (bound.empty())
        GTEST_SKIP() << why;
    const std::string setup =
        pack({descriptor("Java " + jdk.featureVersion + " or later",
                         {"java.specification.version=[" + jdk.featureVersion + ",)", "java.vendor=" + jdk.vendor})});

    // The java on PATH is a link into the JDK, as /usr/bin/java is through /etc/alternatives.
    const std::string pathDir = dir.file("bin");
    mkdir(pathDir.c_str(), 0755);
    std::filesystem::create_symlink(bound + "/bin/java", pathDir + "/java");
    // A version manager's folder holds a link to the JDK.
    const std::string sdkman = userHome + "/.sdkman/candidates/java";
    std::filesystem::create_directories(sdkman);
    std::filesystem::create_symlink(bound, sdkman + "/" + jdk.version + "-tem");

    struct Row {
        std::string checked; // the log's "Checking <home> from <source>"
        std::map<std::string, std::string> env;
    };
    const std::vector<Row> rows = {
        // JAVA_HOME names the JDK.
        {bound + " from JAVA_HOME", {{"JAVA_HOME", bound}}},
        // The java on PATH leads to it: its home is where the links end.
        {bound + " from PATH", {{"PATH", pathDir + ":/usr/bin:/bin"}}},
        // It is installed where sdkman installs JDKs.
        {sdkman + "/" + jdk.version + "-tem from ~/.sdkman/candidates/java", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.checked);
        std::filesystem::remove(log);
        ProcessResult r = run(setup, {"-qf:log", log}, row.env);
        EXPECT_EQ(r.status, 0) << r.out << r.err << TempDir::read(log);
        EXPECT_NE(r.out.find("Hello from the example installer.\n"), std::string::npos) << r.out;
        const std::string text = TempDir::read(log);
        EXPECT_TRUE(hasLine(text, "Checking " + row.checked)) << text;
        EXPECT_TRUE(hasLine(text, "Matching JVM home is " + bound)) << text;

        const std::string input = dir.write("search.tag", "ACTION: SEARCH\n");
        r = run(setup, {"-qf:in", input}, row.env);
        const std::vector<std::string> out = lines(r.out);
        ASSERT_EQ(out.size(), 3u) << r.out << r.err;
        EXPECT_EQ(out[0], "1");
        EXPECT_EQ(out[1], bound);
        EXPECT_EQ(r.status, 0);
    }

    // Without any of them nothing is found, and the run says so in its status.
    ProcessResult r = run(setup, {"-qf:silent"}, {{"HOME", dir.file("work")}});
    EXPECT_EQ(r.status, 83) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(DiscoveryTest, SixDescriptorsAndThreeHomesStartThreeJVMs) {
    std::string why;
    const std::string bound = hideInstalledJDKsBut(jdks.back(), why);
    if (bound.empty())
        GTEST_SKIP() << why;
    // Three homes whose java logs each start and runs the real one.
    const std::string starts = dir.file("starts");
    std::vector<std::string> homes;
    std::string hints = "PATH_HINT:\n";
    for (const char* name : {"jdk-a", "jdk-b", "jdk-c"}) {
        const std::string home = dir.file(name);
        std::filesystem::create_directories(home + "/bin");
        const std::string java = home + "/bin/java";
        std::ofstream(java) << "#!/bin/sh\necho " << name << " >> '" << starts << "'\nexec '" << bound
                            << "/bin/java' \"$@\"\n";
        chmod(java.c_str(), 0755);
        homes.push_back(home);
        hints += "  " + home + "\n";
    }
    hints += "/:\n";
    // Six descriptors, none of which any of them satisfies, each hinting at all three.
    const std::vector<std::vector<std::string>> wants = {
        {"java.specification.version=[99,)"},
        {"java.specification.version=1.1"},
        {"java.vendor=Nobody"},
        {"java.specification.version=[1.8,)", "os.name=Plan 9"},
        {"java.class.version=1..."},
        {"java.vm.name=None", "java.vendor=..."},
    };
    std::vector<std::string> descriptors;
    for (std::size_t i = 0; i < wants.size(); ++i)
        descriptors.push_back(descriptor("D" + std::to_string(i + 1), wants[i], hints));
    const std::string setup = pack(descriptors);

    // JAVA_HOME names one of them again: a home found twice is tried once.
    ProcessResult r = run(setup, {"-qf:silent", "-qf:log", log}, {{"JAVA_HOME", homes[1]}});
    EXPECT_EQ(r.status, 83) << r.out << r.err;
    // Six descriptors times three homes started eighteen JVMs before.
    EXPECT_EQ(lines(TempDir::read(starts)), (std::vector<std::string>{"jdk-a", "jdk-b", "jdk-c"}));
    // Each run asked for every property any descriptor names.
    EXPECT_NE(TempDir::read(log).find("\"JVMVerify\" java.specification.version java.vendor os.name "
                                      "java.class.version java.vm.name in working directory"),
              std::string::npos)
        << TempDir::read(log);

    // The SEARCH action runs them once as well.
    std::filesystem::remove(starts);
    r = run(setup, {"-qf:in", dir.write("search.tag", "ACTION: SEARCH\n")});
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.status, 83);
    EXPECT_EQ(lines(TempDir::read(starts)), (std::vector<std::string>{"jdk-a", "jdk-b", "jdk-c"}));
}

TEST_F(DiscoveryTest, NothingMatchingListsEveryHomeTriedWithWhyAndExits83) {
    const std::string setup = pack({descriptor("Java 99 or later", {"java.specification.version=[99,)"})});
    ProcessResult r = run(setup, {"-qf:log", log});
    EXPECT_EQ(r.status, 83) << r.out << r.err;
    std::vector<std::string> expected = {
        "No matching JVM was found.",
        "Java homes that were tried:",
        "  " + dir.file("no-such-jdk") + " (PATH_HINT)",
        "    " + dir.file("no-such-jdk") + "/bin/java is missing",
    };
    // The JDK that /usr/bin/java leads to comes from PATH, the others from /usr/lib/jvm.
    std::error_code ec;
    const std::string onPath = std::filesystem::canonical("/usr/bin/java", ec).parent_path().parent_path().string();
    for (const RealJDK& jdk : jdks) {
        expected.push_back("  " + jdk.home + (jdk.home == onPath ? " (PATH)" : " (/usr/lib/jvm)"));
        expected.push_back("    Java 99 or later: java.specification.version=" + jdk.featureVersion +
                           ", wants [99,)");
    }
    const std::vector<std::string> out = lines(r.out);
    for (const std::string& line : expected)
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line << "\n" << r.out;
    // The listing ends the output with how to name a JVM.
    ASSERT_FALSE(out.empty());
    std::vector<std::string> tail = out;
    while (!tail.empty() && tail.back().empty())
        tail.pop_back();
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.back(), "To use a Java(tm) Virtual Machine that was not found, start the installer again with "
                           "-qf:javahome and its directory.");
    // The log has the same lines.
    const std::string text = TempDir::read(log);
    for (const std::string& line : expected)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;

    // Silent: nothing on the console, the same status.
    r = run(setup, {"-qf:silent"});
    EXPECT_EQ(r.status, 83);
    EXPECT_EQ(r.out, "");
}

TEST_F(DiscoveryTest, AJavaHomeGivenThatIsNotUsedSaysWhyBeforeTheSearchGoesOn) {
    const RealJDK& jdk = jdks.front();
    const std::string setup = pack({descriptor("Java from " + jdk.vendor, {"java.vendor=" + jdk.vendor})});
    const std::string missing = dir.file("not-a-jdk");
    ProcessResult r = run(setup, {"-qf:javahome", missing});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string notUsed = "The Java home " + missing + " given with -qf:javahome is not used:\n"
                                "  " + missing + "/bin/java is missing\n";
    const std::size_t said = r.out.find(notUsed);
    EXPECT_NE(said, std::string::npos) << r.out;
    EXPECT_LT(said, r.out.find("Hello from the example installer.")) << r.out;

    // A JVM there that does not match says which property and what it found.
    const std::string other = "Java from elsewhere";
    const std::string wrong = pack({descriptor(other, {"java.vendor=Nobody"})}, "wrong.bin");
    r = run(wrong, {"-qf:javahome", jdk.home});
    EXPECT_EQ(r.status, 83) << r.out;
    EXPECT_NE(r.out.find("The Java home " + jdk.home + " given with -qf:javahome is not used:\n  " + other +
                         ": java.vendor=" + jdk.vendor + ", wants Nobody\n"),
              std::string::npos)
        << r.out;
}

TEST_F(DiscoveryTest, JvmsListsEveryJVMOnceWithTheDescriptorsThatAcceptIt) {
    const RealJDK& newest = jdks.back();
    const std::string setup =
        pack({descriptor("Newest", {"java.specification.version=[" + newest.featureVersion + ",)",
                                    "java.vendor=" + newest.vendor}),
              descriptor("Any", {"java.version=..."})});
    ProcessResult r = run(setup, {"-qf:jvms"}, {{"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(r.status, 0) << r.err;
    // The ids are the descriptors' file ids in the launcher file (mklauncher
    // numbers entries from 0: instructions, launch script, then these).
    for (const RealJDK& jdk : jdks) {
        const bool newestToo = jdk.featureVersion == newest.featureVersion && jdk.vendor == newest.vendor;
        const std::string ids = newestToo ? "2 3" : "3";
        const std::string tail = "\t" + jdk.version + "\t" + jdk.vendor + "\t";
        bool shown = false;
        for (const std::string& line : lines(r.out)) {
            if (line.rfind(jdk.home + "\t", 0) == 0) {
                EXPECT_FALSE(shown) << "listed twice: " << line;
                shown = true;
                EXPECT_NE(line.find(tail), std::string::npos) << line;
                EXPECT_EQ(line.substr(line.rfind('\t') + 1), ids) << line;
            }
        }
        EXPECT_TRUE(shown) << jdk.home << "\n" << r.out;
    }
    // A link to a JDK (java-1.17.0-openjdk-amd64 -> java-17-openjdk-amd64) is not a JVM of its own.
    EXPECT_EQ(lines(r.out).size(), jdks.size()) << r.out;

    const std::string none = pack({descriptor("None", {"java.vendor=Nobody"})}, "none.bin");
    r = run(none, {"-qf:jvms"});
    EXPECT_EQ(r.status, 1);
    for (const std::string& line : lines(r.out))
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), "-") << line;
}

} // namespace
