// The JVM search: user home, hints with the SEARCH_ALL cut-off, the disk scan
// (confined to test trees) and its candidates, and the verify class.
#include "jvm/jvm_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/launcher_exception.h"
#include "jvm/jvm_search_observer.h"
#include "jvm/jvm_test_support.h"
#include "log/log.h"
#include "payload/launcher_file_fixture.h"
#include "payload/test_embedded_files.h"
#include "platform/platform_impl.h"
#include "platform/ui_work_scope.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

using jvmtest::FakeJVMs;
using jvmtest::hasLine;
using jvmtest::ScopedJVMFiles;

namespace {

// Every fake home made by home() reports this string as its first line, followed by a line naming
// the vendor, so all fakes share one format.
const std::string kMagic = "1739021872";

// Each test gets its own TempDir, which holds the log, the system temp directory, the launcher
// file and the fake JVM tree. The Log and PlatformImpl globals are reset on both sides of the
// test, so one test's log file or UI state never carries into the next.
class JVMFilesTest : public ::testing::Test {
protected:
    // The resets come first, so the log file name and temp directory set after them are the ones
    // in force for the test.
    void SetUp() override {
        Log::resetForTesting();
        PlatformImpl::resetForTesting();
        Log::setFileName(SString(log.c_str()));
        jvmtest::makeDirs(tmp);
        PlatformImpl::setSystemTempDir(SString(tmp.c_str()));
        PlatformImpl::hideUI(0);
        // A quoted class directory and class name are given, so the search never extracts a verify
        // class from the launcher file. The runs receive them without quotes, as the expected
        // arguments "-classpath\n/opt/verify\nJVMVerify\n..." in the six-descriptor test show.
        jvms.setVerifyClass("\"/opt/verify\"", "\"JVMVerify\"");
    }
    void TearDown() override {
        Log::resetForTesting();
        PlatformImpl::resetForTesting();
    }

    // Several tests compare the whole log text exactly, so any extra line the search writes makes
    // them fail.
    std::string logText() const { return TempDir::read(log); }

    // Adds a descriptor named `desc` (also its file name) that accepts a JVM
    // reporting java.vendor = `vendor`; `extra` adds tags.
    JVMFile* add(JVMFiles& set, const std::string& desc, const std::string& vendor, const std::string& extra = "",
                 const std::string& exe = "bin/java") {
        // Without a vendor, `extra` brings the expected properties.
        const std::string properties = vendor.empty() ? "" : "JVM_PROPERTIES: java.vendor=" + vendor + "\n";
        // The descriptor text is built in the order DESC, JVM_EXE, CLASSPATH, CLASSPATH_SEPARATOR,
        // the optional java.vendor property, and then `extra`. The TagFile stays in `descriptors`
        // for the whole test, and the unique_ptr keeps its address fixed when the vector grows.
        descriptors.push_back(jvmtest::loadDescriptor(
            dir.file(desc + ".jvm"), "DESC: " + desc + "\nJVM_EXE: " + exe +
                                         "\nCLASSPATH: \"-classpath \"\nCLASSPATH_SEPARATOR: :\n" +
                                         properties + extra));
        // The raw pointer is returned, so tests can compare identities with getJVMFile.
        auto* jvmFile = new JVMFile(*descriptors.back(), launcherFile);
        set.addJVMFile(jvmFile);
        return jvmFile;
    }
    // A fake home that reports `vendor`.
    std::string home(const std::string& path, const std::string& vendor, const std::string& exe = "bin/java") {
        // The path is relative to fakes.base(). For example, home("scan/tree/jdk", "A") lands
        // under root("tree") and reports kMagic and then "A".
        return fakes.makeHome(path, kMagic + "\n" + vendor + "\n", exe);
    }
    // The user's Java home, as -qf:javahome gives it to the search.
    void setUserJavaHome(const std::string& home) { userJavaHome = SString(home.c_str()); }
    // (home, descriptor DESC) of every match, in order.
    static std::vector<std::pair<std::string, std::string>> summary(const JVMMatchPtrDeque& result) {
        std::vector<std::pair<std::string, std::string>> out;
        for (long i = 0; i < result.size(); ++i)
            out.emplace_back(result.at(i)->getJVMHome().str(), result.at(i)->getTagFile().getTagValue("DESC", 0).str());
        return out;
    }
    // The disk scan walks only the directories that tests assign to jvms.roots. Each one is
    // created under fakes.base()/scan, which is where home("scan/<name>/...") puts fake homes.
    std::string root(const std::string& name) {
        std::string path = fakes.base() + "/scan/" + name;
        jvmtest::makeDirs(path);
        return path;
    }

    // Members are initialised in declaration order. `dir` must come first, because log, tmp,
    // launcherFile and fakes all call dir.file, and jvms needs launcherFile.
    TempDir dir;
    std::string log = dir.file("launcher.log");
    std::string tmp = dir.file("tmp");
    TestEmbeddedFiles launcherFile{dir.file("setup.bin")};
    FakeJVMs fakes{dir.file("jvms")};
    std::vector<std::unique_ptr<TagFile>> descriptors;
    // Tests set roots, paths and installed on this object to feed the search, and read scans,
    // namesSeen and installedLookups back from it.
    ScopedJVMFiles jvms{launcherFile};
    // This stays empty unless a test sets it. With it empty, the exact logs of the hint tests
    // contain no user-home check.
    SString userJavaHome;
};

using Matches = std::vector<std::pair<std::string, std::string>>;

// Valid ids run from 0 to count − 1. Both −1 and 2, which equals the count here, must raise the
// exception.
TEST_F(JVMFilesTest, DescriptorsAreKeptInOrderAndABadIdIsAnError) {
    JVMFile* a = add(jvms, "A", "a");
    JVMFile* b = add(jvms, "B", "b");
    EXPECT_EQ(jvms.getJVMFileCount(), 2);
    EXPECT_EQ(jvms.getJVMFile(0), a);
    EXPECT_EQ(jvms.getJVMFile(1), b);
    // LANG is pinned to C while the message text is compared. Afterwards it is restored, or unset
    // again if it was unset.
    const char* lang = std::getenv("LANG");
    std::string saved = lang ? lang : "";
    setenv("LANG", "C", 1);
    for (long bad : {-1L, 2L}) {
        try {
            jvms.getJVMFile(bad);
            ADD_FAILURE() << "no error for id " << bad;
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.m_message, "Invalid JVM file id.");
        }
    }
    if (lang)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
}

