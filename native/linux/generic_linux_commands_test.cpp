/*
 * Drives the native methods of GenericLinuxCommands through a JVM. JavaDriver::runClean starts
 * nativetest.LinuxDriver with a list of calls and returns what it printed: any text from the
 * native code, then one "call -> outcome" line per call. GenericLinuxCommandsTest gives each test
 * a five-byte file and the ids of the daemon user and group, and tests that change owners skip
 * without root. GenericLinuxCommandsAddUserTest runs each addUser call in a child whose /etc is a
 * private directory from PrivatePasswdFile, and afterwards checks that the machine's own
 * /etc/passwd is unchanged. Some cases hold the password file lock themselves, fill the file
 * system or run the JVM as an unprivileged user.
 */
#include "file_checks.h"
#include "file_descriptor.h"
#include "java_driver.h"
#include "private_mount_namespace.h"
#include "private_passwd_file.h"
#include "temp_dir.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kDriver = "nativetest.LinuxDriver";
// Names taken to be absent from the user and group databases, so looking them up finds nothing.
const char* const kUnknownUser = "no-such-user-for-native-tests";
const char* const kUnknownGroup = "no-such-group-for-native-tests";

// For example, line("chmod", "ok") is "chmod -> ok\n".
std::string line(const std::string& call, const std::string& outcome)
{
    return call + " -> " + outcome + "\n";
}

// Whether the JVM could still load the test classes and libraries, which sit
// beside this test program, after becomeUser has run in a child.
bool buildTreeReadableAfter(const ChildProcess::Preparation& becomeUser)
{
    char self[4096];
    // One byte is held back so that a terminator fits even after the longest link readlink can
    // return.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return false;
    }
    self[length] = '\0';
    const std::string program(self);
    // The directory of this program, in which java/classes and lib are looked for.
    const std::string directory = program.substr(0, program.rfind('/'));
    // The check runs in a forked child, so dropping privileges there leaves this process as it
    // was.
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // becomeUser returns an empty string on success, and each directory needs read and search
        // access. _exit ends the child without running this program's exit handlers.
        const bool readable = becomeUser().empty() &&
                              ::access((directory + "/java/classes").c_str(), R_OK | X_OK) == 0 &&
                              ::access((directory + "/lib").c_str(), R_OK | X_OK) == 0;
        _exit(readable ? 0 : 1);
    }
    int status = 0;
    // Retries waitpid when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class GenericLinuxCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Five bytes, which BindsAndRunsCleanlyInEveryInstalledJdk expects statGetFileSize to
        // report.
        file_ = dir_.writeFile("file", "12345");
        const struct passwd* daemonUser = getpwnam("daemon");
        const struct group* daemonGroup = getgrnam("daemon");
        // Both daemon entries must exist, because their ids are what the ownership tests change
        // files to.
        ASSERT_NE(nullptr, daemonUser);
        ASSERT_NE(nullptr, daemonGroup);
        daemonUid_ = daemonUser->pw_uid;
        daemonGid_ = daemonGroup->gr_gid;
    }

    TempDir dir_;
    std::string file_;
    uid_t daemonUid_ = 0;
    gid_t daemonGid_ = 0;
};

struct ChownCase {
    const char* owner;  // "<null>" for none
    const char* group;
    bool ownerChanges;
    bool groupChanges;
};

TEST_F(GenericLinuxCommandsTest, ChownChangesKnownNamesAndSkipsTheRestSilently)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    const ChownCase cases[] = {
        // group null: only the owner changes
        {"daemon", "<null>", true, false},
        // owner null: only the group changes
        {"<null>", "daemon", false, true},
        // both known: both change
        {"daemon", "daemon", true, true},
        // unknown owner, known group: only the group changes
        {kUnknownUser, "daemon", false, true},
        // known owner, unknown group: only the owner changes
        {"daemon", kUnknownGroup, true, false},
        // nothing known: nothing changes, nothing is reported
        {kUnknownUser, kUnknownGroup, false, false},
        {"<null>", "<null>", false, false},
    };
    for (const ChownCase& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " " + c.group);
        // Each case starts from root:root, so a change left by the previous case cannot look like
        // this one's; it also makes 0 the expected id for a field that stays unchanged.
        ASSERT_EQ(0, ::chown(file_.c_str(), 0, 0));
        // The driver prints "chown -> ok" whatever happened, because the native chown reports
        // nothing; only the file's ids show the outcome.
        EXPECT_EQ(line("chown", "ok"), JavaDriver::runClean(kDriver, {"chown", file_, c.owner, c.group}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(c.ownerChanges ? daemonUid_ : 0u, status.st_uid);
        EXPECT_EQ(c.groupChanges ? daemonGid_ : 0u, status.st_gid);
    }
}

