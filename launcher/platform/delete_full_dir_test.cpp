/*
 * Tests DeleteFullDir on real trees built in a temporary directory. Each test checks what is left
 * on disk, which directories were recorded as failed, and the exact warning lines in the test's
 * own log file. Files that cannot be removed come from the immutable flag, which ImmutableFile
 * holds for the length of one test. They also come from root ownership, with the deletion run in a
 * forked child that has become nobody. Platform state is reset and the log redirected before each
 * test, and both are undone afterwards.
 */
#include "platform/delete_full_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "log/log.h"
#include "platform/platform_impl.h"
#include "testing/forked_child.h"
#include "testing/temp_dir.h"

namespace {
// lstat rather than stat, so a link counts as present even when its target is gone, and a link is
// never judged by its target.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The root's mkdir is unchecked so the root may already exist. Directories must be listed parents
// first because each mkdir must succeed, e.g. "a" before "a/b". Files are created empty. A failed
// ASSERT leaves only this helper, not the calling test.
void makeTree(const std::string& root, const std::vector<std::string>& dirs, const std::vector<std::string>& files) {
    mkdir(root.c_str(), 0755);
    for (const std::string& d : dirs)
        ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0755), 0) << d;
    for (const std::string& f : files) {
        int fd = open((root + "/" + f).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << f;
        close(fd);
    }
}


// Makes a file immutable (even root cannot remove it) for the life of the object.
class ImmutableFile {
public:
    // The flag is cleared only if setting it worked. Because the object is a local in the test
    // body, it is destroyed before the fixture's TempDir.
    explicit ImmutableFile(const std::string& path) : m_path(path) { m_ok = setFlag(true); }
    ~ImmutableFile() {
        if (m_ok)
            setFlag(false);
    }
    bool ok() const { return m_ok; }

private:
    // Reads the inode flags, changes only FS_IMMUTABLE_FL and writes them back. O_NONBLOCK keeps
    // open from waiting on a FIFO. Returns false when either ioctl is refused, which the tests
    // report as a file system without the flag.
    bool setFlag(bool on) {
        int fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }
    std::string m_path;
    bool m_ok = false;
};
} // namespace

class DeleteFullDirTest : public ::testing::Test {
protected:
    // A fresh log file per test means logLines returns only the warnings of the test that is
    // running.
    void SetUp() override {
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
        Log::setFileName(SString(m_log));
    }
    void TearDown() override {
        Log::setFileName("");
        PlatformImpl::resetForTesting();
    }

    TempDir m_dir;
    // Both paths are built from m_dir, which works only because m_dir is declared before them and
    // so is constructed first.
    std::string m_log = m_dir.file("launcher.log");
    std::string m_root = m_dir.file("tree");
};

// The FIFO shows that entries which are neither files nor directories also reach processFile and
// are removed. Success means the root is gone, nothing is recorded as failed and the log stays
// empty.
TEST_F(DeleteFullDirTest, RemovesAWholeTreeWithoutWarnings) {
    makeTree(m_root, {"a", "a/b", "a/b/c", "d"}, {"top", "a/x", "a/b/y", "a/b/c/z", "d/w"});
    ASSERT_EQ(mkfifo((m_root + "/d/fifo").c_str(), 0600), 0);

    DeleteFullDir deleter;
    EXPECT_FALSE(deleter.process(SString(m_root)));

    EXPECT_FALSE(exists(m_root));
    EXPECT_TRUE(deleter.failedDirectories().empty());
    EXPECT_TRUE(TempDir::logLines(m_log).empty());
}

// Both links are removed as plain entries, while everything they point to outside the tree
// survives. This proves the walk never enters a directory through a link.
TEST_F(DeleteFullDirTest, LinksAreRemovedButNeverFollowed) {
    std::string outside = m_dir.file("outside");
    makeTree(outside, {"sub"}, {"keep", "sub/keep"});
    makeTree(m_root, {"a"}, {"a/file"});
    ASSERT_EQ(symlink(outside.c_str(), (m_root + "/a/link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep").c_str(), (m_root + "/filelink").c_str()), 0);

    DeleteFullDir deleter;
    deleter.process(SString(m_root));

    EXPECT_FALSE(exists(m_root));
    EXPECT_TRUE(exists(outside + "/keep"));
    EXPECT_TRUE(exists(outside + "/sub/keep"));
}

