/*
 * Tests FileNavigator through RecordingNavigator, which records every path passed to processFile
 * and skipDirectory. It can also stop after a given number of files or skip one named directory.
 * The cases cover visit order, link handling, unreadable and skipped directories, progress marks,
 * stopping, trailing separators, repeated walks and very deep trees. A final test compares the
 * walk against a plain recursive lstat walk.
 */
#include "platform/file_navigator.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/platform_impl.h"
#include "testing/forked_child.h"
#include "testing/temp_dir.h"

namespace {
// Records what the walk hands over; optionally stops at a given file.
class RecordingNavigator : public FileNavigator {
public:
    bool processFile(const SString& path) override {
        files.push_back(path.str());
        // A stopAfter of 0 never stops; a value of 1 stops on the first file.
        return stopAfter > 0 && static_cast<long>(files.size()) >= stopAfter;
    }
    bool skipDirectory(const SString& path) override {
        skipped.push_back(path.str());
        // Every offer is recorded, not only the skipped one, so tests can compare the offers with
        // the visit order.
        return path.str() == skip;
    }
    // Copies the protected visited list into plain strings for comparison.
    std::vector<std::string> visited() const {
        std::vector<std::string> v;
        for (const SString& s : m_visitedDirectories)
            v.push_back(s.str());
        return v;
    }

    std::vector<std::string> files;
    std::vector<std::string> skipped;
    std::string skip;
    long stopAfter = 0;
};

void makeDirs(const std::string& root, const std::vector<std::string>& dirs) {
    for (const std::string& d : dirs)
        ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0755), 0) << d;
}

void makeFiles(const std::string& root, const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        int fd = open((root + "/" + f).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << f;
        close(fd);
    }
}

std::set<std::string> asSet(const std::vector<std::string>& v) { return std::set<std::string>(v.begin(), v.end()); }

// The reference walk: recursion with lstat on every entry.
void lstatWalk(const std::string& dir, std::set<std::string>& dirs, std::set<std::string>& files) {
    // The directory is counted before opendir can fail, just as FileNavigator records a directory
    // it cannot open. Subdirectories are entered only after the handle is closed.
    dirs.insert(dir);
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> subdirs;
    while (const struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            subdirs.push_back(path);
        else
            files.insert(path);
    }
    closedir(d);
    for (const std::string& s : subdirs)
        lstatWalk(s, dirs, files);
}
} // namespace

class FileNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    TempDir m_dir;
    std::string m_root = m_dir.path();
};

// Checks that the parent of each visited directory after the first, meaning the text before its
// last '/', appears earlier in the list.
TEST_F(FileNavigatorTest, ReportsEveryFileAndVisitsEveryDirectoryAfterItsParent) {
    makeDirs(m_root, {"a", "a/b", "a/b/c", "d", "e"});
    makeFiles(m_root, {"top", "a/x", "a/b/y", "a/b/c/z", "d/w"});

    RecordingNavigator nav;
    EXPECT_FALSE(nav.process(SString(m_root)));

    EXPECT_EQ(asSet(nav.files), (std::set<std::string>{m_root + "/top", m_root + "/a/x", m_root + "/a/b/y",
                                                        m_root + "/a/b/c/z", m_root + "/d/w"}));
    std::vector<std::string> visited = nav.visited();
    EXPECT_EQ(asSet(visited), (std::set<std::string>{m_root, m_root + "/a", m_root + "/a/b", m_root + "/a/b/c",
                                                     m_root + "/d", m_root + "/e"}));
    ASSERT_EQ(visited.front(), m_root);
    for (std::size_t i = 1; i < visited.size(); ++i) {
        std::string parent = visited[i].substr(0, visited[i].rfind('/'));
        auto at = std::find(visited.begin(), visited.end(), parent);
        ASSERT_NE(at, visited.end()) << visited[i];
        EXPECT_LT(at - visited.begin(), static_cast<long>(i)) << visited[i];
    }
    // Each directory is offered to skipDirectory once, before it is read.
    EXPECT_EQ(nav.skipped, visited);
}

// The expected order is built from readdir's own listing of the root: the root first, then its
// subdirectories in reverse.
TEST_F(FileNavigatorTest, SubdirectoriesComeAfterTheRestOfTheirParentLastListedFirst) {
    makeDirs(m_root, {"p", "q", "r"});
    makeFiles(m_root, {"f1", "f2", "p/in-p"});
    std::vector<std::string> listed;
    DIR* d = opendir(m_root.c_str());
    ASSERT_NE(d, nullptr);
    while (const struct dirent* e = readdir(d))
        if (e->d_type == DT_DIR && e->d_name[0] != '.')
            listed.push_back(m_root + "/" + e->d_name);
    closedir(d);

    RecordingNavigator nav;
    nav.process(SString(m_root));

    std::vector<std::string> expected{m_root};
    expected.insert(expected.end(), listed.rbegin(), listed.rend());
    EXPECT_EQ(nav.visited(), expected);
    // The root's own files come before anything below p.
    ASSERT_EQ(nav.files.size(), 3u);
    EXPECT_EQ(nav.files.back(), m_root + "/p/in-p");
}