// The user home reports vendor B. A refuses it and B accepts it, so the search ends there: A's
// SEARCH_ALL and both hints are never reached, and the JVM runs only once although two descriptors
// judged it.
TEST_F(JVMFilesTest, UserHomeMatchingTheSecondDescriptorEndsTheSearch) {
    const std::string user = home("user", "B");
    const std::string hinted = home("hinted", "A");
    add(jvms, "A", "A", "PATH_HINT: " + hinted + "\nSEARCH_ALL: 1\n");
    add(jvms, "B", "B", "PATH_HINT: " + hinted + "\n");
    setUserJavaHome(user);
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(summary(result), (Matches{{user, "B"}}));
    // A's verification started the JVM; B's judged the values it reported.
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{user}));
    const std::string text = logText();
    EXPECT_TRUE(hasLine(text, "Checking user specified Java home directory => " + user));
    EXPECT_FALSE(hasLine(text, "Initiating JVM search based on hints..."));
    EXPECT_EQ(jvms.scans, 0);
}

// The user home has no executable, so the search falls through to the hints, where A's hinted home
// verifies.
TEST_F(JVMFilesTest, AFailingUserHomeFallsBackToTheHints) {
    const std::string hinted = home("hinted", "A");
    add(jvms, "A", "A", "PATH_HINT: " + hinted + "\n");
    setUserJavaHome(dir.file("no-such-home"));
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(summary(result), (Matches{{hinted, "A"}}));
    EXPECT_TRUE(hasLine(logText(), "Initiating JVM search based on hints..."));
}

// The hints are tried descriptor by descriptor. B is the first descriptor with SEARCH_ALL, so the
// hint loop stops after B and C is never tried, even though its hint would verify. Then the scan
// runs once, over an empty root.
TEST_F(JVMFilesTest, HintsStopAfterTheFirstDescriptorThatAsksForTheDiskScan) {
    const std::string missingA = dir.file("missing-a");
    const std::string missingB = dir.file("missing-b");
    const std::string homeC = home("c", "C");
    add(jvms, "A", "A", "PATH_HINT: " + missingA + "\n");
    add(jvms, "B", "B", "PATH_HINT: " + missingB + "\nSEARCH_ALL: 1\n");
    // C's hint would verify, but C comes after the cut-off.
    add(jvms, "C", "C", "PATH_HINT: " + homeC + "\n");
    jvms.roots = {root("empty")};
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(result.size(), 0);
    EXPECT_TRUE(fakes.calls().empty());
    EXPECT_EQ(jvms.scans, 1);
    // This is the log sequence for one descriptor whose only hint is missing: platform hints, path
    // hints, the hint check, the missing executable, and then the machine's Java homes.
    auto tried = [](const std::string& desc, const std::string& hint) {
        return "Searching for " + desc + " using platform hints\n"
               "Searching for " + desc + " using path hints\n"
               "Checking path hint " + hint + "\n"
               "Verifying JVM at " + hint + "/bin/java\n"
               "   for JVM: " + desc + "\n" +
               hint + "/bin/java does not exist\n"
               "Searching for " + desc + " in the Java homes of the machine\n";
    };
    // A descriptor whose hints found nothing adds exactly these lines, and the scan adds its start
    // line, the unverified-matches line and a blank line. The empty root produces no other output.
    EXPECT_EQ(logText(), "------------------\n"
                         "Initiating JVM search based on hints...\n" +
                             tried("A", missingA) + tried("B", missingB) +
                             "Beginning exhaustive search\n"
                             "Processing unverified matches.\n"
                             "\n");
}

// No descriptor has SEARCH_ALL set to 1, so the scan is never started, even though the tree holds
// a JVM that A would accept.
TEST_F(JVMFilesTest, WithoutSearchAllFailedHintsEndTheSearchWithoutAScan) {
    add(jvms, "A", "A", "PATH_HINT: " + dir.file("missing-a") + "\n");
    add(jvms, "B", "B", "PATH_HINT: " + dir.file("missing-b") + "\nSEARCH_ALL: 0\n");
    jvms.roots = {root("tree")};
    home("scan/tree/jdk", "A");
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(result.size(), 0);
    EXPECT_EQ(jvms.scans, 0);
    EXPECT_FALSE(hasLine(logText(), "Beginning exhaustive search"));
}

// Neither descriptor has hints. A's SEARCH_ALL alone starts the scan, which finds B's JVM, and
// that JVM runs once for both descriptors.
TEST_F(JVMFilesTest, TheScanAfterTheHintsFindsWhatTheHintsMissed) {
    add(jvms, "A", "A", "SEARCH_ALL: 1\n");
    add(jvms, "B", "B");
    jvms.roots = {root("tree")};
    const std::string found = home("scan/tree/opt/jdk", "B");
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(summary(result), (Matches{{found, "B"}}));
    // Run for A during the walk (and failed); B afterwards judged what it reported then.
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{found}));
}

// A and B share bin/java, so the walk looks for that name once, and for bin/kava once on behalf of
// C. The fake home has only bin/java and reports vendor "any", which A and B (expecting "...")
// both accept, so C gets no candidate.
TEST_F(JVMFilesTest, DescriptorsSharingAnExecutableGiveOneNameAndOneCandidateEach) {
    add(jvms, "A", "...");
    add(jvms, "B", "...");
    add(jvms, "C", "...", "", "bin/kava");
    jvms.roots = {root("tree")};
    const std::string found = home("scan/tree/jdk", "any");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(jvms.namesSeen, (std::vector<std::string>{"bin/java", "bin/kava"}));
    EXPECT_EQ(summary(result), (Matches{{found, "A"}, {found, "B"}}));
}

