// Verification of candidate JVM homes: fake JVMs (shell scripts that print
// chosen output) for the rules, the machine's real JVMs for the contract.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_match.h"
#include "jvm/jvm_probes.h"
#include "jvm/jvm_test_support.h"
#include "log/log.h"
#include "payload/test_embedded_files.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

using jvmtest::FakeJVMs;
using jvmtest::hasLine;
using jvmtest::loadDescriptor;

namespace {

// The first line every fake JVM prints. The tests show a verification accepts output only when its
// first line, once trimmed of blanks and carriage returns, equals this text exactly; the lines
// after it answer the asked properties in order.
const char kMagic[] = "1739021872";

// Each test gets its own temporary directory, which holds the log, the platform's temp directory,
// the launcher file and the fake JVM homes. The fixture sets `verifies()` to pass the quoted class
// directory and class name that the verify class would receive.
class JVMFileVerifyTest : public ::testing::Test {
protected:
    // Both resets come before the log is pointed at this test's file, so no log file, progress
    // count or sub-status from an earlier test carries over.
    void SetUp() override {
        Log::resetForTesting();
        PlatformImpl::resetForTesting();
        Log::setFileName(SString(log.c_str()));
        jvmtest::makeDirs(tmp);
        // The platform's temp directory is placed inside the test's own directory.
        PlatformImpl::setSystemTempDir(SString(tmp.c_str()));
        // Progress and sub-status are still counted and recorded, just not printed.
        PlatformImpl::hideUI(0);
    }
    // The resets run again so that no later test, including one from the real-JVM suite, inherits
    // this test's log file or UI state.
    void TearDown() override {
        Log::resetForTesting();
        PlatformImpl::resetForTesting();
    }

    // Reads the whole log file. Many tests compare it in full, so the separator line that opens a
    // run's log is part of every expected text.
    std::string logText() const { return TempDir::read(log); }

    // A descriptor file with DESC "Fake JVM", the command tags and `extra` tags.
    std::unique_ptr<TagFile> descriptor(const std::string& extra, const std::string& name = "fake.jvm") {
        // The descriptor file is written under the given name, which warnings quote back. Per the
        // tests, the command tags give bin/java as the executable and -classpath as the class path
        // option.
        return loadDescriptor(dir.file(name), "DESC: Fake JVM\n" + jvmtest::commandTags() + extra);
    }
    // Builds a JVM_PROPERTIES block with one quoted value per line, closed by "/:". For example,
    // {"a=1"} gives "JVM_PROPERTIES:\n  \"a=1\"\n/:\n". The quotes keep leading and trailing
    // blanks in a value, which the trimming test relies on.
    static std::string properties(const std::vector<std::string>& values) {
        std::string text = "JVM_PROPERTIES:\n";
        for (const std::string& v : values)
            text += "  \"" + v + "\"\n";
        return text + "/:\n";
    }
    // Runs a verification of `home` and tells whether it matched; the match is dropped.
    bool verifies(JVMFile& jvm, const std::string& home) {
        // verify() returns a JVMMatch made with new, or null. The unique_ptr deletes a match so
        // each call leaves nothing behind.
        std::unique_ptr<JVMMatch> match(jvm.verify(SString(home.c_str()), verifyDir, className));
        return match != nullptr;
    }
    // The commands the launch script logged, in order.
    std::vector<std::string> loggedCommands() const {
        // Keeps only the lines that carry the launch script's command prefix, with the prefix cut
        // off. Each kept line still ends with " in working directory <dir>".
        std::vector<std::string> commands;
        const std::string prefix = "Executing launch script command: ";
        for (const std::string& line : jvmtest::splitLines(logText())) {
            if (line.compare(0, prefix.size(), prefix) == 0)
                commands.push_back(line.substr(prefix.size()));
        }
        return commands;
    }