TEST_F(FileNavigatorTest, ALinkToADirectoryIsAFileAndIsNotEntered) {
    TempDir outside;
    makeFiles(outside.path(), {"hidden"});
    makeDirs(m_root, {"real"});
    ASSERT_EQ(symlink(outside.path().c_str(), (m_root + "/link").c_str()), 0);

    RecordingNavigator nav;
    nav.process(SString(m_root));

    EXPECT_EQ(nav.files, std::vector<std::string>{m_root + "/link"});
    EXPECT_EQ(asSet(nav.visited()), (std::set<std::string>{m_root, m_root + "/real"}));
    // isDirectory is false for the link, true for the real directory and false for a missing path.
    EXPECT_FALSE(FileNavigator::isDirectory((m_root + "/link").c_str()));
    EXPECT_TRUE(FileNavigator::isDirectory((m_root + "/real").c_str()));
    EXPECT_FALSE(FileNavigator::isDirectory((m_root + "/missing").c_str()));
}

// "up" points to the root, "sideways" to a and "self" to itself. None of them is entered, so the
// visits are exactly the root, a and a/b.
TEST_F(FileNavigatorTest, ALinkLoopEndsTheWalk) {
    makeDirs(m_root, {"a", "a/b"});
    ASSERT_EQ(symlink(m_root.c_str(), (m_root + "/a/b/up").c_str()), 0);
    ASSERT_EQ(symlink("../a", (m_root + "/a/b/sideways").c_str()), 0);
    ASSERT_EQ(symlink("self", (m_root + "/self").c_str()), 0);

    RecordingNavigator nav;
    EXPECT_FALSE(nav.process(SString(m_root)));

    EXPECT_EQ(asSet(nav.files),
              (std::set<std::string>{m_root + "/a/b/up", m_root + "/a/b/sideways", m_root + "/self"}));
    EXPECT_EQ(nav.visited().size(), 3u);
}

TEST_F(FileNavigatorTest, TheRootMayBeALinkToADirectory) {
    makeDirs(m_root, {"real"});
    makeFiles(m_root, {"real/f"});
    std::string link = m_root + "/link";
    ASSERT_EQ(symlink((m_root + "/real").c_str(), link.c_str()), 0);

    RecordingNavigator nav;
    nav.process(SString(link));

    // The reported path keeps the link's name as its prefix, because the walk builds paths from
    // the root as it was given.
    EXPECT_EQ(nav.files, std::vector<std::string>{link + "/f"});
}