// SEARCH_ALL comes from A through search(), so the walk stops at A's first match. The roots are
// visited in order, and homeB runs once (A refuses it) before homeA ends the walk.
TEST_F(JVMFilesTest, StopAtFirstEndsTheWalkAtTheFirstDescriptorsMatch) {
    add(jvms, "A", "A", "SEARCH_ALL: 1\n");
    add(jvms, "B", "B");
    // The walk meets B's JVM first: it fails for A at once and waits for B.
    jvms.roots = {root("first"), root("second"), root("third")};
    const std::string homeB = home("scan/first/jdk", "B");
    const std::string homeA = home("scan/second/jdk", "A");
    const std::string homeA2 = home("scan/third/jdk", "A");
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(summary(result), (Matches{{homeA, "A"}}));
    // homeB is not run again when B is considered afterwards. The walk stopped on A's match, so
    // B's waiting candidate is never processed.
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{homeB, homeA}));
    EXPECT_FALSE(hasLine(logText(), "Processing unverified matches."));
    // The walk ended before the third root: its JVM was never run.
    const std::vector<std::string> calls = fakes.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), homeA2), 0);
}

// Here searchAll is called directly with stopAtFirst set. A matches nothing, so the walk covers
// both roots, and the first candidate B can take is the result.
TEST_F(JVMFilesTest, StopAtFirstTakesTheFirstOtherCandidateWhenTheFirstDescriptorFindsNothing) {
    add(jvms, "A", "A");
    add(jvms, "B", "B");
    jvms.roots = {root("first"), root("second")};
    const std::string homeB = home("scan/first/jdk", "B");
    const std::string homeB2 = home("scan/second/jdk", "B");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, true);
    EXPECT_EQ(summary(result), (Matches{{homeB, "B"}}));
    // Both fail for A during the walk; afterwards B's first candidate ends the
    // search on what it reported then.
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{homeB, homeB2}));
}

// The groups are ordered by the first match each descriptor got, and within a group by the order
// the walk found its homes. The r5 home reports "wrong", which neither descriptor accepts.
TEST_F(JVMFilesTest, SearchAllGroupsMatchesByDescriptorInTheOrderFound) {
    add(jvms, "A", "A");
    add(jvms, "B", "B", "", "bin/kava");
    jvms.roots = {root("r1"), root("r2"), root("r3"), root("r4"), root("r5")};
    const std::string b1 = home("scan/r1/jdk", "B", "bin/kava");
    const std::string a1 = home("scan/r2/jdk", "A");
    const std::string b2 = home("scan/r3/jdk", "B", "bin/kava");
    const std::string a2 = home("scan/r4/jdk", "A");
    home("scan/r5/jdk", "wrong");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    // B was found first, so its group comes first; the JVM of the wrong vendor is left out.
    EXPECT_EQ(summary(result), (Matches{{b1, "B"}, {b2, "B"}, {a1, "A"}, {a2, "A"}}));
}

// The paths are handed in directly, bypassing the walk. Two reports of one path still give each
// descriptor only one candidate, and the JVM runs once.
TEST_F(JVMFilesTest, APathReportedTwiceIsACandidateOncePerDescriptor) {
    add(jvms, "A", "A");
    add(jvms, "B", "...");
    const std::string h = home("jdk", "A");
    jvms.paths = {h + "/bin/java", h + "/bin/java"};
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(summary(result), (Matches{{h, "A"}, {h, "B"}}));
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{h}));
}

// There are three verifications: A judges each of the two reports during the walk, and B judges
// one candidate afterwards. Only the first of them runs the JVM; the other two reuse its output,
// which the two "earlier run" lines show.
TEST_F(JVMFilesTest, WithStopAtFirstAFailingFirstDescriptorCandidateReportedTwiceIsVerifiedTwiceButRunsOnce) {
    add(jvms, "A", "no such vendor");
    add(jvms, "B", "A");
    const std::string h = home("jdk", "A");
    jvms.paths = {h + "/bin/java", h + "/bin/java"};
    JVMMatchPtrDeque result;
    jvms.searchAll(result, true);
    EXPECT_EQ(summary(result), (Matches{{h, "B"}}));
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{h}));
    const std::vector<std::string> lines = jvmtest::splitLines(logText());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Verifying JVM at " + h + "/bin/java"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Using the earlier run of " + h + "/bin/java"), 2);
}

// "/x/kbin/java" ends in "bin/java" although not at a directory boundary, and yields one candidate
// that is verified as /x/bin/java. "java" is shorter than both executables, and
// "very/long/bin/java" is longer than both paths, so neither gives a candidate.
TEST_F(JVMFilesTest, CandidatesAreCutByPlainSuffixComparison) {
    add(jvms, "A", "A");
    add(jvms, "Long", "A", "", "very/long/bin/java");
    // Ends with bin/java without a "/" before it; the home keeps the character before.
    jvms.paths = {"/x/kbin/java", "java"};
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(result.size(), 0);
    // Neither descriptor takes a path shorter than its executable: one candidate, "/x/".
    // As root a candidate missing at the check is refused before verification.
    const std::string tried = geteuid() == 0
                                  ? "Not verifying /x/ found by the disk scan: /x: No such file or directory\n"
                                  : "Verifying JVM at /x/bin/java\n"
                                    "   for JVM: A\n"
                                    "/x/bin/java does not exist\n";
    EXPECT_EQ(logText(), "------------------\n"
                         "Beginning exhaustive search\n"
                         "Processing unverified matches.\n"
                         "\n" + tried);
}

