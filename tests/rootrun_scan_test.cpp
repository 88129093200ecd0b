// The whole-disk scan run by root while the user nobody keeps renaming
// programs of their own into and out of the places the scan looks, trying to
// have one run as root between the scan's trust check and the run. The
// launcher runs with a small test tree as its root directory (chroot, see
// rootrun_scan_root.h), so its scan of "/" walks only that tree. Needs root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jvm/jvm_test_support.h"
#include "rootrun_scan_root.h"

namespace {

// Candidates the other user plants, and scans run while they move them.
const int kCandidates = 500;
const int kRuns = 3;

// Renames `a` to `b`, or back when `a` is not there.
void flip(const std::string& a, const std::string& b) {
    if (std::rename(a.c_str(), b.c_str()) != 0)
        std::rename(b.c_str(), a.c_str());
}

class RootRunScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: the scan's trust rules apply to runs as root, and the other user "
                            "(nobody) is made from root";
        if (!root.problem().empty())
            GTEST_SKIP() << root.problem();
        // A JVM of root's own, found on every run: the proof that the scan
        // ran and verified what it may. A root-owned link to it leads the
        // scan to the same JVM, which is listed once.
        root.makeDir("/trusted/jdk/bin");
        root.write("/trusted/jdk/bin/java", ScanRoot::fakeJava("/trusted-ran", "ran", "Race"), 0755);
        root.makeDir("/links/jdk/bin");
        std::filesystem::create_symlink("/trusted/jdk/bin/java", root.host("/links/jdk/bin/java"));
        root.descriptor("/race.jvm", "Race");
        root.write("/in.tag", "LOGFILE: /run.log\nACTION: SEARCH_ALL\nJVM: /race.jvm\n"
                              "VERIFY_CLASS_DIR: \"\"\"/verify\"\"\"\nVERIFY_CLASS_NAME: Verify\n");
    }

    ScanRoot root;
};

TEST_F(RootRunScanTest, ProgramsRenamedIntoPlaceByAnotherUserNeverRunAsRoot) {
    // nobody's own corner of the tree, as any world-writable place gives them.
    root.makeDir("/scan", 0755, kNobody);
    // Each candidate home holds a program that, run as root, marks /won
    // (which nobody cannot write) and passes the verification. Every second
    // one is nobody's own file that the loop renames in and out; the others
    // are links to one program that the loop renames in and out on every step.
    const std::string planted = ScanRoot::fakeJava("/won", "won", "Race");
    const std::string shared = root.host("/scan/shared/java");
    std::vector<std::string> own;
    ASSERT_TRUE(asNobody([&] {
        std::filesystem::create_directories(root.host("/scan/shared"));
        std::ofstream(shared, std::ios::binary) << planted;
        ::chmod(shared.c_str(), 0755);
        for (int i = 0; i < kCandidates; ++i) {
            const std::string bin = root.host("/scan/c" + std::to_string(i) + "/bin");
            std::filesystem::create_directories(bin);
            if (i % 2 == 0) {
                std::ofstream(bin + "/java", std::ios::binary) << planted;
                ::chmod((bin + "/java").c_str(), 0755);
            } else if (::symlink("/scan/shared/java", (bin + "/java").c_str()) != 0) {
                return false;
            }
        }
        return true;
    })) << "nobody could not plant the candidates";
    for (int i = 0; i < kCandidates; i += 2)
        own.push_back(root.host("/scan/c" + std::to_string(i) + "/bin/java"));

    int next = 0;
    NobodyLoop mover([&] {
        flip(shared, shared + ".off");
        const std::string& file = own[static_cast<std::size_t>(next++) % own.size()];
        flip(file, file + ".off");
    });
    ASSERT_TRUE(mover.running()) << "could not run a loop as nobody";

    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ProcessResult r = root.run({"-qf:in", "/in.tag"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Only root's own JVM is listed, by its physical home.
        const std::vector<std::string> out = jvmtest::splitLines(r.out);
        EXPECT_EQ(out.size(), 3u) << r.out;
        if (out.size() >= 2) {
            EXPECT_EQ(out[0], "1");
            EXPECT_EQ(out[1], "/trusted/jdk");
        }
    }
    const long steps = mover.steps();
    mover.stop();

    EXPECT_GT(steps, 0) << "nothing was renamed while the scans ran";
    EXPECT_FALSE(root.exists("/won")) << root.lines("/won").size() << " planted programs ran as root";
    // Root's JVM ran once per scan: found directly and through the link, it is one JVM.
    EXPECT_EQ(root.lines("/trusted-ran").size(), static_cast<std::size_t>(kRuns));
    // Every scan met planted candidates and said why each was not run.
    const std::vector<std::string> log = root.lines("/run.log");
    const long refused = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Not verifying /scan/c", 0) == 0;
    });
    EXPECT_GE(refused, kRuns) << "the scans did not meet the planted candidates";
    RecordProperty("renames", static_cast<int>(steps));
    RecordProperty("refused", static_cast<int>(refused));
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("Verifying JVM at /scan/", 0), std::string::npos) << line;
}

TEST_F(RootRunScanTest, AProgramInPlaceBeforeTheScanButOfAnotherUserIsNotRun) {
    // The simple case without a race: nobody's program stands still where the scan looks.
    root.makeDir("/scan", 0755, kNobody);
    ASSERT_TRUE(asNobody([&] {
        std::filesystem::create_directories(root.host("/scan/jdk/bin"));
        std::ofstream(root.host("/scan/jdk/bin/java"), std::ios::binary)
            << ScanRoot::fakeJava("/won", "won", "Race");
        return ::chmod(root.host("/scan/jdk/bin/java").c_str(), 0755) == 0;
    }));
    ProcessResult r = root.run({"-qf:in", "/in.tag"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = jvmtest::splitLines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[1], "/trusted/jdk");
    EXPECT_FALSE(root.exists("/won"));
    const std::vector<std::string> log = root.lines("/run.log");
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Not verifying /scan/jdk found by the disk scan: /scan is not owned by root but by uid 65534"),
              log.end());
}

} // namespace
