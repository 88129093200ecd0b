/*
 * Tests FileReplacement, which writes a new file beside a target and then swaps it in by rename.
 * The fixture makes a target named passwd holding "old line\n" with mode 0640 and keeps a
 * read-only descriptor to it. That descriptor supplies the status handed to replace, and after the
 * swap it shows that the old inode still holds its old bytes. Calls go in the order create, write,
 * replace. A replacement destroyed without replace must leave the directory as it was and errno
 * untouched, and a failed create must leave nothing behind.
 */
#include "file_replacement.h"

#include "file_checks.h"
#include "file_descriptor.h"
#include "temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The extended attribute name under which SELinux stores a file's security context; it is used
// only where the file system lets the test set it.
const char* const kSecurityContext = "security.selinux";
// As the kernel hands it out: with its terminating null byte.
const std::string kPasswdContext("system_u:object_r:passwd_file_t:s0", sizeof "system_u:object_r:passwd_file_t:s0");

} // namespace

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target_ = dir_.writeFile("passwd", "old line\n");
        // 0640 differs from the 0600 that a fresh copy gets, so a replace that dropped the mode
        // would show up.
        ASSERT_EQ(0, ::chmod(target_.c_str(), 0640));
        // Kept open for the whole test: after the swap it still names the old inode.
        original_ = FileDescriptor(::open(target_.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(original_.get(), 0) << std::strerror(errno);
    }

    // Replaces the target with text, as the caller of FileReplacement does.
    void replaceWith(const std::string& text)
    {
        struct stat status;
        // Taken through the descriptor rather than the path, so replace gets the status of the
        // very file whose descriptor it is given.
        ASSERT_EQ(0, ::fstat(original_.get(), &status));
        // The directory and the target's name within it; the copy is made in that same directory.
        FileReplacement replacement(dir_.path().c_str(), "passwd");
        ASSERT_TRUE(replacement.create()) << std::strerror(errno);
        ASSERT_TRUE(replacement.write(text.data(), text.size())) << std::strerror(errno);
        ASSERT_TRUE(replacement.replace(original_.get(), status)) << std::strerror(errno);
    }

    TempDir dir_;
    std::string target_;
    FileDescriptor original_;
};

TEST_F(FileReplacementTest, ReplaceSwapsInTheWholeNewFileAndLeavesNothingElse)
{
    const ino_t oldInode = statOf(target_).st_ino;
    replaceWith("old line\nnew line\n");
    EXPECT_EQ("old line\nnew line\n", readFile(target_));
    // Only passwd remains: the temporary copy was used up by the rename, not left beside the
    // target.
    EXPECT_EQ(std::vector<std::string>{"passwd"}, entriesOf(dir_.path()));
    // Renamed into place, never written in place: a reader of the old file
    // still has all of it.
    EXPECT_NE(oldInode, statOf(target_).st_ino);
    char old[64] = {};
    // 9 is the length of "old line\n"; the zeroed 64-byte buffer leaves a terminator after it for
    // EXPECT_STREQ.
    EXPECT_EQ(9, ::pread(original_.get(), old, sizeof old, 0));
    EXPECT_STREQ("old line\n", old);
}

TEST_F(FileReplacementTest, ReplaceKeepsOwnerGroupAndMode)
{
    const mode_t mode = 0604;
    ASSERT_EQ(0, ::chmod(target_.c_str(), mode));
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    // Without root the file cannot be given away, so only the runner's own ids are checked.
    if (owner == 0) {
        // Root can hand the file to anyone, and the copy must follow.
        owner = 54321;
        group = 54322;
        ASSERT_EQ(0, ::chown(target_.c_str(), owner, group));
    }
    replaceWith("new\n");
    const struct stat status = statOf(target_);
    EXPECT_EQ(owner, status.st_uid);
    EXPECT_EQ(group, status.st_gid);
    // The whole mode word is compared, so a stray set-id or sticky bit on the copy would fail too.
    EXPECT_EQ(S_IFREG | mode, status.st_mode);
}

TEST_F(FileReplacementTest, ReplaceKeepsTheSecurityContext)
{
    if (::setxattr(target_.c_str(), kSecurityContext, kPasswdContext.data(), kPasswdContext.size(), 0) != 0) {
        // Setting the attribute can fail where the file system or policy forbids it; the test then
        // has nothing to check.
        GTEST_SKIP() << "cannot give a file a security context here: " << std::strerror(errno);
    }
    replaceWith("new\n");
    char context[256] = {};
    const ssize_t length = ::getxattr(target_.c_str(), kSecurityContext, context, sizeof context);
    ASSERT_GE(length, 0) << std::strerror(errno);
    // The length getxattr returns counts the terminating null, which matches kPasswdContext's
    // size.
    EXPECT_EQ(kPasswdContext, std::string(context, static_cast<size_t>(length)));
}

TEST_F(FileReplacementTest, TheCopyIsAPrivateNewFileBesideTheTargetUntilItIsComplete)
{
    FileReplacement replacement(dir_.path().c_str(), "passwd");
    ASSERT_TRUE(replacement.create()) << std::strerror(errno);
    ASSERT_TRUE(replacement.write("half", 4));
    const std::vector<std::string> names = entriesOf(dir_.path());
    // Exactly the target and one copy: create made a single file and nothing else.
    ASSERT_EQ(2u, names.size());
    const std::string copy = names[0] == "passwd" ? names[1] : names[0];
    // rfind with position 0 returns 0 only when copy begins with ".passwd."; any other result
    // means some other name.
    EXPECT_EQ(0u, copy.rfind(".passwd.", 0)) << copy;
    // lstat, so a symbolic link cannot pass for the copy; only the type and permission bits are
    // compared.
    EXPECT_EQ(S_IFREG | 0600, lstatOf(dir_.file(copy)).st_mode & (S_IFMT | 0777));
    EXPECT_EQ("half", readFile(dir_.file(copy)));
    EXPECT_EQ("old line\n", readFile(target_));
}

TEST_F(FileReplacementTest, ACopyNotPutInPlaceIsRemovedAndErrnoKept)
{
    {
        FileReplacement replacement(dir_.path().c_str(), "passwd");
        ASSERT_TRUE(replacement.create()) << std::strerror(errno);
        ASSERT_TRUE(replacement.write("partial", 7));
        // The failure that made the caller give up, read after this scope.
        errno = ENOSPC;
    }
    EXPECT_EQ(ENOSPC, errno);
    // The unfinished copy is gone, and the target keeps its content and its mode 0640.
    EXPECT_EQ(std::vector<std::string>{"passwd"}, entriesOf(dir_.path()));
    EXPECT_EQ("old line\n", readFile(target_));
    EXPECT_EQ(S_IFREG | 0640, statOf(target_).st_mode);
}

TEST_F(FileReplacementTest, CreateFailsWithTheSystemsErrorAndLeavesNothing)
{
    struct Case {
        const char* what;
        std::string directory;
        int error;
    };
    // The second directory name is longer than the 4096-byte path limit of Linux, so ENAMETOOLONG
    // is expected rather than ENOENT.
    const Case cases[] = {
        {"a directory that is not there", dir_.file("missing"), ENOENT},
        {"a name longer than a path may be", dir_.path() + "/" + std::string(5000, 'd'), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileReplacement replacement(c.directory.c_str(), "passwd");
        // Cleared first, so an errno left over from an earlier case cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(replacement.create());
        EXPECT_EQ(c.error, errno);
    }
    // Neither failed create left anything in the test directory.
    EXPECT_EQ(std::vector<std::string>{"passwd"}, entriesOf(dir_.path()));
}