// With no descriptors, the hint phase logs only its header, and the walk has no executable names
// to look for, so nothing is run.
TEST_F(JVMFilesTest, NoDescriptorsFindNothing) {
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(result.size(), 0);
    EXPECT_EQ(logText(), "------------------\nInitiating JVM search based on hints...\n");
    jvms.roots = {root("tree")};
    home("scan/tree/jdk", "A");
    jvms.searchAll(result, false);
    EXPECT_EQ(result.size(), 0);
    EXPECT_TRUE(jvms.namesSeen.empty());
    EXPECT_TRUE(fakes.calls().empty());
}

// The scan changes the UI sub-status while it runs and puts the caller's status and data back when
// it ends, even when it finds nothing.
TEST_F(JVMFilesTest, TheScanShowsAndRestoresItsSubStatus) {
    add(jvms, "A", "A");
    jvms.roots = {root("tree")};
    PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, "Outer");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SEARCHING);
    EXPECT_EQ(PlatformImpl::getUISubStatusData(), "Outer");
    EXPECT_EQ(logText(), "------------------\n"
                         "Beginning exhaustive search\n"
                         "Processing unverified matches.\n"
                         "\n");
}

// The first searchAll leaves one match in `result`. The later search throws on B's class-path
// macro, and the match already in `result` stays there.
TEST_F(JVMFilesTest, AnErrorInAVerificationEndsTheSearchAndKeepsEarlierMatches) {
    add(jvms, "A", "...");
    const std::string good = home("good", "A");
    jvms.paths = {good + "/bin/java"};
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    ASSERT_EQ(result.size(), 1);
    // A descriptor whose class path holds a function macro the launch script does not know.
    add(jvms, "B", "...", "JVM_CLASSPATH: %BAD%()\n", "bin/b-java");
    setUserJavaHome(home("b", "B", "bin/b-java"));
    try {
        jvms.search(result, userJavaHome);
        FAIL() << "no error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.m_message, "Launch script error: Invalid function name (BAD).");
    }
    EXPECT_EQ(result.size(), 1);
}

// --- Candidates from the scan that are not run -------------------------------

TEST_F(JVMFilesTest, AScannedHomeThatTheShellOrTheMacrosWouldReadDifferentlyIsNotRun) {
    // One home path holds a space and another holds a %BAD%() sequence. Both are dropped before
    // any run, and only the plain home is verified and accepted.
    add(jvms, "A", "A");
    jvms.roots = {root("tree")};
    const std::string spaced = home("scan/tree/my jdk", "A");
    const std::string macro = home("scan/tree/a%BAD%()x", "A");
    const std::string plain = home("scan/tree/jdk", "A");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(summary(result), (Matches{{plain, "A"}}));
    EXPECT_EQ(fakes.calls(), std::vector<std::string>{plain});
    const std::string why = " found by the disk scan: the path holds characters that cannot be passed to the "
                            "verify command unchanged";
    EXPECT_TRUE(hasLine(logText(), "Not verifying " + spaced + why)) << logText();
    EXPECT_TRUE(hasLine(logText(), "Not verifying " + macro + why)) << logText();
}

// All three homes are under tree. The one below the 0777 directory is refused because a parent is
// writable by group or others. The one whose executable is owned by uid 4321 is refused for its
// owner. Only the home under tree/safe runs.
TEST_F(JVMFilesTest, AsRootAScannedJVMOthersCouldHavePlantedIsNotRun) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the ownership rule applies to runs as root only";
    add(jvms, "A", "A");
    jvms.roots = {root("tree")};
    const std::string open = fakes.base() + "/scan/tree/open";
    jvmtest::makeDirs(open);
    chmod(open.c_str(), 0777);
    const std::string planted = home("scan/tree/open/jdk", "A");
    const std::string foreign = home("scan/tree/foreign", "A");
    ASSERT_EQ(chown((foreign + "/bin/java").c_str(), 4321, 4321), 0);
    const std::string safe = home("scan/tree/safe", "A");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(summary(result), (Matches{{safe, "A"}}));
    EXPECT_EQ(fakes.calls(), std::vector<std::string>{safe});
    const std::string text = logText();
    EXPECT_TRUE(hasLine(text, "Not verifying " + planted + " found by the disk scan: " + open +
                                  " is writable by group or others"))
        << text;
    EXPECT_TRUE(hasLine(text, "Not verifying " + foreign + " found by the disk scan: " + foreign +
                                  "/bin/java is not owned by root but by uid 4321"))
        << text;

    // The same homes named in hints are the installer author's choice and are run.
    JVMFile* byHint = add(jvms, "Hinted", "A", "PATH_HINT:\n  " + planted + "\n/:\n");
    // The returned match is taken into a unique_ptr. The hinted home is not checked for ownership,
    // so it is accepted where the scan refused it.
    std::unique_ptr<JVMMatch> hinted(byHint->verifyWithPathHints("\"/opt/verify\"", "\"JVMVerify\""));
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(hinted->getJVMHome(), planted.c_str());
}

// The path is never created, so the check fails with "No such file or directory". No "Verifying"
// line follows, because the check comes before verification.
TEST_F(JVMFilesTest, AsRootACandidateMissingAtTheCheckIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the ownership rule applies to runs as root only";
    add(jvms, "A", "A");
    // Reported by the walk, gone by the check: whatever is renamed into place
    // afterwards is never run, since no check ran on it.
    const std::string gone = dir.file("gone");
    jvms.paths = {gone + "/bin/java"};
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    EXPECT_EQ(result.size(), 0);
    EXPECT_TRUE(fakes.calls().empty());
    EXPECT_TRUE(hasLine(logText(), "Not verifying " + gone + " found by the disk scan: " + gone +
                                       ": No such file or directory"))
        << logText();
    EXPECT_FALSE(hasLine(logText(), "Verifying JVM at " + gone + "/bin/java"));
}