    // Members are initialised in declaration order, so `dir` has to come first: `log`, `tmp`,
    // `launcherFile` and `fakes` all build their paths from it.
    TempDir dir;
    std::string log = dir.file("launcher.log");
    std::string tmp = dir.file("tmp");
    TestEmbeddedFiles launcherFile{dir.file("setup.bin")};
    FakeJVMs fakes{dir.file("jvms")};
    // Quoted as the verify class directory reaches verify(); the command strips the quotes again.
    // Tests that need another directory change `verifyDir`, never this.
    const SString classDir = "\"/opt/verify classes\"";
    const SString className = "\"JVMVerify\"";
    // The class directory verifies() passes.
    SString verifyDir = classDir;
};

TEST_F(JVMFileVerifyTest, HomeWithOrWithoutTrailingSlashRunsTheSameCommandAndKeepsTheHomeAsGiven) {
    // The fake answers java.version with 1.3.1 and java.vendor with Fake Inc., in that order,
    // since answers are positional.
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n1.3.1\nFake Inc.\n");
    auto tags = descriptor(properties({"java.version=1.3...", "java.vendor=Fake Inc."}));
    JVMFile jvm(*tags, launcherFile);

    std::vector<std::string> args;
    // Both spellings name the same directory, so the fake records its arguments under `home` both
    // times. The match and the JVM_HOME tag keep each spelling exactly as given.
    for (const std::string& given : {home, home + "/"}) {
        std::unique_ptr<JVMMatch> match(jvm.verify(SString(given.c_str()), classDir, className));
        ASSERT_NE(match, nullptr) << given;
        EXPECT_EQ(match->getJVMHome(), given.c_str());
        EXPECT_EQ(&match->getTagFile(), tags.get());
        EXPECT_EQ(tags->getTagValue("JVM_HOME", 0), given.c_str());
        args.push_back(FakeJVMs::lastArgs(home));
    }
    // The quoted class directory reaches the JVM as one argument, without its quotes.
    EXPECT_EQ(args[0], "-classpath\n/opt/verify classes\nJVMVerify\njava.version\njava.vendor\n");
    // Equal arguments and equal logged commands show the trailing slash does not double the
    // separator in front of bin/java.
    EXPECT_EQ(args[1], args[0]);
    const std::vector<std::string> commands = loggedCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], commands[1]);
    // The class directory appears between double quotes and the class name keeps its own quotes.
    // The shell removes both, as the argument list above shows.
    EXPECT_EQ(commands[0], home + "/bin/java -classpath \"/opt/verify classes\" \"JVMVerify\" java.version java.vendor"
                                  " in working directory " + dir.path());

    // The launch script logs the command, then both captured streams. The fake's stdout ends in a
    // line feed, so an empty line follows it.
    const std::string run = "Executing launch script command: " + commands[0] + "\n"
                            "Output from the launch script execution\n"
                            "StdOut:\n" +
                            kMagic + "\n1.3.1\nFake Inc.\n\n"
                            "ErrOut:\n\n";
    // The separator line appears once at the very top of the log and not before each verification.
    EXPECT_EQ(logText(), "------------------\n"
                         "Verifying JVM at " + home + "/bin/java\n"
                         "   for JVM: Fake JVM\n" +
                         run + "Found matching JVM at " + home + "\n"
                         "Verifying JVM at " + home + "/bin/java\n"
                         "   for JVM: Fake JVM\n" +
                         run + "Found matching JVM at " + home + "/\n");
}

TEST_F(JVMFileVerifyTest, ExpectedValuesMatchExactlyOrByPrefixBeforeThreeDots) {
    struct Row {
        const char* expected;
        const char* reported;
        bool matches;
    };
    const Row rows[] = {
        {"1.3...", "1.3", true},    // the prefix alone
        {"1.3...", "1.3.1", true},  // a longer version
        {"1.3...", "1.30", true},   // a plain text prefix, not a version comparison
        {"1.3...", "1.2", false},   // a different prefix
        {"1.3...", "1.", false},    // shorter than the prefix
        {"...", "anything", true},  // three dots alone accept any line
        {"...", "", true},          // ... including an empty one
        {"1.3", "1.3", true},       // exact
        {"1.3", "1.3.1", false},    // exact means the whole line
        {"Sun", "sun", false},      // case-sensitive
        {"a..b", "a..b", true},     // dots inside the value are plain characters
        {"a..b...", "a..bc", true}, // ... and only the last three make a prefix
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.expected) + " vs " + row.reported);
        // Each row rebuilds the "jdk" home with that row's reported value, and a new descriptor
        // and JVMFile are made for it.
        const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n" + row.reported + "\n");
        auto tags = descriptor(properties({std::string("java.version=") + row.expected}));
        JVMFile jvm(*tags, launcherFile);
        // The full run and verifyJVMOutput, which judges captured text directly, must agree on
        // every row.
        EXPECT_EQ(verifies(jvm, home), row.matches);
        StringPairPtrDeque expected;
        expected.push_back(new StringPair{"java.version", row.expected});
        // verifyJVMOutput matches positionally: the reported line after the magic one is compared
        // with the only expected value.
        EXPECT_EQ(jvm.verifyJVMOutput(SString((std::string(kMagic) + "\n" + row.reported + "\n").c_str()), expected),
                  row.matches);
    }
    // A mismatch is not logged.
    EXPECT_EQ(logText().find("ERROR"), std::string::npos);
}

TEST_F(JVMFileVerifyTest, LinesTheJVMDidNotPrintAreNotChecked) {
    // Only the magic line is printed, so neither expectation is checked and the JVM is accepted.
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n");
    auto tags = descriptor(properties({"java.version=1.3...", "java.vendor=Fake Inc."}));
    JVMFile jvm(*tags, launcherFile);
    EXPECT_TRUE(verifies(jvm, home));

    // One line printed: it is checked, the second expectation is not.
    fakes.makeHome("jdk", std::string(kMagic) + "\n1.3.1");
    EXPECT_TRUE(verifies(jvm, home));
    fakes.makeHome("jdk", std::string(kMagic) + "\n1.2\n");
    // 1.2 fails the prefix 1.3..., so the first printed line alone can refuse the JVM.
    EXPECT_FALSE(verifies(jvm, home));
}