TEST_F(GenericLinuxCommandsTest, CallsOnMissingOrNullPathsFailQuietly)
{
    // The first seven calls name a path that does not exist and the last three pass a null path.
    // Every stat-based value falls back to 0 or null, and no call throws.
    const std::string missing = dir_.file("missing");
    EXPECT_EQ(line("chown", "ok") + line("chmod", "ok") + line("statGetAttributes", "0") +
                  line("statGetFileOwner", "<null>") + line("statGetFileOwnerGroup", "<null>") +
                  line("statGetFileSize", "0") + line("setFileModified", "ok") + line("chown", "ok") +
                  line("statGetAttributes", "0") + line("statGetFileSize", "0"),
              JavaDriver::runClean(kDriver, {"chown", missing, "daemon", "daemon", "chmod", missing, "0644",
                                             "statGetAttributes", missing, "statGetFileOwner", missing,
                                             "statGetFileOwnerGroup", missing, "statGetFileSize", missing,
                                             "setFileModified", missing, "1000", "chown", "<null>", "daemon",
                                             "<null>", "statGetAttributes", "<null>", "statGetFileSize",
                                             "<null>"}));
}

TEST_F(GenericLinuxCommandsTest, ChmodSetsPermissionBits)
{
    const mode_t modes[] = {0604, 0, 04711};
    for (mode_t mode : modes) {
        // The mode is sent in decimal: 0604 goes as "388" and 04711 as "2505".
        EXPECT_EQ(line("chmod", "ok"), JavaDriver::runClean(kDriver, {"chmod", file_, std::to_string(mode)}));
        // Even mode 0 can be checked, because stat needs search access to the directory, not
        // access to the file.
        EXPECT_EQ(S_IFREG | mode, statOf(file_).st_mode);
    }
}

struct ModeCase {
    bool directory;
    mode_t permissions;
};

TEST_F(GenericLinuxCommandsTest, StatGetAttributesReturnsWholeModeWordWithTypeBits)
{
    const std::string subdirectory = dir_.file("sub");
    ASSERT_EQ(0, ::mkdir(subdirectory.c_str(), 0700));
    const ModeCase cases[] = {
        {true, 0755},   // directory: S_IFDIR bits included
        {true, 01777},  // directory with the sticky bit
        {false, 0600},  // regular file: S_IFREG bits included
        {false, 02750}, // regular file with set-group-id
    };
    for (const ModeCase& c : cases) {
        const std::string& path = c.directory ? subdirectory : file_;
        ASSERT_EQ(0, ::chmod(path.c_str(), c.permissions));
        // For example, a directory with 0755 expects S_IFDIR | 0755, which is 16877 in decimal.
        const mode_t expected = (c.directory ? S_IFDIR : S_IFREG) | c.permissions;
        EXPECT_EQ(line("statGetAttributes", std::to_string(expected)),
                  JavaDriver::runClean(kDriver, {"statGetAttributes", path}));
    }
}

TEST_F(GenericLinuxCommandsTest, StatGetFileOwnerAndGroupReturnNamesOrNull)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    ASSERT_EQ(0, ::chown(file_.c_str(), daemonUid_, daemonGid_));
    EXPECT_EQ(line("statGetFileOwner", "daemon") + line("statGetFileOwnerGroup", "daemon"),
              JavaDriver::runClean(kDriver, {"statGetFileOwner", file_, "statGetFileOwnerGroup", file_}));

    // Ids without a database entry have no name.
    const uid_t orphan = 54321;
    // Checked first, because the null names expected below hold only if 54321 has neither a user
    // nor a group entry.
    ASSERT_EQ(nullptr, getpwuid(orphan));
    ASSERT_EQ(nullptr, getgrgid(orphan));
    ASSERT_EQ(0, ::chown(file_.c_str(), orphan, orphan));
    EXPECT_EQ(line("statGetFileOwner", "<null>") + line("statGetFileOwnerGroup", "<null>"),
              JavaDriver::runClean(kDriver, {"statGetFileOwner", file_, "statGetFileOwnerGroup", file_}));
}