// The linked candidate resolves to the real executable. Both candidates are verified under the
// real path, which runs once and gives a single match.
TEST_F(JVMFilesTest, AsRootALinkedCandidateRunsTheCheckedFileAndItsJVMIsListedOnce) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the resolution applies to runs as root only";
    add(jvms, "A", "A");
    jvms.roots = {root("tree")};
    const std::string real = home("scan/tree/real/jdk", "A");
    const std::string linked = fakes.base() + "/scan/tree/linked/jdk";
    jvmtest::makeDirs(linked + "/bin");
    std::filesystem::create_symlink(real + "/bin/java", linked + "/bin/java");
    JVMMatchPtrDeque result;
    jvms.searchAll(result, false);
    // Both candidates lead to one file, run once by its own path; one match results.
    EXPECT_EQ(summary(result), (Matches{{real, "A"}}));
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{real}));
    const std::string text = logText();
    const std::vector<std::string> lines = jvmtest::splitLines(text);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Verifying JVM at " + real + "/bin/java"), 2) << text;
    EXPECT_FALSE(hasLine(text, "Verifying JVM at " + linked + "/bin/java")) << text;
}

// --- The machine's Java homes, one run per JVM, what was tried ------------------

// Records what the search tells of a user home that matched nothing.
struct RecordingObserver : JVMSearchObserver {
    void userJavaHomeRefused(const SString& refusedHome, const JVMAttemptPtrDeque& attempts) override {
        home = refusedHome.str();
        for (long i = 0; i < attempts.size(); ++i)
            outcomes.push_back(attempts.at(i)->outcome);
    }
    std::string home;
    std::vector<JVMAttempt::Outcome> outcomes;
};

// (home, source, outcome) of every attempt of the last search, in order.
using Tried = std::vector<std::tuple<std::string, std::string, JVMAttempt::Outcome>>;
// This copies the attempt list of the last search into comparable tuples. Tests rely on attempts()
// being reset at the start of each search.
Tried tried(const JVMFiles& set) {
    Tried out;
    for (long i = 0; i < set.attempts().size(); ++i) {
        const JVMAttempt& a = *set.attempts().at(i);
        out.emplace_back(a.home.str(), a.source.str(), a.outcome);
    }
    return out;
}

// A's hint is missing, so A turns to the machine's homes before B is considered. `other` reports B
// and is refused, installedA is accepted, and the search ends without B's hint ever being run.
TEST_F(JVMFilesTest, TheMachinesHomesComeAfterADescriptorsHintsAndBeforeTheNextDescriptor) {
    const std::string other = home("other", "B");
    const std::string installedA = home("installed-a", "A");
    const std::string hintedB = home("hinted-b", "B");
    add(jvms, "A", "A", "PATH_HINT: " + dir.file("missing-a") + "\n");
    add(jvms, "B", "B", "PATH_HINT: " + hintedB + "\n");
    jvms.installed = {{other, "JAVA_HOME"}, {installedA, "/usr/lib/jvm"}};
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    // A takes the machine's JVM before B's hint is looked at.
    EXPECT_EQ(summary(result), (Matches{{installedA, "A"}}));
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{other, installedA}));
    EXPECT_EQ(tried(jvms), (Tried{{dir.file("missing-a"), "PATH_HINT", JVMAttempt::EXECUTABLE_MISSING},
                                  {other, "JAVA_HOME", JVMAttempt::PROPERTY_MISMATCH},
                                  {installedA, "/usr/lib/jvm", JVMAttempt::ACCEPTED}}));
    const std::string text = logText();
    EXPECT_TRUE(hasLine(text, "Searching for A in the Java homes of the machine"));
    EXPECT_TRUE(hasLine(text, "Checking " + other + " from JAVA_HOME"));
    EXPECT_TRUE(hasLine(text, "Checking " + installedA + " from /usr/lib/jvm"));
}

// A turns the machine's homes off with SEARCH_INSTALLED 0, and B is skipped because it expects
// nothing. C runs the one home, refuses it, and leaves the result empty. The installed homes are
// listed only once, not once per descriptor.
TEST_F(JVMFilesTest, SearchInstalledOffOrNoExpectedPropertyLeavesTheMachinesHomesOut) {
    const std::string installed = home("installed", "A");
    // A turns the machine's homes off; B expects nothing, which would accept any JVM.
    add(jvms, "A", "A", "SEARCH_INSTALLED: 0\n");
    add(jvms, "B", "");
    add(jvms, "C", "C");
    jvms.installed = {{installed, "PATH"}};
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(result.size(), 0);
    // Only C tried it; the homes were looked up once for the whole search.
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{installed}));
    EXPECT_EQ(tried(jvms), (Tried{{installed, "PATH", JVMAttempt::PROPERTY_MISMATCH}}));
    EXPECT_EQ(jvms.installedLookups, 1);
    EXPECT_FALSE(hasLine(logText(), "Searching for A in the Java homes of the machine"));
    EXPECT_FALSE(hasLine(logText(), "Searching for B in the Java homes of the machine"));
}