TEST_F(JVMFileVerifyTest, MagicLineIsTrimmedButMustBeExact) {
    struct Row {
        std::string output;
        bool matches;
        const char* logged; // the error line, or null for none
    };
    const std::vector<Row> rows = {
        {std::string(kMagic) + " \nX\n", true, nullptr},       // trailing blank
        {std::string(kMagic) + "\r\nX\r\n", true, nullptr},    // carriage returns
        {std::string(" \t") + kMagic + "\nX\n", true, nullptr}, // leading white space
        {std::string("0") + kMagic + "\nX\n", false, "ERROR: Invalid magic value: 01739021872"}, // a leading 0
        {"173902187\nX\n", false, "ERROR: Invalid magic value: 173902187"},                      // one digit short
        {"Error: Could not find or load main class JVMVerify\n", false,
         "ERROR: Invalid magic value: Error: Could not find or load main class JVMVerify"}, // something else first
        {"", false, nullptr}, // no output at all: no match and no log line
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        // The log is removed before each row so the search for an error line sees only that row's
        // run.
        std::filesystem::remove(log);
        const std::string home = fakes.makeHome("jdk", row.output);
        // One expected property, x=X, which each matching row answers with its X line.
        auto tags = descriptor(properties({"x=X"}));
        JVMFile jvm(*tags, launcherFile);
        EXPECT_EQ(verifies(jvm, home), row.matches);
        const std::string text = logText();
        if (row.logged) {
            // The error line carries a line feed of its own, so an empty line follows it.
            EXPECT_NE(text.find(std::string("\n") + row.logged + "\n\n"), std::string::npos) << text;
        } else {
            // Empty output fails without an "Invalid magic value" line, as the last row requires.
            EXPECT_EQ(text.find("Invalid magic value"), std::string::npos) << text;
        }
    }
}

TEST_F(JVMFileVerifyTest, BlanksAroundPropertyNamesAndValuesAreTrimmed) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n1.4.2\nFake Inc.\n");
    // Blanks and tabs surround both names and values; trimming leaves java.version / 1.4... and
    // java.vendor / Fake Inc.
    auto tags = descriptor(properties({" \tjava.version  =  1.4...\t ", "  java.vendor=  Fake Inc.  "}));
    JVMFile jvm(*tags, launcherFile);
    EXPECT_TRUE(verifies(jvm, home));
    // The names reach the command already trimmed.
    EXPECT_EQ(FakeJVMs::lastArgs(home), "-classpath\n/opt/verify classes\nJVMVerify\njava.version\njava.vendor\n");
}

TEST_F(JVMFileVerifyTest, PropertyWithoutEqualsSignIsSkippedWithAWarning) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\nFake Inc.\n");
    // "java.version" has no '=' and is dropped before any command is built.
    auto tags = descriptor(properties({"java.version", "java.vendor=Fake Inc."}));
    JVMFile jvm(*tags, launcherFile);
    // The JVM matches because only java.vendor is asked. The fake's one line after the magic
    // answers it, and positions shift with the dropped entry.
    EXPECT_TRUE(verifies(jvm, home));
    EXPECT_EQ(FakeJVMs::lastArgs(home), "-classpath\n/opt/verify classes\nJVMVerify\njava.vendor\n");
    EXPECT_TRUE(hasLine(logText(), "WARNING: Invalid JVM_PROPERTIES setting (java.version) in JVM File " +
                                       dir.file("fake.jvm")))
        << logText();
}

TEST_F(JVMFileVerifyTest, MissingExecutableIsLoggedAndAdvancesProgressByTwo) {
    auto tags = descriptor(properties({"x=X"}));
    JVMFile jvm(*tags, launcherFile);
    // No fake was made here, so bin/java does not exist under this path.
    const std::string home = dir.file("nothing-here");
    // ui_progress counts every advance; the difference isolates this one verification.
    const long before = ui_progress;
    EXPECT_FALSE(verifies(jvm, home));
    // Two units, the step for a missing executable, and no launch script ran.
    EXPECT_EQ(ui_progress - before, 2);
    // The log holds the separator, the verifying lines and the missing-file line, and nothing
    // else: no command was executed.
    EXPECT_EQ(logText(), "------------------\n"
                         "Verifying JVM at " + home + "/bin/java\n"
                         "   for JVM: Fake JVM\n" +
                         home + "/bin/java does not exist\n");
}

TEST_F(JVMFileVerifyTest, ARunAdvancesProgressBySixWhateverTheResult) {
    auto tags = descriptor(properties({"x=X"}));
    // One JVMFile serves all rows. Without a probes store, each verification runs the JVM again.
    JVMFile jvm(*tags, launcherFile);
    // Capturing adds one unit per read: the fakes write their output with one
    // write (one chunk) or not at all, and each stream ends with one more read.
    struct Row {
        std::string output;
        bool matches;
        long units;
    };
    // The match row traced: stdout arrives in one chunk (1), then its end-of-stream read (1), then
    // stderr's end read (1), which gives 3, and the run adds 6, for 9.
    const std::vector<Row> rows = {
        {"", false, 2 + 6},                                // nothing printed: two end-of-stream reads
        {std::string(kMagic) + "\nX\n", true, 3 + 6},     // a match
        {std::string(kMagic) + "\nY\n", false, 3 + 6},    // a mismatch
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        const std::string home = fakes.makeHome("jdk", row.output);
        const long before = ui_progress;
        EXPECT_EQ(verifies(jvm, home), row.matches);
        EXPECT_EQ(ui_progress - before, row.units);
    }
}

TEST_F(JVMFileVerifyTest, EmptyHomeOrMissingExecutableTagVerifiesNothingSilently) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n");
    // A descriptor with properties but no JVM_EXE. The three-argument verify returns before
    // logging anything.
    auto noExe = loadDescriptor(dir.file("noexe.jvm"), "DESC: No exe\nJVM_PROPERTIES: x=...\n");
    JVMFile withoutExe(*noExe, launcherFile);
    EXPECT_FALSE(verifies(withoutExe, home));
    auto tags = descriptor(properties({"x=..."}));
    JVMFile jvm(*tags, launcherFile);
    // An empty home is refused at the same first check, before the sub-status is set or the
    // separator is logged.
    EXPECT_FALSE(verifies(jvm, ""));
    // Not even the separator line is written, so the log file holds no text.
    EXPECT_EQ(logText(), "");
    EXPECT_TRUE(fakes.calls().empty());
}