TEST_F(GenericLinuxCommandsTest, StatGetFileSizeReturnsTrue64BitSize)
{
    const long long sizes[] = {
        0,
        5,
        2147483648LL + 1,      // past 2 GiB: negative in a signed 32-bit size
        4294967296LL + 3,      // past 4 GiB: wraps to 3 in 32 bits
        5368709120LL + 12345,  // 5 GiB and a bit
    };
    for (long long size : sizes) {
        SCOPED_TRACE(size);
        // Sparse: the blocks are never written, so this costs no disk space.
        const std::string path = dir_.file("sparse");
        {
            // O_TRUNC starts each size from an empty file, so only the ftruncate length counts.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            const int truncated = ::ftruncate(fd, size);
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            ASSERT_EQ(0, truncated) << std::strerror(error);
        }
        EXPECT_EQ(line("statGetFileSize", std::to_string(size)),
                  JavaDriver::runClean(kDriver, {"statGetFileSize", path}));
        ::unlink(path.c_str());
    }
}

struct ModifiedCase {
    long long milliseconds;
    time_t seconds;
};

TEST_F(GenericLinuxCommandsTest, SetFileModifiedSetsBothTimesToWholeSecondsTruncatedTowardZero)
{
    const ModifiedCase cases[] = {
        {1999, 1},                      // one second after the epoch
        {-1999, -1},                    // truncates toward zero, not down
        {0, 0},                         // the epoch
        {1234567890123LL, 1234567890},  // a 64-bit millisecond count
    };
    for (const ModifiedCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // Old times with a fraction: none of it may survive in the new ones.
        const struct timespec times[2] = {{86400, 123456789}, {172800, 987654321}};
        // Flags 0 follow a symbolic link. Neither old time equals any expected second count, so a
        // time left unchanged fails the check.
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, file_.c_str(), times, 0));
        EXPECT_EQ(line("setFileModified", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileModified", file_, std::to_string(c.milliseconds)}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(c.seconds, status.st_atim.tv_sec);
        EXPECT_EQ(0, status.st_atim.tv_nsec);
        EXPECT_EQ(c.seconds, status.st_mtim.tv_sec);
        EXPECT_EQ(0, status.st_mtim.tv_nsec);
    }
}

TEST_F(GenericLinuxCommandsTest, SleepReturnsForZeroPositiveAndNegativeCounts)
{
    // A negative count must not turn into an endless wait.
    EXPECT_EQ(line("sleep", "ok") + line("sleep", "ok") + line("sleep", "ok"),
              JavaDriver::runClean(kDriver, {"sleep", "0", "sleep", "1", "sleep", "-1"}));
}

// addUser writes /etc/passwd: every case runs in a private mount namespace
// in which a directory of the test's own is /etc (see PrivatePasswdFile).
class GenericLinuxCommandsAddUserTest : public GenericLinuxCommandsTest {
protected:
    void SetUp() override
    {
        GenericLinuxCommandsTest::SetUp();
        // An empty reason means private mount namespaces can be made here.
        const std::string reason = PrivateMountNamespace::unavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << "addUser cases skipped: " << reason;
        }
        systemPasswd_ = readFile("/etc/passwd");
        // Set only after the machine's file has been read, so a test skipped above makes no
        // comparison in TearDown.
        guarding_ = true;
    }

    void TearDown() override
    {
        // Whatever happened in the namespace, the machine's file is as it was.
        if (guarding_) {
            EXPECT_EQ(systemPasswd_, readFile("/etc/passwd"));
        }
    }

    // Runs the driver with calls, the child seeing passwd as /etc/passwd.
    static std::string runWith(const PrivatePasswdFile& passwd, const std::vector<std::string>& calls,
                               JavaDriver::Options options = JavaDriver::Options())
    {
        // options is a copy, so the caller's Options stay untouched; any prepare it carried is
        // replaced by the one that gives the child the private /etc.
        options.prepare = passwd.preparation();
        return JavaDriver::runClean(kDriver, calls, options);
    }

    std::string systemPasswd_;
    bool guarding_ = false;
};