TEST_F(FileNavigatorTest, AnUnreadableDirectoryIsVisitedButContributesNothing) {
    // Root reads every directory, so the walk runs as nobody.
    makeDirs(m_root, {"open", "closed", "closed/inner"});
    makeFiles(m_root, {"open/f", "closed/g", "closed/inner/h"});
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    // Mode 0311 lets others pass through closed but not list it. As nobody the open fails, so
    // closed is visited, g goes unseen and inner is never discovered.
    ASSERT_EQ(chmod((m_root + "/closed").c_str(), 0311), 0);

    ForkedResult result = runInForkedChild([&]() -> std::string {
        if (!becomeNobody())
            return "could not drop privileges";
        RecordingNavigator nav;
        nav.process(SString(m_root));
        std::string text;
        for (const std::string& v : nav.visited())
            text += "dir " + v + "\n";
        for (const std::string& f : nav.files)
            text += "file " + f + "\n";
        return text;
    });

    // The child sends its results back as lines of text, which are compared as a set.
    ASSERT_EQ(result.status, 0);
    std::set<std::string> lines;
    std::size_t start = 0;
    while (start < result.text.size()) {
        std::size_t end = result.text.find('\n', start);
        lines.insert(result.text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines, (std::set<std::string>{"dir " + m_root, "dir " + m_root + "/open", "dir " + m_root + "/closed",
                                            "file " + m_root + "/open/f"}));
}

TEST_F(FileNavigatorTest, OneProgressMarkPerThousandFiles) {
    makeDirs(m_root, {"a", "b"});
    std::vector<std::string> files;
    for (int i = 0; i < 2500; ++i)
        files.push_back((i % 2 ? "a/f" : "b/f") + std::to_string(i));
    makeFiles(m_root, files);

    RecordingNavigator nav;
    nav.process(SString(m_root));
    EXPECT_EQ(nav.files.size(), 2500u);
    // Two marks: the 1000th and 2000th of the 2500 files.
    EXPECT_EQ(ui_progress, 2);

    // The count starts again with every walk.
    makeFiles(m_root, {"extra1", "extra2"});
    // Directory a holds the 1250 odd-numbered files, which gives one more mark at its 1000th file.
    // The two extra files are in the root and are not walked.
    nav.process(SString(m_root + "/a"));
    EXPECT_EQ(ui_progress, 3);
}

TEST_F(FileNavigatorTest, StoppingEndsTheWalkAtOnce) {
    makeDirs(m_root, {"sub", "sub/deeper"});
    makeFiles(m_root, {"f1", "f2", "f3", "sub/g", "sub/deeper/h"});

    RecordingNavigator nav;
    nav.stopAfter = 1;
    // The first file stops both loops at once. The subdirectory sub was pushed but is never
    // popped, so only the root is visited.
    EXPECT_TRUE(nav.process(SString(m_root)));

    EXPECT_EQ(nav.files.size(), 1u);
    EXPECT_EQ(nav.visited(), std::vector<std::string>{m_root});
}

TEST_F(FileNavigatorTest, ASkippedDirectoryIsRecordedButNotRead) {
    makeDirs(m_root, {"skip", "skip/below", "keep"});
    makeFiles(m_root, {"skip/f", "skip/below/g", "keep/h"});

    RecordingNavigator nav;
    nav.skip = m_root + "/skip";
    nav.process(SString(m_root));

    EXPECT_EQ(nav.files, std::vector<std::string>{m_root + "/keep/h"});
    // The skipped directory is still listed as visited, but skip/below is never found because skip
    // is never read.
    EXPECT_EQ(asSet(nav.visited()), (std::set<std::string>{m_root, m_root + "/skip", m_root + "/keep"}));
}

TEST_F(FileNavigatorTest, ARootWithASeparatorGetsNoSecondOne) {
    makeDirs(m_root, {"d"});
    makeFiles(m_root, {"d/f"});
    RecordingNavigator nav;
    nav.process(SString(m_root + "/"));
    // The root keeps its trailing '/' as given, and paths below it get no doubled separator.
    EXPECT_EQ(nav.visited(), (std::vector<std::string>{m_root + "/", m_root + "/d"}));
    EXPECT_EQ(nav.files, std::vector<std::string>{m_root + "/d/f"});
}

TEST_F(FileNavigatorTest, EachWalkStartsWithEmptyLists) {
    makeDirs(m_root, {"one", "two"});
    RecordingNavigator nav;
    nav.process(SString(m_root));
    nav.process(SString(m_root + "/two"));
    // The second walk clears both lists, so only its own root remains.
    EXPECT_EQ(nav.visited(), std::vector<std::string>{m_root + "/two"});
}

TEST_F(FileNavigatorTest, AMissingRootIsRecordedAndYieldsNothing) {
    RecordingNavigator nav;
    EXPECT_FALSE(nav.process(SString(m_root + "/missing")));
    // The missing root is recorded as visited before its open fails.
    EXPECT_EQ(nav.visited(), std::vector<std::string>{m_root + "/missing"});
    EXPECT_TRUE(nav.files.empty());
}

// 1000 nested directories plus the root make 1001 visits, handled by the explicit stack.
TEST_F(FileNavigatorTest, DeepTreesNeedNoRecursion) {
    std::string path = m_root;
    for (int i = 0; i < 1000; ++i) {
        path += "/d";
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    makeFiles(path, {"bottom"});

    RecordingNavigator nav;
    nav.process(SString(m_root));

    EXPECT_EQ(nav.visited().size(), 1001u);
    EXPECT_EQ(nav.files, std::vector<std::string>{path + "/bottom"});
}

// Covers a link to a directory, a link to a file, a dangling link, a FIFO and a Unix socket. The
// socket file stays after the descriptor is closed.
TEST_F(FileNavigatorTest, SameResultAsALstatWalkOverEveryKindOfEntry) {
    makeDirs(m_root, {"d", "d/e", "empty"});
    makeFiles(m_root, {"f", "d/g", "d/e/h"});
    ASSERT_EQ(symlink("d", (m_root + "/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("f", (m_root + "/filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (m_root + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((m_root + "/d/fifo").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sockPath = m_root + "/d/e/sock";
    // sun_path needs room for the terminating NUL. The zeroed addr provides it after copy, which
    // writes no terminator.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    sockPath.copy(addr.sun_path, sockPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
    close(sock);

    std::set<std::string> dirs, files;
    lstatWalk(m_root, dirs, files);
    RecordingNavigator nav;
    nav.process(SString(m_root));

    EXPECT_EQ(asSet(nav.visited()), dirs);
    EXPECT_EQ(asSet(nav.files), files);
    // Comparing the sizes catches a path reported twice, which the set comparison above would
    // hide.
    EXPECT_EQ(nav.files.size(), files.size());
}