TEST_F(JVMFileVerifyTest, VerifyingWithoutExpectedPropertiesAcceptsAnyJVMThatPrintsTheMagic) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n");
    // No JVM_PROPERTIES at all. The three-argument verify does not check for them, unlike
    // verify(dir, name) and the hint searches.
    auto tags = descriptor("");
    JVMFile jvm(*tags, launcherFile);
    EXPECT_TRUE(verifies(jvm, home));
    // No property names follow the class, so acceptance rests on the magic line alone.
    EXPECT_EQ(FakeJVMs::lastArgs(home), "-classpath\n/opt/verify classes\nJVMVerify\n");
}

TEST_F(JVMFileVerifyTest, DescriptorOwnHomeNeedsExpectedProperties) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\nX\n");
    // The home comes from the descriptor's own JVM_HOME tag, which is what verify(dir, name) uses.
    auto without = descriptor("JVM_HOME: " + home + "\n", "without.jvm");
    JVMFile refused(*without, launcherFile);
    // Each of the three entry points checks for properties first and returns null before running
    // anything.
    EXPECT_EQ(std::unique_ptr<JVMMatch>(refused.verify(classDir, className)), nullptr);
    EXPECT_EQ(std::unique_ptr<JVMMatch>(refused.verifyWithPathHints(classDir, className)), nullptr);
    EXPECT_EQ(std::unique_ptr<JVMMatch>(refused.verifyWithPlatformHints(classDir, className)), nullptr);
    const std::string warning =
        "WARNING: Unable to verify " + dir.file("without.jvm") + " because the JVM_PROPERTIES tag was not specified.\n";
    // One warning per call, all after a single separator line.
    EXPECT_EQ(logText(), "------------------\n" + warning + warning + warning);
    EXPECT_TRUE(fakes.calls().empty());

    // The same home with one expected property is accepted through verify(dir, name).
    auto with = descriptor("JVM_HOME: " + home + "\n" + properties({"x=X"}), "with.jvm");
    JVMFile accepted(*with, launcherFile);
    std::unique_ptr<JVMMatch> match(accepted.verify(classDir, className));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getJVMHome(), home.c_str());
}

TEST_F(JVMFileVerifyTest, VerificationRestoresTheEnclosingSubStatus) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\nX\n");
    auto tags = descriptor(properties({"x=X"}));
    JVMFile jvm(*tags, launcherFile);
    // Sets an outer sub-status that verification replaces while it runs.
    PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, "Outer");
    EXPECT_TRUE(verifies(jvm, home));
    // After a match the outer sub-status and its data are back in place.
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SEARCHING);
    EXPECT_EQ(PlatformImpl::getUISubStatusData(), "Outer");
    // The early return for a missing executable restores them as well.
    EXPECT_FALSE(verifies(jvm, dir.file("missing")));
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SEARCHING);
    EXPECT_EQ(PlatformImpl::getUISubStatusData(), "Outer");
}

TEST_F(JVMFileVerifyTest, PathHintsAreTakenFromTheRootWithOrWithoutLeadingSlash) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\nX\n");
    // The test expects a hint joined to the search partition to give back `home`, so the home's
    // path without its leading slash serves as a hint.
    const std::string relative = home.substr(1);
    const std::string missing = dir.file("missing");
    // The missing hint first (with its slash), then the home without it.
    auto tags = descriptor(properties({"x=X"}) + "PATH_HINT:\n  " + missing + "\n  " + relative + "\n/:\n");
    JVMFile jvm(*tags, launcherFile);
    // Hints are tried in order. The missing one fails first, then the relative one matches.
    std::unique_ptr<JVMMatch> match(jvm.verifyWithPathHints(classDir, className));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getJVMHome(), home.c_str());
    const std::string text = logText();
    // The log must begin with exactly this sequence. The missing hint is logged with its slash as
    // a candidate, and the second candidate comes out as the full home.
    EXPECT_EQ(text.find("------------------\n"
                        "Searching for Fake JVM using path hints\n"
                        "Checking path hint " + missing + "\n"
                        "Verifying JVM at " + missing + "/bin/java\n"
                        "   for JVM: Fake JVM\n" +
                        missing + "/bin/java does not exist\n"
                        "Checking path hint " + home + "\n"
                        "Verifying JVM at " + home + "/bin/java\n"),
              0u)
        << text;
    EXPECT_TRUE(hasLine(text, "Found matching JVM at " + home));

    // The same hint written with its slash gives the same candidate.
    auto slashed = descriptor(properties({"x=X"}) + "PATH_HINT: " + home + "\n", "slashed.jvm");
    JVMFile other(*slashed, launcherFile);
    std::unique_ptr<JVMMatch> same(other.verifyWithPathHints(classDir, className));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->getJVMHome(), home.c_str());
}

