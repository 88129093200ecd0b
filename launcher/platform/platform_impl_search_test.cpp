// The whole-disk search of PlatformImpl.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/file_find_listener.h"
#include "platform/find_files.h"
#include "platform/platform_impl.h"
#include "testing/temp_dir.h"

namespace {
// Keeps every path it is told about; foundFile returns stopAtFirst, and a true return ends the
// whole search.
class RecordingListener : public FileFindListener {
public:
    bool foundFile(const SString& path) override {
        found.push_back(path.str());
        return stopAtFirst;
    }
    std::vector<std::string> found;
    bool stopAtFirst = false;
};

// Creates jre/bin/java as an empty file with mode 0755, so it matches the name "bin/java"; a
// failed ASSERT here only leaves this helper, not the test.
void plantJava(const std::string& root) {
    mkdir((root + "/jre").c_str(), 0755);
    mkdir((root + "/jre/bin").c_str(), 0755);
    int fd = open((root + "/jre/bin/java").c_str(), O_WRONLY | O_CREAT, 0755);
    ASSERT_GE(fd, 0);
    close(fd);
}

// Lines printed by a shell command.
std::set<std::string> commandLines(const std::string& command) {
    std::set<std::string> lines;
    // If popen fails the set comes back empty; lines longer than the buffer arrive from fgets in
    // pieces, and repeated lines collapse into one entry.
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, p)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.insert(line);
    }
    pclose(p);
    return lines;
}

// Paths that other programs may create or remove while the test runs.
bool isVolatile(const std::string& path) {
    // compare(0, n, prefix) on a path shorter than n compares the whole path, which then differs,
    // so short paths are never treated as volatile.
    return path.compare(0, 5, "/tmp/") == 0 || path.compare(0, 6, "/work/") == 0 ||
           path.compare(0, 5, "/run/") == 0 || path.compare(0, 9, "/dev/shm/") == 0;
}
} // namespace

class PlatformImplSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }
};

TEST_F(PlatformImplSearchTest, TheOnlySearchRootIsTheFileSystemRoot) {
    StringDeque roots;
    // The entry added first stays at index 0, showing that the call appends.
    roots.push_back("already there");
    PlatformImpl::getJVMSearchPartitions(roots);
    ASSERT_EQ(roots.size(), 2);
    EXPECT_EQ(roots.at(0), "already there");
    EXPECT_EQ(roots.at(1), "/");
}

TEST_F(PlatformImplSearchTest, TheWholeDiskSearchFindsWhatFindFindsButTheTemporaryDirectory) {
    TempDir planted;
    TempDir temp;
    plantJava(planted.path());
    plantJava(temp.path());
    // The copy under the directory set as the system temp directory must be skipped, while the
    // copy in the other directory must be found.
    PlatformImpl::setSystemTempDir(SString(temp.path()));

    StringDeque names;
    names.push_back("bin/java");
    RecordingListener listener;
    PlatformImpl::findFiles(names, listener);

    std::set<std::string> ours(listener.found.begin(), listener.found.end());
    // Equal sizes of the set and the vector mean no path was reported twice.
    EXPECT_EQ(ours.size(), listener.found.size()) << "a path reported twice";
    EXPECT_EQ(ours.count(planted.path() + "/jre/bin/java"), 1u);
    EXPECT_EQ(ours.count(temp.path() + "/jre/bin/java"), 0u);
    for (const std::string& path : ours)
        EXPECT_NE(path.compare(0, 9, "/var/tmp/"), 0) << path;

    // find, told to leave out the same directories and the mount points of
    // the same pseudo file systems (by path: -fstype would stat every entry).
    std::string prune = "-path /var/tmp -o -path " + temp.path();
    const std::set<std::string> pseudoTypes{"proc",    "sysfs",    "devpts",      "cgroup", "cgroup2",
                                            "debugfs", "tracefs",  "securityfs",  "pstore", "bpf",
                                            "configfs", "fusectl", "mqueue",      "hugetlbfs",
                                            "binfmt_misc", "autofs", "selinuxfs", "efivarfs", "nsfs"};
    for (const std::string& line : commandLines("cat /proc/self/mounts")) {
        // Each /proc/self/mounts line reads "device mountpoint type options ...": a ends the
        // device, b the mount point and c the type. For "proc /proc proc rw 0 0" the type is proc,
        // so "-o -path /proc" is added.
        std::size_t a = line.find(' ');
        std::size_t b = line.find(' ', a + 1);
        std::size_t c = line.find(' ', b + 1);
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos)
            continue;
        if (pseudoTypes.count(line.substr(b + 1, c - b - 1)))
            prune += " -o -path " + line.substr(a + 1, b - a - 1);
    }
    std::set<std::string> theirs =
        commandLines("find / \\( " + prune + " \\) -prune -o -path '*/bin/java' -print 2>/dev/null");
    // Volatile paths are dropped from both sides because files there may appear or vanish between
    // the two walks.
    std::set<std::string> ourStable, theirStable;
    for (const std::string& p : ours)
        if (!isVolatile(p))
            ourStable.insert(p);
    for (const std::string& p : theirs)
        if (!isVolatile(p))
            theirStable.insert(p);
    EXPECT_EQ(ourStable, theirStable);
    // An empty result on both sides would compare equal, so at least one stable match is required.
    EXPECT_FALSE(ourStable.empty());
}

TEST_F(PlatformImplSearchTest, AListenerThatStopsEndsTheSearchAtTheFirstMatch) {
    StringDeque names;
    names.push_back("passwd");
    RecordingListener listener;
    // With stopAtFirst the listener's first true return must end the search, leaving exactly one
    // recorded path ending in "/passwd".
    listener.stopAtFirst = true;
    PlatformImpl::findFiles(names, listener);
    ASSERT_EQ(listener.found.size(), 1u);
    EXPECT_EQ(listener.found[0].substr(listener.found[0].size() - 7), "/passwd");
}