namespace {

std::string account(const std::string& name, int uid)
{
    // For example, account("a", 501) is "a:x:501:100::/home/a:/bin/bash\n": password x, group 100,
    // an empty comment and the shell addUser writes.
    return name + ":x:" + std::to_string(uid) + ":100::/home/" + name + ":/bin/bash\n";
}

std::string serviceException(const std::string& message)
{
    // The line the driver prints when a call leaves a ServiceException pending.
    return "ServiceException code=7099 message=" + message;
}

const std::string kRoot = "root:x:0:0:root:/root:/bin/bash\n";
// The call name, then login, password, a uid and a gid of -1 so that addUser picks them, the
// comment and the home directory.
const std::vector<std::string> kNewUser = {"addUser", "newuser", "x", "-1", "-1", "New User", "/home/newuser"};
// What a private /etc holds of its own when addUser is done, whatever happened.
const std::vector<std::string> kOwnEntries = {".pwd.lock", "passwd"};

// One row of the table below; appended is empty wherever addUser must leave the file as it was.
struct AddUserCase {
    const char* what;
    std::string passwd;               // the password file before the call
    PrivatePasswdFile::Kind kind;
    std::vector<std::string> call;    // addUser's six arguments
    std::string output;               // what the JVM prints
    std::string appended;             // what the password file gains
};

// Takes the password file lock on path the way another account tool holds
// it; closing the descriptor releases it.
FileDescriptor holdLock(const std::string& path)
{
    // Opened for writing, because an fcntl write lock needs a descriptor open for writing.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    EXPECT_GE(fd.get(), 0) << path << ": " << std::strerror(errno);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // l_start and l_len stay 0, which covers the whole file; F_SETLK fails at once instead of
    // waiting if someone else holds the lock.
    EXPECT_EQ(0, ::fcntl(fd.get(), F_SETLK, &lock)) << std::strerror(errno);
    return fd;
}

std::string programOf(const std::string& process)
{
    char program[4096];
    const ssize_t length = ::readlink(("/proc/" + process + "/exe").c_str(), program, sizeof program);
    // readlink does not terminate the text, hence a string built from length; a link that cannot
    // be read yields an empty string.
    return length > 0 ? std::string(program, static_cast<size_t>(length)) : std::string();
}

// Whether the program that process pid runs has path open.
bool hasOpen(pid_t pid, const struct stat& file)
{
    // Until the exec, the child is a copy of this program, holding copies of
    // its descriptors.
    if (programOf(std::to_string(pid)) == programOf("self")) {
        return false;
    }
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    DIR* directory = ::opendir(descriptors.c_str());
    if (directory == nullptr) {
        return false;
    }
    bool found = false;
    while (const struct dirent* entry = ::readdir(directory)) {
        struct stat status;
        // stat follows each descriptor link to the open file, and device plus inode identify it
        // whatever name it now has.
        if (::stat((descriptors + "/" + entry->d_name).c_str(), &status) == 0 && status.st_dev == file.st_dev &&
            status.st_ino == file.st_ino) {
            found = true;
        }
    }
    ::closedir(directory);
    return found;
}

// Waits up to ten seconds for the program that process pid runs to open path.
bool waitUntilOpen(pid_t pid, const std::string& path)
{
    struct stat file;
    if (::stat(path.c_str(), &file) != 0) {
        return false;
    }
    // 1000 checks 10 ms apart make the ten seconds.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (hasOpen(pid, file)) {
            return true;
        }
        ::usleep(10000);
    }
    return false;
}

} // namespace