// Trace: keep cannot be unlinked, so removing a/b fails and a/b is recorded. The directory a is
// then passed over because a/b lies below it, and the root likewise, so there are exactly two
// warnings. The directories a/c and d hold nothing that failed, so they are removed.
TEST_F(DeleteFullDirTest, AnImmutableFileKeepsItsDirectoriesAndTheRestIsRemoved) {
    makeTree(m_root, {"a", "a/b", "a/c", "d"}, {"top", "a/b/keep", "a/b/other", "a/c/x", "d/y"});
    ImmutableFile keep(m_root + "/a/b/keep");
    ASSERT_TRUE(keep.ok()) << "this file system cannot make a file immutable";

    DeleteFullDir deleter;
    EXPECT_FALSE(deleter.process(SString(m_root)));

    EXPECT_TRUE(exists(m_root + "/a/b/keep"));
    EXPECT_TRUE(exists(m_root + "/a"));
    EXPECT_TRUE(exists(m_root));
    for (const char* gone : {"/top", "/a/b/other", "/a/c", "/d"})
        EXPECT_FALSE(exists(m_root + gone)) << gone;
    // One warning for the file and one for its innermost directory; the
    // directories around it stay without a word.
    EXPECT_EQ(TempDir::logLines(m_log), (std::vector<std::string>{
                                   "WARNING: Could not delete " + m_root + "/a/b/keep :  Operation not permitted",
                                   "WARNING: Could not delete " + m_root + "/a/b :  Directory not empty",
                               }));
    // Only the innermost failing directory is recorded. Ancestors passed over because of it are
    // not added.
    ASSERT_EQ(deleter.failedDirectories().size(), 1);
    EXPECT_EQ(deleter.failedDirectories().at(0), SString(m_root + "/a/b"));
}

// "a/bc" begins with the text "a/b", but the character after that prefix is 'c', not '/'. So
// isAtOrBelow must not let the failure in a/bc keep a/b.
TEST_F(DeleteFullDirTest, ASiblingWhoseNameExtendsAFailedOneIsStillRemoved) {
    makeTree(m_root, {"a", "a/b", "a/bc"}, {"a/bc/keep"});
    ImmutableFile keep(m_root + "/a/bc/keep");
    ASSERT_TRUE(keep.ok()) << "this file system cannot make a file immutable";

    DeleteFullDir deleter;
    deleter.process(SString(m_root));

    EXPECT_FALSE(exists(m_root + "/a/b"));
    EXPECT_TRUE(exists(m_root + "/a/bc/keep"));
    EXPECT_EQ(TempDir::logLines(m_log), (std::vector<std::string>{
                                   "WARNING: Could not delete " + m_root + "/a/bc/keep :  Operation not permitted",
                                   "WARNING: Could not delete " + m_root + "/a/bc :  Directory not empty",
                               }));
}

// As nobody, a file inside the root-owned a/b cannot be unlinked, which gives Permission denied
// rather than the immutable flag's error. The directory a/c belongs to nobody and goes.
TEST_F(DeleteFullDirTest, AsAnUnprivilegedUserAProtectedFileIsReportedAndTheRestRemoved) {
    makeTree(m_root, {"a", "a/b", "a/c"}, {"top", "a/b/keep", "a/c/x"});
    // Everything belongs to nobody except a/b and its file, which stay root's.
    ASSERT_EQ(system(("chown -R nobody " + m_root + " && chown root " + m_root + "/a/b " + m_root + "/a/b/keep")
                         .c_str()),
              0);
    // The temporary directory must be searchable by others, or nobody could reach the tree at all.
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0);
    {
        // The log is created in advance and given to the ids passed to fchown, so the unprivileged
        // child can still write its warnings into it.
        int fd = open(m_log.c_str(), O_WRONLY | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchown(fd, 65534, 65534), 0);
        close(fd);
    }

    // The child's returned text and exit status come back in ForkedResult. "done" shows that the
    // privilege drop worked and process returned.
    ForkedResult result = runInForkedChild([&]() -> std::string {
        if (!becomeNobody())
            return "could not drop privileges";
        DeleteFullDir deleter;
        deleter.process(SString(m_root));
        return "done";
    });

    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.text, "done");
    EXPECT_TRUE(exists(m_root + "/a/b/keep"));
    EXPECT_FALSE(exists(m_root + "/top"));
    EXPECT_FALSE(exists(m_root + "/a/c"));
    EXPECT_EQ(TempDir::logLines(m_log), (std::vector<std::string>{
                                   "WARNING: Could not delete " + m_root + "/a/b/keep :  Permission denied",
                                   "WARNING: Could not delete " + m_root + "/a/b :  Directory not empty",
                               }));
}

// A missing root still ends up in the visited list, so the reverse pass tries to remove it and
// logs one warning. The return value stays false because nothing asked to stop.
TEST_F(DeleteFullDirTest, AMissingRootIsRecordedAndReportedOnce) {
    std::string missing = m_dir.file("missing");
    DeleteFullDir deleter;
    EXPECT_FALSE(deleter.process(SString(missing)));
    EXPECT_EQ(TempDir::logLines(m_log),
              std::vector<std::string>{"WARNING: Could not delete " + missing + " :  No such file or directory"});
}