// Each home is run once, by D1's hints in hint order. D2 to D6 judge the stored output, and the
// installed list names homes that have already run, so none of them runs again.
TEST_F(JVMFilesTest, SixDescriptorsAndThreeHomesStartThreeJVMsAskedForEveryProperty) {
    const std::vector<std::string> homes = {
        fakes.makePropertyHome("jdk-11", {{"java.specification.version", "11"}, {"java.vendor", "Acme"}}),
        fakes.makePropertyHome("jdk-17", {{"java.specification.version", "17"}, {"java.vendor", "Acme"}}),
        fakes.makePropertyHome("jdk-21", {{"java.specification.version", "21"}, {"java.vendor", "Other"},
                                          {"os.arch", "riscv"}}),
    };
    // This builds a multi-line PATH_HINT tag listing all three homes, closed by "/:".
    std::string hints = "PATH_HINT:\n";
    for (const std::string& h : homes)
        hints += "  " + h + "\n";
    hints += "/:\n";
    // Nothing accepts Java 21 from Other on riscv but the last descriptor.
    const std::vector<std::string> wants = {
        "java.specification.version=[25,)",
        "java.specification.version=1.8",
        "java.vendor=Nobody",
        "java.specification.version=[17,)\n  os.arch=amd64",
        "java.class.version=99...",
        "os.arch=riscv\n  java.vendor=Other",
    };
    // Each descriptor expects its own properties, has no vendor, and carries the same three hints.
    // D6 wants os.arch=riscv and java.vendor=Other, which only jdk-21 reports.
    for (std::size_t i = 0; i < wants.size(); ++i)
        add(jvms, "D" + std::to_string(i + 1), "", "JVM_PROPERTIES:\n  " + wants[i] + "\n/:\n" + hints);
    jvms.installed = {{homes[2], "/usr/lib/jvm"}, {homes[0], "PATH"}};
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(summary(result), (Matches{{homes[2], "D6"}}));
    EXPECT_EQ(fakes.calls(), homes);
    // Every run asked for every property any descriptor names, each once.
    EXPECT_EQ(FakeJVMs::lastArgs(homes[0]),
              "-classpath\n/opt/verify\nJVMVerify\njava.specification.version\njava.vendor\nos.arch\n"
              "java.class.version\n");
    EXPECT_EQ(jvms.probes().runCount(), 3);
}

// A's hints give no run for `missing` and one run each for homeA (X) and homeB (Y), all refused
// against Z. B then accepts homeB from the stored output, so the work count is 2.
TEST_F(JVMFilesTest, TheSearchCountsEveryJVMItStartsOnceAndGivesTheLineBack) {
    const std::string homeA = home("a", "X");
    const std::string homeB = home("b", "Y");
    const std::string hints = "PATH_HINT:\n  " + dir.file("missing") + "\n  " + homeA + "\n  " + homeB + "\n/:\n";
    add(jvms, "A", "Z", hints);
    // B judges what A's runs reported: nothing more starts.
    add(jvms, "B", "Y", hints);
    JVMMatchPtrDeque result;
    {
        // The search's work joins an outer one of the same kind, so its count
        // stays readable here.
        UIWorkScope outer(WORK_SEARCHING, 0);
        jvms.search(result, userJavaHome);
        EXPECT_EQ(PlatformImpl::getUIWorkDone(), 2);
        // The scan's one candidate starts once for both descriptors.
        jvms.roots = {root("tree")};
        const std::string scanned = home("scan/tree/jdk", "Y");
        jvms.searchAll(result, false);
        EXPECT_EQ(PlatformImpl::getUIWorkDone(), 3);
        EXPECT_EQ(PlatformImpl::getUIWork(), WORK_SEARCHING);
        EXPECT_EQ(fakes.calls(), (std::vector<std::string>{homeA, homeB, scanned}));
    }
    // `result` is shared by search and searchAll, so B's hinted match from the first call is still
    // at the front.
    EXPECT_EQ(summary(result).front(), (std::pair<std::string, std::string>{homeB, "B"}));
    EXPECT_EQ(PlatformImpl::getUIWork(), WORK_NONE);
    jvms.search(result, userJavaHome);
    EXPECT_EQ(PlatformImpl::getUIWork(), WORK_NONE);
}

// The user home is missing. Attempts 0 and 1 are that home, one per descriptor, and the observer
// receives both outcomes. Attempt 2 is the wrong vendor and attempt 3 is the broken home, both
// from Acme's hints; Acme 2 has no hints.
TEST_F(JVMFilesTest, AttemptsSayWhereEachHomeCameFromAndWhyItWasRefused) {
    const std::string user = dir.file("no-such-user-home");
    const std::string wrong = home("wrong", "Other");
    // The fake executable is replaced by a script that prints an error and exits with status 3.
    // That status is what the DID_NOT_RUN attempt records.
    const std::string broken = fakes.makeHome("broken", "Error: no class\n");
    jvmtest::writeFile(broken + "/bin/java", "#!/bin/sh\necho 'Error: no class'\nexit 3\n", 0755);
    add(jvms, "Acme", "Acme", "PATH_HINT:\n  " + wrong + "\n  " + broken + "\n/:\n");
    add(jvms, "Acme 2", "Acme");
    RecordingObserver observer;
    JVMMatchPtrDeque result;
    jvms.search(result, SString(user.c_str()), &observer);
    EXPECT_EQ(result.size(), 0);
    // The observer heard of the user home before anything else was tried.
    EXPECT_EQ(observer.home, user);
    EXPECT_EQ(observer.outcomes,
              (std::vector<JVMAttempt::Outcome>{JVMAttempt::EXECUTABLE_MISSING, JVMAttempt::EXECUTABLE_MISSING}));
    ASSERT_EQ(jvms.attempts().size(), 4);
    const JVMAttempt& missing = *jvms.attempts().at(0);
    EXPECT_EQ(missing.source, "-qf:javahome");
    EXPECT_EQ(missing.detail, (user + "/bin/java").c_str());
    const JVMAttempt& mismatch = *jvms.attempts().at(2);
    EXPECT_EQ(mismatch.home, wrong.c_str());
    EXPECT_EQ(mismatch.source, "PATH_HINT");
    EXPECT_EQ(mismatch.description, "Acme");
    EXPECT_EQ(mismatch.outcome, JVMAttempt::PROPERTY_MISMATCH);
    EXPECT_EQ(mismatch.property, "java.vendor");
    EXPECT_EQ(mismatch.found, "Other");
    EXPECT_EQ(mismatch.wanted, "Acme");
    const JVMAttempt& didNotRun = *jvms.attempts().at(3);
    EXPECT_EQ(didNotRun.home, broken.c_str());
    EXPECT_EQ(didNotRun.outcome, JVMAttempt::DID_NOT_RUN);
    EXPECT_EQ(didNotRun.exitStatus, 3);
    // A new search starts a new list.
    jvms.search(result, userJavaHome);
    EXPECT_EQ(jvms.attempts().size(), 2);
}