TEST_F(JVMFileVerifyTest, FailedPathHintsLeaveTheLastCandidateInJVMHome) {
    // Hints a and b name directories that hold no executable.
    auto tags = descriptor(properties({"x=X"}) + "PATH_HINT:\n  " + dir.file("a") + "\n  " + dir.file("b") + "\n/:\n");
    JVMFile jvm(*tags, launcherFile);
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\nwrong\n");
    // Added after the JVMFile was built. The search reads PATH_HINT from the tag file when it
    // runs, so this hint is tried third.
    tags->appendTagValue("PATH_HINT", SString(home.c_str()));
    // The third hint runs but prints "wrong" for x, so every hint fails.
    EXPECT_EQ(std::unique_ptr<JVMMatch>(jvm.verifyWithPathHints(classDir, className)), nullptr);
    // Only a candidate whose executable exists is run, and it is the one recorded.
    EXPECT_EQ(tags->getTagValue("JVM_HOME", 0), home.c_str());
    // Neither missing hint started a JVM.
    EXPECT_EQ(fakes.calls(), std::vector<std::string>{home});
}

TEST_F(JVMFileVerifyTest, PlatformHintsTryNoCandidateOnThisPlatform) {
    fakes.makeHome("jdk", std::string(kMagic) + "\nX\n");
    // Three platform hints: a name, an empty quoted value and a real fake path. The log shows that
    // none produced a candidate, because an empty hint is skipped and each other hint resolved to
    // nothing.
    auto tags = descriptor(properties({"x=X"}) + "PLATFORM_HINT:\n  JAVA_HOME\n  \"\"\n  " + fakes.base() + "/jdk\n/:\n");
    JVMFile jvm(*tags, launcherFile);
    EXPECT_EQ(std::unique_ptr<JVMMatch>(jvm.verifyWithPlatformHints(classDir, className)), nullptr);
    // No "Checking JVM at" line, since no hint resolved to a home.
    EXPECT_EQ(logText(), "------------------\nSearching for Fake JVM using platform hints\n");
    EXPECT_TRUE(fakes.calls().empty());
}

TEST_F(JVMFileVerifyTest, WithoutAVerifyClassTheCommandNamesNoClass) {
    // This fake prints nothing, so the verification fails.
    const std::string home = fakes.makeHome("jdk", "");
    auto tags = descriptor(properties({"java.version=...", "java.vendor=..."}));
    JVMFile jvm(*tags, launcherFile);
    // An empty class directory and class name leave the class path option empty and add no class.
    std::unique_ptr<JVMMatch> match(jvm.verify(SString(home.c_str()), "", ""));
    EXPECT_EQ(match, nullptr);
    // The empty class path option vanished entirely: the JVM gets only the property names.
    EXPECT_EQ(FakeJVMs::lastArgs(home), "java.version\njava.vendor\n");
    // Empty output fails without the magic error line.
    EXPECT_EQ(logText().find("Invalid magic value"), std::string::npos);
}

TEST_F(JVMFileVerifyTest, AClassDirectoryWithoutQuotesIsTakenAsItIs) {
    const std::string home = fakes.makeHome("jdk", std::string(kMagic) + "\n");
    auto tags = descriptor(properties({"x=..."}));
    JVMFile jvm(*tags, launcherFile);
    EXPECT_TRUE(verifies(jvm, home));
    const std::string quoted = FakeJVMs::lastArgs(home);
    // The same directory without its surrounding quotes.
    verifyDir = "/opt/verify classes";
    EXPECT_TRUE(verifies(jvm, home));
    // Quoted or not, the JVM receives identical arguments.
    EXPECT_EQ(FakeJVMs::lastArgs(home), quoted);
    EXPECT_EQ(quoted, "-classpath\n/opt/verify classes\nJVMVerify\nx\n");
}

// Every path of the verify command is one word that nothing in it can
// expand, split or end: not the shell, not the launch script's macros.
TEST_F(JVMFileVerifyTest, HomesAndClassDirectoriesReachTheJVMByteForByte) {
    // Each name becomes both a JVM home and a class directory, so each path of the command is
    // checked. The cases cover shell syntax, launch script macros and non-ASCII bytes.
    const char* const names[] = {
        "my jdk",              // a blank
        "a;touch ran;b",       // a command separator
        "a*b",                 // a pattern
        "#HOME#",              // an environment macro
        "50%CP%()",            // a function macro
        "x@JVM_EXE@y",         // a descriptor macro
        "100%% @@ ##",         // doubled delimiters
        "d\xc3\xa9j\xc3\xa0", // non-ASCII
    };
    auto tags = descriptor(properties({"x=X"}));
    JVMFile jvm(*tags, launcherFile);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string home = fakes.makeHome(std::string("homes/") + name, std::string(kMagic) + "\nX\n");
        const std::string classes = dir.file(std::string("classes/") + name);
        // Quoted as a verify class directory would be.
        verifyDir = SString(("\"" + classes + "\"").c_str());
        std::unique_ptr<JVMMatch> match(jvm.verify(SString(home.c_str()), verifyDir, className));
        ASSERT_NE(match, nullptr) << logText();
        EXPECT_EQ(match->getJVMHome(), home.c_str());
        // The class directory arrives as one argument with every byte intact.
        EXPECT_EQ(FakeJVMs::lastArgs(home), "-classpath\n" + classes + "\nJVMVerify\nx\n");
    }
    // One JVM start per name: none was skipped or split into more commands.
    EXPECT_EQ(fakes.calls().size(), std::size(names));
    // The logged command runs in the test directory, so a shell that executed `touch ran` would
    // leave this file there.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ran")));
}

