#include "java_driver.h"
#include "private_mount_namespace.h"
#include "private_passwd_file.h"
#include "temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kDriver = "nativetest.LinuxDriver";
const char* const kUnknownUser = "no-such-user-for-native-tests";
const char* const kUnknownGroup = "no-such-group-for-native-tests";

std::string line(const std::string& call, const std::string& outcome)
{
    return call + " -> " + outcome + "\n";
}

struct stat statOf(const std::string& path)
{
    struct stat status;
    EXPECT_EQ(0, ::stat(path.c_str(), &status)) << path << ": " << std::strerror(errno);
    return status;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the JVM could still load the test classes and libraries, which sit
// beside this test program, after becomeUser has run in a child.
bool buildTreeReadableAfter(const ChildProcess::Preparation& becomeUser)
{
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return false;
    }
    self[length] = '\0';
    const std::string program(self);
    const std::string directory = program.substr(0, program.rfind('/'));
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        const bool readable = becomeUser().empty() &&
                              ::access((directory + "/java/classes").c_str(), R_OK | X_OK) == 0 &&
                              ::access((directory + "/lib").c_str(), R_OK | X_OK) == 0;
        _exit(readable ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class GenericLinuxCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_.writeFile("file", "12345");
        const struct passwd* daemonUser = getpwnam("daemon");
        const struct group* daemonGroup = getgrnam("daemon");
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
        ASSERT_EQ(0, ::chown(file_.c_str(), 0, 0));
        EXPECT_EQ(line("chown", "ok"), JavaDriver::runClean(kDriver, {"chown", file_, c.owner, c.group}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(c.ownerChanges ? daemonUid_ : 0u, status.st_uid);
        EXPECT_EQ(c.groupChanges ? daemonGid_ : 0u, status.st_gid);
    }
}

TEST_F(GenericLinuxCommandsTest, CallsOnMissingOrNullPathsFailQuietly)
{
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
        EXPECT_EQ(line("chmod", "ok"), JavaDriver::runClean(kDriver, {"chmod", file_, std::to_string(mode)}));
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
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            const int truncated = ::ftruncate(fd, size);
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
// with a password file of the test's own bind-mounted over the system's.
class GenericLinuxCommandsAddUserTest : public GenericLinuxCommandsTest {
protected:
    void SetUp() override
    {
        GenericLinuxCommandsTest::SetUp();
        const std::string reason = PrivateMountNamespace::unavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << "addUser cases skipped: " << reason;
        }
        systemPasswd_ = readFile("/etc/passwd");
        guarding_ = true;
    }

    void TearDown() override
    {
        // Whatever happened in the namespace, the machine's file is as it was.
        if (guarding_) {
            EXPECT_EQ(systemPasswd_, readFile("/etc/passwd"));
        }
    }

    std::string systemPasswd_;
    bool guarding_ = false;
};

namespace {

std::string account(const std::string& name, int uid)
{
    return name + ":x:" + std::to_string(uid) + ":100::/home/" + name + ":/bin/bash\n";
}

const std::string kRoot = "root:x:0:0:root:/root:/bin/bash\n";

struct AddUserCase {
    const char* what;
    std::string passwd;               // the password file before the call
    bool readOnly;
    std::vector<std::string> call;    // addUser's six arguments
    std::string output;               // what the JVM prints
    std::string appended;             // what the password file gains
};

} // namespace

TEST_F(GenericLinuxCommandsAddUserTest, AppendsAccountsWithTheLowestFreeIdAndRefusesBadCases)
{
    const std::string sorted = kRoot + account("a", 501) + account("b", 502) + account("c", 504);
    const std::string unsorted = kRoot + account("b", 502) + account("a", 501);
    const AddUserCase cases[] = {
        {"sorted with a gap: the gap is used", sorted, false,
         {"newuser", "x", "-1", "-1", "New User", "/home/newuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n",
         "newuser:x:503:100:New User:/home/newuser:/bin/bash\n"},
        {"unsorted: an id already in use is never chosen", unsorted, false,
         {"newuser", "x", "-1", "-1", "New User", "/home/newuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n",
         "newuser:x:503:100:New User:/home/newuser:/bin/bash\n"},
        {"no ordinary account yet; ids from 10000 on do not count", kRoot + account("nobody", 65534) +
             account("big", 10000), false,
         {"first", "!", "-1", "-1", "", "/home/first"},
         "User id: 501\nGroup id: 100\naddUser -> ok\n",
         "first:!:501:100::/home/first:/bin/bash\n"},
        {"explicit ids are kept", sorted, false,
         {"svc", "*", "600", "50", "Service", "/srv/svc"},
         "User id: 600\nGroup id: 50\naddUser -> ok\n",
         "svc:*:600:50:Service:/srv/svc:/bin/bash\n"},
        {"only the group given: the user id is computed", sorted, false,
         {"grp", "x", "-1", "7", "", "/home/grp"},
         "User id: 503\nGroup id: 7\naddUser -> ok\n",
         "grp:x:503:7::/home/grp:/bin/bash\n"},
        {"an existing login name is refused", sorted, false,
         {"b", "x", "-1", "-1", "Again", "/home/b"},
         "User b already exists\naddUser -> ok\n", ""},
        {"an empty login name is refused", sorted, false,
         {"", "x", "-1", "-1", "", "/home/x"},
         "No login name given\naddUser -> ok\n", ""},
        {"a read-only password file: the error text and no change", sorted, true,
         {"newuser", "x", "-1", "-1", "New User", "/home/newuser"},
         "Error opening /etc/passwd fileaddUser -> ok\n", ""},
        {"a separator in the comment is written as a blank, keeping the line's format", sorted, false,
         {"newuser", "x", "-1", "-1", "two:fields", "/home/newuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n",
         "newuser:x:503:100:two fields:/home/newuser:/bin/bash\n"},
        {"a separator in the login name: the C library writes nothing, silently", sorted, false,
         {"bad:name", "x", "-1", "-1", "", "/home/bad"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n", ""},
        {"a line feed in the home directory: the C library writes nothing, silently", sorted, false,
         {"newuser", "x", "-1", "-1", "", "/home/new\nuser"},
         "User id: 503\nGroup id: 100\naddUser -> ok\n", ""},
    };
    for (const AddUserCase& c : cases) {
        SCOPED_TRACE(c.what);
        PrivatePasswdFile passwd(c.passwd, c.readOnly);
        JavaDriver::Options options;
        options.prepare = passwd.preparation();
        std::vector<std::string> calls = {"addUser"};
        calls.insert(calls.end(), c.call.begin(), c.call.end());
        EXPECT_EQ(c.output, JavaDriver::runClean(kDriver, calls, options));
        EXPECT_EQ(c.passwd + c.appended, passwd.contents());
    }
}

TEST_F(GenericLinuxCommandsAddUserTest, SuccessiveAccountsTakeSuccessiveFreeIds)
{
    const std::string before = kRoot + account("a", 501) + account("c", 503);
    PrivatePasswdFile passwd(before, false);
    JavaDriver::Options options;
    options.prepare = passwd.preparation();
    EXPECT_EQ("User id: 502\nGroup id: 100\naddUser -> ok\n"
              "User id: 504\nGroup id: 100\naddUser -> ok\n"
              "User b already exists\naddUser -> ok\n",
              JavaDriver::runClean(kDriver, {"addUser", "b", "x", "-1", "-1", "", "/home/b",
                                             "addUser", "d", "x", "-1", "-1", "", "/home/d",
                                             "addUser", "b", "x", "-1", "-1", "", "/home/b"},
                                   options));
    EXPECT_EQ(before + "b:x:502:100::/home/b:/bin/bash\nd:x:504:100::/home/d:/bin/bash\n", passwd.contents());
}

TEST_F(GenericLinuxCommandsAddUserTest, WaitsForThePasswordFileLockAndGivesUpWithoutWriting)
{
    if (::access("/etc/.pwd.lock", F_OK) != 0) {
        GTEST_SKIP() << "no /etc/.pwd.lock to put a private lock file over";
    }
    const std::string before = kRoot + account("a", 501);
    PrivatePasswdFile passwd(before, false);
    // Another account tool holds the lock for the whole call; the C library
    // waits 15 seconds for it and then gives up.
    const int fd = ::open(passwd.lockPath().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(0, ::fcntl(fd, F_SETLK, &lock)) << std::strerror(errno);
    JavaDriver::Options options;
    options.prepare = passwd.preparation();
    const std::string output =
        JavaDriver::runClean(kDriver, {"addUser", "newuser", "x", "-1", "-1", "", "/home/newuser"}, options);
    ::close(fd);
    EXPECT_EQ("Error locking /etc/passwd file\naddUser -> ok\n", output);
    EXPECT_EQ(before, passwd.contents());
}

TEST_F(GenericLinuxCommandsTest, AddUserWithoutWritePermissionPrintsErrorAndChangesNothing)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the JVM as an unprivileged user";
    }
    // The JVM runs as nobody, who may read /etc/passwd but not write it:
    // opening it for appending fails before anything else happens.
    const auto becomeNobody = []() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return std::string("dropping privileges: ") + std::strerror(errno);
        }
        return std::string();
    };
    if (!buildTreeReadableAfter(becomeNobody)) {
        GTEST_SKIP() << "the build tree is not readable by nobody";
    }
    const std::string systemPasswd = readFile("/etc/passwd");
    JavaDriver::Options options;
    options.prepare = becomeNobody;
    EXPECT_EQ("Error opening /etc/passwd fileaddUser -> ok\n",
              JavaDriver::runClean(kDriver, {"addUser", "newuser", "x", "-1", "-1", "", "/home/newuser"}, options));
    EXPECT_EQ(systemPasswd, readFile("/etc/passwd"));
}

TEST_F(GenericLinuxCommandsTest, BindsAndRunsCleanlyInEveryInstalledJdk)
{
    const std::vector<std::string> javas = JavaDriver::installedJavas();
    ASSERT_FALSE(javas.empty());
    const std::string expected = line("statGetFileSize", "5") + line("chmod", "ok") +
                                 line("statGetAttributes", std::to_string(S_IFREG | 0640)) + line("sleep", "ok");
    for (const std::string& java : javas) {
        SCOPED_TRACE(java);
        JavaDriver::Options options;
        options.java = java;
        EXPECT_EQ(expected, JavaDriver::runClean(kDriver, {"statGetFileSize", file_, "chmod", file_, "0640",
                                                           "statGetAttributes", file_, "sleep", "0"},
                                                 options));
    }
}
