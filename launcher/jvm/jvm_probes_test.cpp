// The verify class's runs kept for a launcher run: what one run reported,
// which names a new run must ask for, and the key they are kept by.
#include "jvm/jvm_probes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jvm/jvm_probe.h"
#include "jvm/jvm_test_support.h"
#include "log/log.h"
#include "testing/temp_dir.h"

namespace {

StringDeque names(const std::vector<const char*>& list) {
    StringDeque out;
    for (const char* name : list)
        out.push_back(name);
    return out;
}

std::vector<std::string> strings(const StringDeque& deque) {
    std::vector<std::string> out;
    for (const SString& s : deque)
        out.push_back(s.str());
    return out;
}

class JVMProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::resetForTesting();
        // Each test logs to its own file, so logged error lines can be read back and checked.
        Log::setFileName(SString(log.c_str()));
    }
    void TearDown() override { Log::resetForTesting(); }

    TempDir dir;
    std::string log = dir.file("launcher.log");
};

TEST_F(JVMProbeTest, AValueIsTheLineOfItsNameAfterTheMagicLine) {
    // The magic line ends in "\r\n" and the vendor carries a trailing space, so the checks below
    // show how lines are read back.
    const JVMProbe probe("/jdk/bin/java", names({"java.version", "java.vendor", "os.name"}), 0,
                         "1739021872\r\n17.0.9\nAcme Corp \n");
    EXPECT_TRUE(probe.ran());
    SString value;
    ASSERT_TRUE(probe.value("java.version", value));
    EXPECT_EQ(value, "17.0.9");
    // Lines are trimmed as the verify output always was.
    ASSERT_TRUE(probe.value("java.vendor", value));
    EXPECT_EQ(value, "Acme Corp");
    // The output ended before os.name: it is not known, so it is not checked.
    EXPECT_FALSE(probe.value("os.name", value));
    EXPECT_TRUE(probe.asked("os.name"));
    EXPECT_FALSE(probe.asked("user.name"));
    EXPECT_FALSE(probe.value("user.name", value));
    // valueAt counts from the first line after the magic line: index 1 is the vendor, and index 2
    // is past the two printed values.
    ASSERT_TRUE(probe.valueAt(1, value));
    EXPECT_EQ(value, "Acme Corp");
    EXPECT_FALSE(probe.valueAt(2, value));
}

TEST_F(JVMProbeTest, WithoutTheMagicLineTheClassDidNotRun) {
    struct Row {
        const char* why;
        const char* output;
        bool logged;
    };
    // Every row uses exit status 1, which the probe keeps as given whatever the output was.
    const std::vector<Row> rows = {
        // nothing printed: nothing to say either
        {"empty", "", false},
        // something else first, such as a JVM's own error
        {"other text", "Error: Could not find or load main class JVMVerify\n", true},
        // the magic value with a leading zero is not the magic value
        {"leading zero", "01739021872\n17\n", true},
    };
    for (const Row& row : rows) {
        // The log is reset and its file deleted for each row, so one row's error line cannot
        // satisfy the next row's check.
        Log::resetForTesting();
        std::filesystem::remove(log);
        Log::setFileName(SString(log.c_str()));
        const JVMProbe probe("/jdk/bin/java", names({"java.version"}), 1, row.output);
        EXPECT_FALSE(probe.ran()) << row.why;
        EXPECT_EQ(probe.exitStatus(), 1);
        SString value;
        EXPECT_FALSE(probe.value("java.version", value)) << row.why;
        // The expected message uses the output's first line; the appended newline keeps index 0
        // valid when the output is empty, and no such line is expected to be logged then.
        EXPECT_EQ(jvmtest::hasLine(TempDir::read(log), "ERROR: Invalid magic value: " +
                                                          jvmtest::splitLines(row.output + std::string("\n"))[0]),
                  row.logged)
            << row.why << ": " << TempDir::read(log);
    }
}

TEST(JVMProbesTest, ANewRunAsksForTheEarlierNamesTheWantedOnesAndTheNeededOnesOnce) {
    JVMProbes probes;
    probes.want("java.version");
    probes.want("java.vendor");
    // The repeated want is ignored, and java.version keeps its first position.
    probes.want("java.version");
    EXPECT_EQ(strings(probes.wanted()), (std::vector<std::string>{"java.version", "java.vendor"}));
    // No run yet: the wanted names, then what this verification needs.
    EXPECT_EQ(strings(probes.namesFor("/a/bin/java", names({"os.arch", "java.vendor"}))),
              (std::vector<std::string>{"java.version", "java.vendor", "os.arch"}));

    // This run of /a asked only for os.name, yet that name now leads every later list for /a.
    probes.keep(std::make_unique<JVMProbe>("/a/bin/java", names({"os.name"}), 0, "1739021872\nLinux\n"));
    // Lookups use the exact path: /b has no earlier run, so its list is just the wanted names.
    EXPECT_EQ(strings(probes.namesFor("/a/bin/java", names({"os.arch"}))),
              (std::vector<std::string>{"os.name", "java.version", "java.vendor", "os.arch"}));
    // Another executable starts from scratch.
    EXPECT_EQ(strings(probes.namesFor("/b/bin/java", names({}))),
              (std::vector<std::string>{"java.version", "java.vendor"}));
}

TEST(JVMProbesTest, ARunIsKeptPerExecutableAndALaterOneReplacesIt) {
    JVMProbes probes;
    EXPECT_EQ(probes.find("/a/bin/java"), nullptr);
    probes.keep(std::make_unique<JVMProbe>("/a/bin/java", names({"x"}), 0, "1739021872\n1\n"));
    probes.keep(std::make_unique<JVMProbe>("/b/bin/java", names({"x"}), 0, "1739021872\n2\n"));
    // This run replaces the first one for /a, so find returns y=4, while runCount still counts all
    // three keeps.
    probes.keep(std::make_unique<JVMProbe>("/a/bin/java", names({"x", "y"}), 0, "1739021872\n3\n4\n"));
    EXPECT_EQ(probes.runCount(), 3);
    const JVMProbe* a = probes.find("/a/bin/java");
    ASSERT_NE(a, nullptr);
    SString value;
    ASSERT_TRUE(a->value("y", value));
    EXPECT_EQ(value, "4");
    ASSERT_NE(probes.find("/b/bin/java"), nullptr);
    ASSERT_TRUE(probes.find("/b/bin/java")->value("x", value));
    EXPECT_EQ(value, "2");
}

TEST(JVMProbesTest, TheKeyIsThePhysicalPathOrThePathItself) {
    TempDir dir;
    jvmtest::writeFile(dir.file("jdk/bin/java"), "#!/bin/sh\n", 0755);
    // The link makes a second path to the same executable, one that differs in text.
    std::filesystem::create_symlink(dir.file("jdk"), dir.file("linked"));
    const std::string physical = std::filesystem::canonical(dir.file("jdk/bin/java")).string();
    // Following the link and dropping the "." and ".." parts reaches the same file that
    // std::filesystem::canonical gives.
    EXPECT_EQ(JVMProbes::physicalPath(SString(dir.file("linked/./bin/../bin/java").c_str())).str(), physical);
    // realpath fails on a path that does not exist, so the path comes back unchanged.
    EXPECT_EQ(JVMProbes::physicalPath(SString(dir.file("missing/bin/java").c_str())).str(),
              dir.file("missing/bin/java"));
}

} // namespace