TEST_F(JVMFileVerifyTest, AHomeThatCannotStandBetweenDoubleQuotesIsNotVerified) {
    auto tags = descriptor(properties({"x=X"}));
    JVMFile jvm(*tags, launcherFile);
    // Each of these names makes isSafeInDoubleQuotes refuse the home, before any existence check.
    const char* const names[] = {
        "a\"b",            // would end the launch script's quotes around @JVM_HOME@
        "$(touch ran)",    // would run between them
        "`touch ran`",     // so would this
        "a\\b",           // a backslash
        "line\nbreak",     // a line break
    };
    // The run's separator line goes out before the first line only.
    Log::write("start", LOG_INFO);
    // The log is removed before each row so each row's text is compared whole.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::filesystem::remove(log);
        // The fake exists and would match, so only the path itself causes the refusal.
        const std::string home = fakes.makeHome(dir.file(std::string("bad/") + name), std::string(kMagic) + "\nX\n");
        const long before = ui_progress;
        EXPECT_FALSE(verifies(jvm, home));
        // Refusal costs the same two progress units as a missing executable.
        EXPECT_EQ(ui_progress - before, 2);
        // The log line shows the path with its control characters escaped.
        EXPECT_EQ(logText(), "WARNING: Not verifying the JVM at " + escapeControlChars(SString(home.c_str())).str() +
                                 ": it holds a double quote, a dollar sign, a backquote, a backslash or a line "
                                 "break\n");
    }
    // No fake was started for any of the refused homes.
    EXPECT_TRUE(fakes.calls().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("ran")));
}

TEST_F(JVMFileVerifyTest, ClassPathInAnEnvironmentVariableCarriesTheDirectoryWithoutQuotes) {
    // The fake prints the variable it was given as the property value.
    const std::string home = fakes.makeHome("jdk", "");
    // Replaces the generated fake with one that prints the magic line and then the VERIFY_CP
    // variable's value.
    jvmtest::writeFile(home + "/bin/java",
                       "#!/bin/sh\nprintf '%s\\n%s\\n' 1739021872 \"$VERIFY_CP\"\n", 0755);
    // USE_CP_ENV_VAR makes the class path travel in VERIFY_CP. The cp property must equal the
    // class directory exactly, without quotes.
    auto tags = loadDescriptor(dir.file("env.jvm"), "DESC: Env\nJVM_EXE: bin/java\nUSE_CP_ENV_VAR: 1\n"
                                                    "CP_ENV_VAR: VERIFY_CP\nCLASSPATH_SEPARATOR: :\n"
                                                    "JVM_PROPERTIES: cp=/opt/verify classes\n");
    JVMFile jvm(*tags, launcherFile);
    EXPECT_TRUE(verifies(jvm, home));
    // Clears VERIFY_CP so no later test sees it in this process's environment.
    unsetenv("VERIFY_CP");
}

// Needs a real JVM but not the verify class, so it runs in every configuration.
TEST_F(JVMFileVerifyTest, ARealJVMWithoutTheVerifyClassDoesNotVerify) {
    const std::vector<jvmtest::RealJVM> jvms = jvmtest::realJVMs();
    // Skips rather than fails on machines without a JVM under /usr/lib/jvm.
    if (jvms.empty())
        GTEST_SKIP() << "no JVM with a release file under /usr/lib/jvm";
    auto tags = descriptor(properties({"java.version=...", "java.vendor=..."}));
    JVMFile jvm(*tags, launcherFile);
    // No class directory and no class, so the real JVM gets only property names and does not run a
    // class.
    std::unique_ptr<JVMMatch> match(jvm.verify(SString(jvms.front().home.c_str()), "", ""));
    EXPECT_EQ(match, nullptr);
    // The JVM complains on its error stream only: no magic line, no error line of ours.
    const std::string text = logText();
    EXPECT_EQ(text.find("Invalid magic value"), std::string::npos);
    // Empty captured stdout, then an error stream that begins with the JVM's own "Error: " text.
    EXPECT_NE(text.find("\nStdOut:\n\nErrOut:\nError: "), std::string::npos) << text;
}

TEST_F(JVMFileVerifyTest, ARangeIsComparedAsAVersionAndEveryOtherValueKeepsItsMeaning) {
    // The fake reports 11 for the one asked property.
    const std::string home = fakes.makeHome("jdk-11", std::string(kMagic) + "\n11\n");
    struct Row {
        const char* expected;
        bool verifies;
    };
    // Bracket notation: '[' and ']' include an end, '(' and ')' exclude it, and an empty end is
    // open. Traced: [1.8,11) excludes 11, so it fails, while [1.8,11] includes it.
    const std::vector<Row> rows = {
        {"[17,)", false},    // 17 or later
        {"[11,17)", true},   // 11 up to but not 17
        {"[1.8,11]", true},  // both ends included
        {"[1.8,11)", false}, // the upper end excluded
        {"11", true},        // an exact value, as ever
        {"1...", true},      // a prefix, as ever: "11" begins with "1"
        {"[11", false},      // no range: compared exactly
    };
    for (const Row& row : rows) {
        auto tags = descriptor(properties({std::string("java.specification.version=") + row.expected}));
        JVMFile jvm(*tags, launcherFile);
        EXPECT_EQ(verifies(jvm, home), row.verifies) << row.expected;
        // verdict() describes the last verification of this JVMFile, whatever its outcome.
        const JVMAttempt& verdict = jvm.verdict();
        EXPECT_EQ(verdict.home, home.c_str());
        if (row.verifies) {
            EXPECT_EQ(verdict.outcome, JVMAttempt::ACCEPTED);
        } else {
            // A mismatch records the property, the reported value, the expected text and the
            // descriptor's DESC.
            EXPECT_EQ(verdict.outcome, JVMAttempt::PROPERTY_MISMATCH) << row.expected;
            EXPECT_EQ(verdict.property, "java.specification.version");
            EXPECT_EQ(verdict.found, "11");
            EXPECT_EQ(verdict.wanted, row.expected);
            EXPECT_EQ(verdict.description, "Fake JVM");
        }
    }
}