// Every installed home is refused before a run. The planted and foreign homes fail the ownership
// check. The missing one is recorded as EXECUTABLE_MISSING, with the executable's path as its
// detail.
TEST_F(JVMFilesTest, AsRootAHomeOfTheMachineOthersCouldHavePlantedIsNotRun) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the ownership rule applies to runs as root only";
    add(jvms, "A", "A");
    const std::string open = fakes.base() + "/open";
    jvmtest::makeDirs(open);
    chmod(open.c_str(), 0777);
    const std::string planted = home("open/jdk", "A");
    const std::string foreign = home("foreign", "A");
    ASSERT_EQ(chown((foreign + "/bin/java").c_str(), 4321, 4321), 0);
    jvms.installed = {{planted, "~/.jdks"}, {foreign, "JAVA_HOME"}, {dir.file("gone"), "/opt"}};
    JVMMatchPtrDeque result;
    jvms.search(result, userJavaHome);
    EXPECT_EQ(result.size(), 0);
    EXPECT_TRUE(fakes.calls().empty());
    EXPECT_TRUE(hasLine(logText(), "Not verifying " + planted + " from ~/.jdks: " + open +
                                       " is writable by group or others"))
        << logText();
    ASSERT_EQ(jvms.attempts().size(), 3);
    EXPECT_EQ(jvms.attempts().at(0)->outcome, JVMAttempt::NOT_TRUSTED);
    EXPECT_EQ(jvms.attempts().at(1)->outcome, JVMAttempt::NOT_TRUSTED);
    EXPECT_EQ(jvms.attempts().at(1)->detail, (foreign + "/bin/java is not owned by root but by uid 4321").c_str());
    // Refused at the check all the same, but what the user learns is that nothing is there.
    EXPECT_EQ(jvms.attempts().at(2)->outcome, JVMAttempt::EXECUTABLE_MISSING);
    EXPECT_EQ(jvms.attempts().at(2)->detail, (dir.file("gone") + "/bin/java").c_str());
}

// Modern hints at `newer`, and `linked` is a symlink to that same home. The survey therefore shows
// jdk-21 once, under its hint, and runs only `newer` and `older`.
TEST_F(JVMFilesTest, ASurveyShowsEveryJVMOnceWithWhatItReportsAndWhichDescriptorsAcceptIt) {
    const std::string older = fakes.makePropertyHome("jdk-11", {{"java.version", "11.0.2"}, {"java.vendor", "Acme"}});
    const std::string newer = fakes.makePropertyHome("jdk-21", {{"java.version", "21.0.1"}, {"java.vendor", "Acme"}});
    const std::string linked = dir.file("linked");
    std::filesystem::create_symlink(newer, linked);
    add(jvms, "Modern", "", "JVM_PROPERTIES: java.version=[17,)\nPATH_HINT: " + newer + "\n");
    add(jvms, "Any Acme", "Acme", "SEARCH_ALL: 1\n");
    jvms.installed = {{older, "/usr/lib/jvm"}, {linked, "JAVA_HOME"}};
    JVMSightingPtrDeque sightings;
    jvms.survey(SString(dir.file("missing").c_str()), false, sightings);
    ASSERT_EQ(sightings.size(), 2);
    // The hinted home first; the same JVM through JAVA_HOME is not shown again.
    EXPECT_EQ(sightings.at(0)->home, newer.c_str());
    EXPECT_EQ(sightings.at(0)->source, "PATH_HINT");
    EXPECT_EQ(sightings.at(0)->version, "21.0.1");
    EXPECT_EQ(sightings.at(0)->vendor, "Acme");
    // acceptedBy holds descriptor indices. jdk-21 passes Modern's version rule (21.0.1 is at least
    // 17) and Any Acme's vendor rule. jdk-11 fails [17,) and is listed for descriptor 1 alone.
    EXPECT_EQ(sightings.at(0)->acceptedBy, (std::vector<long>{0, 1}));
    EXPECT_EQ(sightings.at(1)->home, older.c_str());
    EXPECT_EQ(sightings.at(1)->source, "/usr/lib/jvm");
    EXPECT_EQ(sightings.at(1)->version, "11.0.2");
    EXPECT_EQ(sightings.at(1)->acceptedBy, (std::vector<long>{1}));
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{newer, older}));
    EXPECT_EQ(jvms.scans, 0);
    // With the scan, its candidates join the survey.
    const std::string scanned = fakes.makePropertyHome("scan/tree/jdk", {{"java.version", "17"}, {"java.vendor", "X"}});
    jvms.roots = {root("tree")};
    JVMSightingPtrDeque all;
    // This survey has no user home and includes the scan. The scanned JVM reports version 17 from
    // vendor X, so only Modern (index 0) accepts it.
    jvms.survey(SString(), true, all);
    EXPECT_EQ(jvms.scans, 1);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(2)->home, scanned.c_str());
    EXPECT_EQ(all.at(2)->source, "SEARCH_ALL");
    EXPECT_EQ(all.at(2)->acceptedBy, (std::vector<long>{0}));
}

// --- The verify class ----------------------------------------------------------

class JVMFilesVerifyClassTest : public JVMFilesTest {
protected:
    // Makes the launcher file from `files` and loads its index.
    void loadLauncher(const std::vector<LauncherFileFixture::File>& files) {
        // The launcher file is rewritten and then re-indexed. launcherFile is shared with the
        // fixture, so the index must be read again after each write.
        const std::string path = dir.file("setup.bin");
        jvmtest::writeFile(path, LauncherFileFixture::build(files, "#!/bin/sh\nexit 0\n"));
        launcherFile.readIndex();
    }
    // Directories created in the temporary directory so far.
    long tempDirectories() const {
        long n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            n += entry.is_directory() ? 1 : 0;
        return n;
    }
    // The quotes are checked and then stripped, so the path can be used on disk.
    static std::string unquoted(const SString& s) {
        EXPECT_GE(s.length(), 2u);
        EXPECT_EQ(s[0], '"');
        EXPECT_EQ(s[s.length() - 1], '"');
        return s.str().substr(1, s.length() - 2);
    }
    JVMFiles fresh{launcherFile};
};