TEST_F(GenericLinuxCommandsAddUserTest, AppendsAccountsWithTheLowestFreeIdAndRefusesBadCases)
{
    using Kind = PrivatePasswdFile::Kind;
    // Ids 501, 502 and 504 are taken, so 503 is the lowest free one; unsorted lists 502 before 501
    // and still yields 503.
    const std::string sorted = kRoot + account("a", 501) + account("b", 502) + account("c", 504);
    const std::string unsorted = kRoot + account("b", 502) + account("a", 501);
    // The refused-entry rows still print the id lines, because addUser reports the chosen ids
    // before putpwent formats the line and refuses it with EINVAL. The read-only row has no line
    // feed after the opening-error text, so the driver's line follows on the same line.
    const AddUserCase cases[] = {
        {"sorted with a gap: the gap is used", sorted, Kind::Writable,
         {"newuser", "x", "-1", "-1", "New User", "/home/newuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n",
         "newuser:x:503:100:New User:/home/newuser:/bin/bash\n"},
        {"unsorted: an id already in use is never chosen", unsorted, Kind::Writable,
         {"newuser", "x", "-1", "-1", "New User", "/home/newuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n",
         "newuser:x:503:100:New User:/home/newuser:/bin/bash\n"},
        {"no ordinary account yet; ids from 10000 on do not count", kRoot + account("nobody", 65534) +
             account("big", 10000), Kind::Writable,
         {"first", "!", "-1", "-1", "", "/home/first"},
         "User id: 501\nGroup id: 100\naddUser -> ok\n",
         "first:!:501:100::/home/first:/bin/bash\n"},
        {"explicit ids are kept", sorted, Kind::Writable,
         {"svc", "*", "600", "50", "Service", "/srv/svc"},
         "User id: 600\nGroup id: 50\naddUser -> ok\n",
         "svc:*:600:50:Service:/srv/svc:/bin/bash\n"},
        {"only the group given: the user id is computed", sorted, Kind::Writable,
         {"grp", "x", "-1", "7", "", "/home/grp"},
         "User id: 503\nGroup id: 7\naddUser -> ok\n",
         "grp:x:503:7::/home/grp:/bin/bash\n"},
        {"a last line without its line feed gets one before the new entry",
         kRoot + "a:x:501:100::/home/a:/bin/bash", Kind::Writable,
         {"newuser", "x", "-1", "-1", "", "/home/newuser"},
         "User id: 502\nGroup id: 100\naddUser -> ok\n",
         "\nnewuser:x:502:100::/home/newuser:/bin/bash\n"},
        {"an existing login name is refused", sorted, Kind::Writable,
         {"b", "x", "-1", "-1", "Again", "/home/b"},
         "User b already exists\naddUser -> ok\n", ""},
        {"an empty login name is refused", sorted, Kind::Writable,
         {"", "x", "-1", "-1", "", "/home/x"},
         "No login name given\naddUser -> ok\n", ""},
        {"a read-only password file: the error text, the system's reason and no change", sorted, Kind::ReadOnly,
         {"newuser", "x", "-1", "-1", "New User", "/home/newuser"},
         "Error opening /etc/passwd fileaddUser -> " + serviceException(std::strerror(EROFS)) + "\n", ""},
        {"a separator in the comment is written as a blank, keeping the line's format", sorted, Kind::Writable,
         {"newuser", "x", "-1", "-1", "two:fields", "/home/newuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n",
         "newuser:x:503:100:two fields:/home/newuser:/bin/bash\n"},
        {"a separator in the login name: the C library refuses the entry", sorted, Kind::Writable,
         {"bad:name", "x", "-1", "-1", "", "/home/bad"},
         "User id: 503\nGroup id: 100\naddUser -> " + serviceException(std::strerror(EINVAL)) + "\n", ""},
        {"a line feed in the home directory: the C library refuses the entry", sorted, Kind::Writable,
         {"newuser", "x", "-1", "-1", "", "/home/new\nuser"},
         "User id: 503\nGroup id: 100\naddUser -> " + serviceException(std::strerror(EINVAL)) + "\n", ""},
    };
    for (const AddUserCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh private file for every row, so no row sees another row's account.
        PrivatePasswdFile passwd(c.passwd, c.kind);
        std::vector<std::string> calls = {"addUser"};
        // addUser followed by the row's six arguments.
        calls.insert(calls.end(), c.call.begin(), c.call.end());
        EXPECT_EQ(c.output, runWith(passwd, calls));
        EXPECT_EQ(c.passwd + c.appended, passwd.contents());
        // Only the lock file and passwd remain: no temporary copy survives, whether the call
        // succeeded or failed.
        EXPECT_EQ(kOwnEntries, passwd.ownEntries());
    }
}

TEST_F(GenericLinuxCommandsAddUserTest, SuccessiveAccountsTakeSuccessiveFreeIds)
{
    // With 501 and 503 taken, b gets 502, then d finds 501 to 503 taken and gets 504, and the
    // second b is refused as already existing.
    const std::string before = kRoot + account("a", 501) + account("c", 503);
    PrivatePasswdFile passwd(before, PrivatePasswdFile::Kind::Writable);
    EXPECT_EQ("User id: 502\nGroup id: 100\naddUser -> ok\n"
              "User id: 504\nGroup id: 100\naddUser -> ok\n"
              "User b already exists\naddUser -> ok\n",
              runWith(passwd, {"addUser", "b", "x", "-1", "-1", "", "/home/b",
                               "addUser", "d", "x", "-1", "-1", "", "/home/d",
                               "addUser", "b", "x", "-1", "-1", "", "/home/b"}));
    EXPECT_EQ(before + "b:x:502:100::/home/b:/bin/bash\nd:x:504:100::/home/d:/bin/bash\n", passwd.contents());
}

TEST_F(GenericLinuxCommandsAddUserTest, AnAccountLandsInThePasswordFileThatAToolPutInPlaceWhileAddUserWaited)
{
    const std::string before = kRoot + account("a", 501);
    PrivatePasswdFile passwd(before, PrivatePasswdFile::Kind::Writable);
    // Another account tool holds the lock, and while addUser waits for it,
    // puts a new password file in place and lets go.
    FileDescriptor lock = holdLock(passwd.lockPath());
    // The replacing file adds b with 502, so an addUser that read it picks 503; one that read the
    // old file would pick 502.
    const std::string replaced = before + account("b", 502);
    JavaDriver::Options options;
    options.whileRunning = [&](pid_t jvm) {
        // The JVM has the lock file open: addUser is under way and waiting.
        EXPECT_TRUE(waitUntilOpen(jvm, passwd.lockPath()));
        // The new file is put in place while the lock is still held, so addUser cannot open the
        // password file before the swap.
        passwd.replace(replaced);
        // Closing the descriptor drops the lock and lets the waiting addUser go on.
        lock.reset();
    };
    // The id shows that the accounts were read from the new file, too.
    EXPECT_EQ("User id: 503\nGroup id: 100\naddUser -> ok\n", runWith(passwd, kNewUser, options));
    EXPECT_EQ(replaced + "newuser:x:503:100:New User:/home/newuser:/bin/bash\n", passwd.contents());
    EXPECT_EQ(kOwnEntries, passwd.ownEntries());
}

TEST_F(GenericLinuxCommandsAddUserTest, WaitsForThePasswordFileLockAndGivesUpWithoutWriting)
{
    const std::string before = kRoot + account("a", 501);
    PrivatePasswdFile passwd(before, PrivatePasswdFile::Kind::Writable);
    // Another account tool holds the lock for the whole call; addUser waits
    // 15 seconds for it, as the C library's own lock function does.
    const FileDescriptor lock = holdLock(passwd.lockPath());
    // The lock error is printed with a line feed, unlike the opening error, and EAGAIN is the
    // reason passed on.
    EXPECT_EQ("Error locking /etc/passwd file\naddUser -> " + serviceException(std::strerror(EAGAIN)) + "\n",
              runWith(passwd, kNewUser));
    // Giving up on the lock leaves both the contents and the directory untouched.
    EXPECT_EQ(before, passwd.contents());
    EXPECT_EQ(kOwnEntries, passwd.ownEntries());
}

struct FullDiskCase {
    const char* what;
    std::string passwd;
    size_t bytesLeft;     // free space on the file system that holds /etc
    std::string output;
};

TEST_F(GenericLinuxCommandsAddUserTest, AFullFileSystemFailsWithTheSystemsTextAndKeepsTheFileAsItWas)
{
    std::string large = kRoot;
    for (int uid = 501; uid <= 800; ++uid) {
        large += account("user" + std::to_string(uid), uid);
    }
    // 300 accounts, 501 through 800, make the file larger than three 4096-byte blocks, so the copy
    // cannot fit in 4096 free bytes. The next free id is 801.
    ASSERT_GT(large.size(), 3u * 4096);
    // No "Error opening" text here: the file opened fine, and the failure comes later, while the
    // copy is written.
    const std::string full = "addUser -> " + serviceException(std::strerror(ENOSPC)) + "\n";
    const FullDiskCase cases[] = {
        {"not a byte free", kRoot + account("a", 501), 0, "User id: 502\nGroup id: 100\n" + full},
        {"room for the start of the copy only", large, 4096, "User id: 801\nGroup id: 100\n" + full},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        PrivatePasswdFile passwd(c.passwd, PrivatePasswdFile::Kind::OnSmallTmpfs);
        passwd.fillFileSystem(c.bytesLeft);
        EXPECT_EQ(c.output, runWith(passwd, kNewUser));
        EXPECT_EQ(c.passwd, passwd.contents());
        // The copy that ran out of space is removed, so only the lock file and passwd are left.
        EXPECT_EQ(kOwnEntries, passwd.ownEntries());
    }
}

TEST_F(GenericLinuxCommandsAddUserTest, TheNewPasswordFileKeepsOwnerGroupAndMode)
{
    const std::string before = kRoot + account("a", 501);
    PrivatePasswdFile passwd(before, PrivatePasswdFile::Kind::Writable);
    ASSERT_EQ(0, ::chown(passwd.path().c_str(), daemonUid_, daemonGid_));
    // Owner daemon and mode 0604 differ from the 0600 a fresh copy gets, so the new file can only
    // show them if replace carried them over.
    ASSERT_EQ(0, ::chmod(passwd.path().c_str(), 0604));
    EXPECT_EQ("User id: 502\nGroup id: 100\naddUser -> ok\n", runWith(passwd, kNewUser));
    EXPECT_EQ(before + "newuser:x:502:100:New User:/home/newuser:/bin/bash\n", passwd.contents());
    const struct stat status = statOf(passwd.path());
    EXPECT_EQ(daemonUid_, status.st_uid);
    EXPECT_EQ(daemonGid_, status.st_gid);
    EXPECT_EQ(S_IFREG | 0604, status.st_mode);
}

TEST_F(GenericLinuxCommandsAddUserTest, TheNewPasswordFileKeepsItsSecurityContext)
{
    // The terminating null is included, as getxattr returns it.
    const std::string context("system_u:object_r:passwd_file_t:s0", sizeof "system_u:object_r:passwd_file_t:s0");
    PrivatePasswdFile passwd(kRoot, PrivatePasswdFile::Kind::Writable);
    if (::setxattr(passwd.path().c_str(), "security.selinux", context.data(), context.size(), 0) != 0) {
        GTEST_SKIP() << "cannot give a file a security context here: " << std::strerror(errno);
    }
    EXPECT_EQ("User id: 501\nGroup id: 100\naddUser -> ok\n", runWith(passwd, kNewUser));
    char kept[256] = {};
    const ssize_t length = ::getxattr(passwd.path().c_str(), "security.selinux", kept, sizeof kept);
    ASSERT_GE(length, 0) << std::strerror(errno);
    EXPECT_EQ(context, std::string(kept, static_cast<size_t>(length)));
}

TEST_F(GenericLinuxCommandsAddUserTest, APasswordFileThatIsASymbolicLinkIsNotReplaced)
{
    // Putting a file in place would cut the link and leave its target
    // behind, unchanged but still believed to be the password file.
    PrivatePasswdFile passwd(kRoot, PrivatePasswdFile::Kind::Writable);
    const std::string target = passwd.path() + ".real";
    ASSERT_EQ(0, ::rename(passwd.path().c_str(), target.c_str()));
    // passwd becomes a relative link to passwd.real in the same directory.
    ASSERT_EQ(0, ::symlink("passwd.real", passwd.path().c_str()));
    // The open under the lock uses O_NOFOLLOW, so it fails with ELOOP and is reported through the
    // opening-error path.
    EXPECT_EQ("Error opening /etc/passwd fileaddUser -> " + serviceException(std::strerror(ELOOP)) + "\n",
              runWith(passwd, kNewUser));
    EXPECT_TRUE(S_ISLNK(lstatOf(passwd.path()).st_mode));
    // The link's target keeps its old contents.
    EXPECT_EQ(kRoot, readFile(target));
    EXPECT_EQ((std::vector<std::string>{".pwd.lock", "passwd.real"}), passwd.ownEntries());
}

TEST_F(GenericLinuxCommandsAddUserTest, AFailureWithoutTheExceptionClassLeavesTheLookupErrorPending)
{
    PrivatePasswdFile passwd(kRoot, PrivatePasswdFile::Kind::ReadOnly);
    JavaDriver::Options options;
    // Without the ServiceException class, the throw cannot find it, and the NoClassDefFoundError
    // from that lookup is what the driver finds pending.
    options.withServiceException = false;
    EXPECT_EQ("Error opening /etc/passwd fileaddUser -> "
              "java.lang.NoClassDefFoundError message=com/quillfen/wizard/service/ServiceException\n",
              runWith(passwd, kNewUser, options));
    EXPECT_EQ(kRoot, passwd.contents());
}

TEST_F(GenericLinuxCommandsAddUserTest, AddsAndFailsCleanlyInEveryInstalledJdk)
{
    const std::vector<std::string> javas = JavaDriver::installedJavas();
    ASSERT_FALSE(javas.empty());
    for (const std::string& java : javas) {
        SCOPED_TRACE(java);
        PrivatePasswdFile passwd(kRoot, PrivatePasswdFile::Kind::Writable);
        JavaDriver::Options options;
        options.java = java;
        // first takes 501; bad:name is then given 502 and refused by the C library, so only
        // first's line is added.
        EXPECT_EQ("User id: 501\nGroup id: 100\naddUser -> ok\n"
                  "User id: 502\nGroup id: 100\naddUser -> " + serviceException(std::strerror(EINVAL)) + "\n",
                  runWith(passwd, {"addUser", "first", "x", "-1", "-1", "", "/home/first",
                                   "addUser", "bad:name", "x", "-1", "-1", "", "/home/bad"}, options));
        EXPECT_EQ(kRoot + "first:x:501:100::/home/first:/bin/bash\n", passwd.contents());
    }
}

TEST_F(GenericLinuxCommandsTest, AddUserWithoutWritePermissionPrintsErrorAndChangesNothing)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the JVM as an unprivileged user";
    }
    // The JVM runs as nobody, who may read /etc/passwd but not write it:
    // that is found before anything else happens.
    const auto becomeNobody = []() -> std::string {
        // Supplementary groups, then the group, then the user: after setuid an unprivileged
        // process can no longer change its group ids.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return std::string("dropping privileges: ") + std::strerror(errno);
        }
        return std::string();
    };
    // The JVM run as the unprivileged user must still load the classes and libraries, or the run
    // would fail for another reason.
    if (!buildTreeReadableAfter(becomeNobody)) {
        GTEST_SKIP() << "the build tree is not readable by nobody";
    }
    // No private namespace here, so the real /etc/passwd is read now and compared afterwards. The
    // access check refuses before any lock is taken or anything is written.
    const std::string systemPasswd = readFile("/etc/passwd");
    JavaDriver::Options options;
    options.prepare = becomeNobody;
    EXPECT_EQ("Error opening /etc/passwd fileaddUser -> ServiceException code=7099 message=" +
                  std::string(std::strerror(EACCES)) + "\n",
              JavaDriver::runClean(kDriver, kNewUser, options));
    EXPECT_EQ(systemPasswd, readFile("/etc/passwd"));
}

TEST_F(GenericLinuxCommandsTest, BindsAndRunsCleanlyInEveryInstalledJdk)
{
    const std::vector<std::string> javas = JavaDriver::installedJavas();
    ASSERT_FALSE(javas.empty());
    // S_IFREG | 0640 is 33184 in decimal, 5 is the length of "12345", and sleep 0 returns at once.
    const std::string expected = line("statGetFileSize", "5") + line("chmod", "ok") +
                                 line("statGetAttributes", std::to_string(S_IFREG | 0640)) + line("sleep", "ok");
    for (const std::string& java : javas) {
        SCOPED_TRACE(java);
        JavaDriver::Options options;
        options.java = java;
        // The same calls and the same output are expected from each installed JDK.
        EXPECT_EQ(expected, JavaDriver::runClean(kDriver, {"statGetFileSize", file_, "chmod", file_, "0640",
                                                           "statGetAttributes", file_, "sleep", "0"},
                                                 options));
    }
}