TEST_F(JVMFileVerifyTest, WithKeptRunsAJVMStartsOnceForEveryPropertyAsked) {
    // One store of kept runs is shared by three descriptors, so they can reuse each other's JVM
    // starts.
    JVMProbes probes;
    // The fake answers each name it is asked with its value: a=1, b=2, c=3.
    const std::string home = fakes.makePropertyHome("jdk", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    auto first = descriptor(properties({"a=1"}), "first.jvm");
    auto second = descriptor(properties({"b=2", "a=1..."}), "second.jvm");
    auto third = descriptor(properties({"c=4"}), "third.jvm");
    JVMFile one(*first, launcherFile), two(*second, launcherFile), three(*third, launcherFile);
    for (JVMFile* jvm : {&one, &two, &three})
        jvm->setProbes(&probes);
    // Asked beforehand, so the first run asks for a alone, as the next check shows.
    probes.want("a");
    EXPECT_TRUE(verifies(one, home));
    EXPECT_EQ(FakeJVMs::lastArgs(home), "-classpath\n/opt/verify classes\nJVMVerify\na\n");
    // b was not asked yet: a second run asks for what the first did and b.
    EXPECT_TRUE(verifies(two, home));
    EXPECT_EQ(FakeJVMs::lastArgs(home), "-classpath\n/opt/verify classes\nJVMVerify\na\nb\n");
    EXPECT_EQ(fakes.calls().size(), 2u);
    // Every name both descriptors expect is now covered by the kept run, so no new start follows.
    EXPECT_TRUE(verifies(one, home));
    EXPECT_TRUE(verifies(two, home));
    EXPECT_EQ(fakes.calls().size(), 2u);
    // A home reached through a link is the same JVM.
    const std::string linked = dir.file("linked-jdk");
    // The link is resolved to the executable's physical path, which is the key of the kept run.
    std::filesystem::create_symlink(home, linked);
    EXPECT_TRUE(verifies(two, linked));
    EXPECT_EQ(fakes.calls().size(), 2u);
    // Checked against the kept values, with @JVM_HOME@ left at the candidate as a run would.
    EXPECT_EQ(second->getTagValue("JVM_HOME", 0), linked.c_str());
    EXPECT_TRUE(hasLine(logText(), "Using the earlier run of " + home + "/bin/java")) << logText();
    // c was never asked, so a third start happens. It reports 3 against the expected 4, a
    // mismatch.
    EXPECT_FALSE(verifies(three, home));
    EXPECT_EQ(three.verdict().found, "3");
    // Three starts in all across seven verifications.
    EXPECT_EQ(probes.runCount(), 3);
}

TEST_F(JVMFileVerifyTest, AJVMThatDoesNotRunTheClassIsRefusedWithItsExitStatus) {
    const std::string home = dir.file("failing");
    // The script prints on stdout and exits with status 1, the way a JVM that cannot load the
    // class does.
    jvmtest::writeFile(home + "/bin/java", "#!/bin/sh\necho 'Error: Could not find or load main class'\nexit 1\n",
                       0755);
    auto tags = descriptor(properties({"java.version=..."}));
    JVMFile jvm(*tags, launcherFile);
    EXPECT_FALSE(verifies(jvm, home));
    // The verdict records that the class did not run, with the JVM's exit status, rather than a
    // property mismatch.
    EXPECT_EQ(jvm.verdict().outcome, JVMAttempt::DID_NOT_RUN);
    EXPECT_EQ(jvm.verdict().exitStatus, 1);
}

// --- The machine's real JVMs -------------------------------------------------

class JVMFileRealJVMTest : public JVMFileVerifyTest {
protected:
    // Runs the base setup first, so a skipped test still leaves the log and platform prepared for
    // TearDown.
    void SetUp() override {
        JVMFileVerifyTest::SetUp();
#ifndef VERIFY_CLASS_FILE
        GTEST_SKIP() << "the verify class is not built in this configuration (no javac, or a sanitizer build)";
#else
        jvms = jvmtest::realJVMs();
        if (jvms.empty())
            GTEST_SKIP() << "no JVM with a release file under /usr/lib/jvm";
        // The directory name holds a blank, so the quoting of a real class path is exercised.
        std::filesystem::create_directories(classes);
        // The built verify class is copied in. verifies() then passes its quoted directory.
        std::filesystem::copy_file(VERIFY_CLASS_FILE, classes + "/JVMVerify.class");
        verifyDir = realClassDir;
#endif
    }

    // Every call rewrites real.jvm, so a descriptor is only valid until the next call.
    std::unique_ptr<TagFile> realDescriptor(const std::string& version, const std::string& vendor) {
        return loadDescriptor(dir.file("real.jvm"), "DESC: Real JVM\n" + jvmtest::commandTags() +
                                                        properties({"java.version=" + version,
                                                                    "java.vendor=" + vendor}));
    }

    std::vector<jvmtest::RealJVM> jvms;
    std::string classes = dir.file("verify classes");
    // Declared after `classes`, from which it is initialised, so the order of these members
    // matters.
    SString realClassDir = SString(("\"" + classes + "\"").c_str());
};

TEST_F(JVMFileRealJVMTest, EachRealJVMVerifiesAgainstItsOwnVersionAndVendor) {
    for (const jvmtest::RealJVM& real : jvms) {
        SCOPED_TRACE(real.home);
        // A version prefix and the exact vendor, both read from the JVM's release file.
        auto tags = realDescriptor(real.version + "...", real.vendor);
        JVMFile jvm(*tags, launcherFile);
        std::unique_ptr<JVMMatch> match(jvm.verify(SString(real.home.c_str()), realClassDir, className));
        ASSERT_NE(match, nullptr) << logText();
        EXPECT_EQ(match->getJVMHome(), real.home.c_str());
        EXPECT_TRUE(hasLine(logText(), "Found matching JVM at " + real.home));
    }
}

TEST_F(JVMFileRealJVMTest, EachRealJVMFailsAgainstAWrongVersionOrVendor) {
    for (const jvmtest::RealJVM& real : jvms) {
        SCOPED_TRACE(real.home);
        auto wrongVendor = realDescriptor(real.version + "...", real.vendor + " Not");
        // The JVMFile is a temporary that lives only for this call.
        EXPECT_FALSE(verifies(*std::make_unique<JVMFile>(*wrongVendor, launcherFile), real.home));
        auto wrongVersion = realDescriptor("1.2...", real.vendor);
        // 1.2... is taken as a version these JVMs do not report.
        EXPECT_FALSE(verifies(*std::make_unique<JVMFile>(*wrongVersion, launcherFile), real.home));
    }
    // The class ran every time: the failures are mismatches, not a missing magic line.
    const std::string text = logText();
    EXPECT_EQ(text.find("Invalid magic value"), std::string::npos);
    size_t runs = 0;
    // Counts runs whose stdout starts with the magic line, the same text as kMagic, since each run
    // logs its own StdOut block.
    for (size_t at = text.find("StdOut:\n1739021872\n"); at != std::string::npos;
         at = text.find("StdOut:\n1739021872\n", at + 1))
        ++runs;
    // Two verifications per JVM, and every one ran the class.
    EXPECT_EQ(runs, 2 * jvms.size());
}

TEST_F(JVMFileRealJVMTest, RangesAcceptEachRealJVMByItsVersionAsANumber) {
    for (const jvmtest::RealJVM& real : jvms) {
        SCOPED_TRACE(real.home + " " + real.version);
        // The feature release: 1.8.0_392 is 8, 17.0.9 is 17.
        const std::string first = real.version.substr(0, real.version.find('.'));
        // For a version without a '.', such as "21", find returns npos and the whole text becomes
        // `first`.
        const int feature = first == "1" ? std::stoi(real.version.substr(2)) : std::stoi(first);
        struct Row {
            std::string property;
            bool verifies;
        };
        // The third row always holds: [n,n+1) contains n. The last three compare java.version with
        // itself: [v] and (,v] include v, while (v,) excludes it.
        const std::vector<Row> rows = {
            {"java.specification.version=[17,)", feature >= 17},
            {"java.specification.version=[1.8,11)", feature >= 8 && feature < 11},
            {"java.specification.version=[" + std::to_string(feature) + "," + std::to_string(feature + 1) + ")",
             true},
            {"java.version=[" + real.version + "]", true},
            {"java.version=(" + real.version + ",)", false},
            {"java.version=(," + real.version + "]", true},
        };
        for (const Row& row : rows) {
            auto tags = loadDescriptor(dir.file("range.jvm"), "DESC: Real JVM\n" + jvmtest::commandTags() +
                                                                  properties({row.property}));
            JVMFile jvm(*tags, launcherFile);
            EXPECT_EQ(verifies(jvm, real.home), row.verifies) << row.property << "\n" << logText();
        }
    }
}

TEST_F(JVMFileRealJVMTest, AnUnsetPropertyIsAnEmptyLine) {
    // SetUp skipped the test when no JVM was found, so front() is there.
    const jvmtest::RealJVM& real = jvms.front();
    auto tags = loadDescriptor(dir.file("unset.jvm"),
                               "DESC: Real JVM\n" + jvmtest::commandTags() +
                                   properties({"launcher.test.unset=", "java.vendor=" + real.vendor}));
    JVMFile jvm(*tags, launcherFile);
    EXPECT_TRUE(verifies(jvm, real.home)) << logText();
    auto nonEmpty = loadDescriptor(dir.file("unset2.jvm"), "DESC: Real JVM\n" + jvmtest::commandTags() +
                                                               properties({"launcher.test.unset=x..."}));
    JVMFile refused(*nonEmpty, launcherFile);
    // "x..." needs the line to begin with x, which an empty line does not.
    EXPECT_FALSE(verifies(refused, real.home));
}

} // namespace