// Of the two entries whose first field is 5, the later one, "JVMVerify.class", is used. Its name
// is quoted without ".class", and its content "new" is written into a directory directly under
// tmp.
TEST_F(JVMFilesVerifyClassTest, TheLastVerifyClassEntryIsExtractedOnceAndNamedWithoutExtension) {
    loadLauncher({{5, 1, "Old.class", "old"}, {1, 2, "a.jvm", "DESC: x\n"}, {5, 3, "JVMVerify.class", "new"}});
    SString classDir;
    SString name;
    fresh.writeVerifyClass(classDir, name);
    EXPECT_EQ(name, "\"JVMVerify\"");
    const std::string d = unquoted(classDir);
    EXPECT_EQ(std::filesystem::path(d).parent_path(), std::filesystem::path(tmp));
    EXPECT_EQ(TempDir::read(d + "/JVMVerify.class"), "new");
    // Every entry got its own directory.
    EXPECT_EQ(tempDirectories(), 2);
    // Further calls, with or without output arguments, reuse the first extraction: the directory,
    // the name and the directory count stay the same.
    fresh.writeVerifyClass();
    SString again;
    SString againName;
    fresh.writeVerifyClass(again, againName);
    EXPECT_EQ(again, classDir);
    EXPECT_EQ(againName, name);
    EXPECT_EQ(tempDirectories(), 2);
}

// With no dot in the entry name, nothing is cut, and the file keeps that exact name inside the
// class directory.
TEST_F(JVMFilesVerifyClassTest, ANameWithoutDotIsTheWholeClassName) {
    loadLauncher({{5, 1, "Verifier", "x"}});
    fresh.writeVerifyClass();
    EXPECT_EQ(fresh.getVerifyClassName(), "\"Verifier\"");
    EXPECT_EQ(TempDir::read(unquoted(fresh.getVerifyClassDir()) + "/Verifier"), "x");
}

// When there is no matching entry, both outputs are overwritten with empty strings and nothing is
// extracted.
TEST_F(JVMFilesVerifyClassTest, WithoutAVerifyClassEntryBothStayEmpty) {
    loadLauncher({{1, 2, "a.jvm", "DESC: x\n"}});
    SString classDir = "unchanged";
    SString name = "unchanged";
    fresh.writeVerifyClass(classDir, name);
    EXPECT_EQ(classDir, "");
    EXPECT_EQ(name, "");
    EXPECT_EQ(tempDirectories(), 0);
}

// Values given through setVerifyClass are returned exactly as given, quoted directory and unquoted
// name alike, and no extraction happens even though the launcher file holds a class.
TEST_F(JVMFilesVerifyClassTest, AGivenVerifyClassIsUsedAsItStands) {
    loadLauncher({{5, 1, "JVMVerify.class", "x"}});
    fresh.setVerifyClass("\"/given dir\"", "Given");
    SString classDir;
    SString name;
    fresh.writeVerifyClass(classDir, name);
    EXPECT_EQ(classDir, "\"/given dir\"");
    EXPECT_EQ(name, "Given");
    EXPECT_EQ(tempDirectories(), 0);
}

// --- The machine's real JVMs -------------------------------------------------

TEST_F(JVMFilesVerifyClassTest, AScanFindsSymlinkedCopiesOfEveryRealJVM) {
#ifndef VERIFY_CLASS_FILE
    GTEST_SKIP() << "the verify class is not built in this configuration (no javac, or a sanitizer build)";
#else
    // Each RealJVM carries the home, version and vendor that the descriptors below expect.
    const std::vector<jvmtest::RealJVM> real = jvmtest::distinctRealJVMs();
    if (real.empty())
        GTEST_SKIP() << "no JVM with a release file under /usr/lib/jvm";
    loadLauncher({{5, 1, "JVMVerify.class", LauncherFileFixture::readFile(VERIFY_CLASS_FILE)}});

    // A tree of homes whose bin/java links to a real JVM's executable, each
    // below its own depth, with one descriptor per JVM expecting its own
    // version and vendor. As root the JVM found is the one the link leads
    // to: the check resolves the path, and the run takes the path it checked.
    ScopedJVMFiles scan{launcherFile};
    // The decoy has a bin directory but no java inside it, so the walk must pass over it.
    jvmtest::makeDirs(dir.file("scan/tree/decoy/bin"));
    std::vector<std::pair<std::string, std::string>> expected;
    for (std::size_t i = 0; i < real.size(); ++i) {
        // The depth grows with i: i = 0 gives scan/tree/d/jdk0, and i = 1 gives scan/tree/dd/jdk1.
        std::string copy = dir.file("scan/tree/" + std::string(i + 1, 'd') + "/jdk" + std::to_string(i));
        jvmtest::makeDirs(copy + "/bin");
        std::filesystem::create_symlink(real[i].home + "/bin/java", copy + "/bin/java");
        std::string desc = "JVM " + std::to_string(i);
        // Each descriptor expects its own JVM's version and vendor, so a copy can only be accepted
        // by the descriptor made for the JVM it links to.
        add(scan, desc, "", "JVM_PROPERTIES:\n  java.version=" + real[i].version +
                                            "...\n  java.vendor=" + real[i].vendor + "\n/:\n");
        // Run as root, the match is expected at the canonical real home, because the check
        // resolves the link. Otherwise it is expected at the copy's own path.
        expected.emplace_back(geteuid() == 0 ? std::filesystem::canonical(real[i].home).string() : copy, desc);
    }
    scan.roots = {dir.file("scan/tree")};
    JVMMatchPtrDeque result;
    scan.searchAll(result, false);
    Matches found = summary(result);
    // Both lists are sorted because the walk order over the directories is not fixed, while the
    // set of pairs is.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << logText();
#endif
}

} // namespace
