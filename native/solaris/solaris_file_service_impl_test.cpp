/*
 * Exercises the Solaris file service's native methods end to end. Each test works in a fresh
 * temporary directory, runs the Java driver class in a separate JVM through JavaDriver::runClean
 * with a list of call names and their arguments, and compares the printed "call -> outcome" lines
 * with what each call should have done. It then checks the file itself with stat. The argument
 * text "<null>" takes the place of a missing value. Tests that change owners skip unless run as
 * root, and the private tmpfs test skips when no private mount namespace can be entered.
 */
#include "file_checks.h"
#include "java_driver.h"
#include "private_mount_namespace.h"
#include "temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// The codes that the ServiceException test class declares.
const std::string kInvalidParameterList = "7041";
const std::string kError = "7099";
const char* const kDriver = "nativetest.SolarisDriver";
const char* const kUnknownUser = "no-such-user-for-native-tests";
const char* const kUnknownGroup = "no-such-group-for-native-tests";

// One line of driver output as the tests expect it: line("chown", "ok") gives "chown -> ok\n". The
// outcomes of several calls in one run are joined in call order.
std::string line(const std::string& call, const std::string& outcome)
{
    return call + " -> " + outcome + "\n";
}

// The outcome text the driver prints for a pending ServiceException, so a failure is compared as
// one string holding both its code and its message.
std::string serviceException(const std::string& code, const std::string& message)
{
    return "ServiceException code=" + code + " message=" + message;
}

// Index 0 of the array is the access time and index 1 the modification time, the order utimensat
// requires. The ASSERT inside this helper returns only from the helper, so the calling test
// carries on after a failure here.
void setTimes(const std::string& path, const struct timespec& access, const struct timespec& modification)
{
    const struct timespec times[2] = {access, modification};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << std::strerror(errno);
}

// A file time as "seconds.nanoseconds", so that a mismatch shows both.
std::string timeText(const struct timespec& time)
{
    return std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec);
}

// Accepts any strerror text for an error number below 256. It is used where the errno left by a
// failed lookup is not fixed, so only the kind of message can be checked.
bool isSystemErrorText(const std::string& text)
{
    for (int code = 0; code < 256; ++code) {
        if (text == std::strerror(code)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Each test gets a fresh temporary directory holding a regular file named "file" with the text
// "contents", plus the ids of the "daemon" user and group, which the ownership tests use as the
// non-root target.
class SolarisFileServiceImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_.writeFile("file", "contents");
        const struct passwd* daemonUser = getpwnam("daemon");
        const struct group* daemonGroup = getgrnam("daemon");
        // SetUp fails when the system has no daemon user or group, because the ownership checks
        // need a known name and id to compare with.
        ASSERT_NE(nullptr, daemonUser);
        ASSERT_NE(nullptr, daemonGroup);
        daemonUid_ = daemonUser->pw_uid;
        daemonGid_ = daemonGroup->gr_gid;
    }

    TempDir dir_;
    std::string file_;
    // These stay zero until SetUp fills them. Zero is also root's id, which the chown tests reset
    // the file to before each case.
    uid_t daemonUid_ = 0;
    gid_t daemonGid_ = 0;
};

// One successful chown call, with the two flags saying which id must end up as daemon's and which
// must stay 0.
struct ChownCase {
    const char* owner;  // "<null>" for none
    const char* group;
    bool ownerChanges;
    bool groupChanges;
};

TEST_F(SolarisFileServiceImplTest, ChownChangesOnlyTheNamedIds)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    const ChownCase cases[] = {
        // owner given, group null: only the owner changes
        {"daemon", "<null>", true, false},
        // owner null, group given: only the group changes
        {"<null>", "daemon", false, true},
        // both given: both change in one call
        {"daemon", "daemon", true, true},
    };
    for (const ChownCase& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " " + c.group);
        // Resetting to root:root before each case makes the expected ids either the daemon id or
        // 0, whatever the previous case left behind.
        ASSERT_EQ(0, ::chown(file_.c_str(), 0, 0));
        EXPECT_EQ(line("chown", "ok"), JavaDriver::runClean(kDriver, {"chown", file_, c.owner, c.group}));
        const struct stat status = statOf(file_);
        // For {"<null>", "daemon"}, for example, the uid must stay 0 while the gid becomes
        // daemonGid_.
        EXPECT_EQ(c.ownerChanges ? daemonUid_ : 0u, status.st_uid);
        EXPECT_EQ(c.groupChanges ? daemonGid_ : 0u, status.st_gid);
    }
}

// pathGiven false passes "<null>" as the path. outcome is the whole text expected after "chown ->
// ".
struct ChownFailure {
    bool pathGiven;
    const char* owner;
    const char* group;
    std::string outcome;
};

TEST_F(SolarisFileServiceImplTest, ChownFailuresThrowInCheckOrderAndChangeNothing)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    const std::string missing = dir_.file("missing");
    // These cases pin the order of the checks. The both-names-null check comes before the
    // null-path check, and the owner lookup comes before the group lookup. Every lookup happens
    // before any change, so a known owner paired with an unknown group still leaves uid 0.
    const ChownFailure cases[] = {
        // no names and no path: the names are checked first
        {false, "<null>", "<null>",
         serviceException(kInvalidParameterList, "Must supply either a owner or group name")},
        // no names with a path
        {true, "<null>", "<null>",
         serviceException(kInvalidParameterList, "Must supply either a owner or group name")},
        // a name but no path
        {false, "daemon", "<null>", serviceException(kInvalidParameterList, "Must supply a file name")},
        // unknown owner
        {true, kUnknownUser, "<null>", serviceException(kError, "Must supply an existing user name")},
        // unknown owner and unknown group: the owner is checked first
        {true, kUnknownUser, kUnknownGroup, serviceException(kError, "Must supply an existing user name")},
        // known owner, unknown group: the owner is not changed either
        {true, "daemon", kUnknownGroup, serviceException(kError, "Must supply an existing group name")},
    };
    for (const ChownFailure& c : cases) {
        SCOPED_TRACE(std::string(c.pathGiven ? "path " : "<null> ") + c.owner + " " + c.group);
        ASSERT_EQ(0, ::chown(file_.c_str(), 0, 0));
        EXPECT_EQ(line("chown", c.outcome),
                  JavaDriver::runClean(kDriver, {"chown", c.pathGiven ? file_ : "<null>", c.owner, c.group}));
        const struct stat status = statOf(file_);
        // Every failing case must leave the file root:root; a partial change fails here.
        EXPECT_EQ(0u, status.st_uid);
        EXPECT_EQ(0u, status.st_gid);
    }
}

// Needs no root, because the file does not exist and the expected outcome is the ENOENT text
// whoever runs the test.
TEST_F(SolarisFileServiceImplTest, ChownOfMissingFileThrowsSystemError)
{
    EXPECT_EQ(line("chown", serviceException(kError, std::strerror(ENOENT))),
              JavaDriver::runClean(kDriver, {"chown", dir_.file("missing"), "daemon", "<null>"}));
}

// With ServiceException left off the class path, the native code cannot find the class to throw,
// and the driver reports the NoClassDefFoundError from that lookup. The unknown owner is what
// forces the throw attempt. runClean still demands exit code 0 and no WARNING, so that pending
// error must be left in a state JNI accepts.
TEST_F(SolarisFileServiceImplTest, ChownWithoutExceptionClassLeavesLookupErrorPending)
{
    JavaDriver::Options options;
    options.withServiceException = false;
    EXPECT_EQ(line("chown", "java.lang.NoClassDefFoundError message=com/quillfen/wizard/service/ServiceException"),
              JavaDriver::runClean(kDriver, {"chown", file_, kUnknownUser, "<null>"}, options));
}

struct ModeCase {
    bool directory;
    mode_t permissions;
};

// The expected value is the file type bits ORed with the permission bits, for example S_IFDIR |
// 0750 for the first case, compared in the decimal form std::to_string gives.
TEST_F(SolarisFileServiceImplTest, GetFileModeReturnsWholeModeWordWithTypeBits)
{
    const std::string subdirectory = dir_.file("sub");
    // The directory is created 0700 and then chmod'ed in each case, so each case's bits do not
    // depend on the umask.
    ASSERT_EQ(0, ::mkdir(subdirectory.c_str(), 0700));
    const ModeCase cases[] = {
        {true, 0750},   // directory: S_IFDIR bits included
        {true, 01777},  // directory with the sticky bit
        {false, 0640},  // regular file: S_IFREG bits included
        {false, 04755}, // regular file with set-user-id
    };
    for (const ModeCase& c : cases) {
        const std::string& path = c.directory ? subdirectory : file_;
        ASSERT_EQ(0, ::chmod(path.c_str(), c.permissions));
        const mode_t expected = (c.directory ? S_IFDIR : S_IFREG) | c.permissions;
        EXPECT_EQ(line("getFileMode", std::to_string(expected)),
                  JavaDriver::runClean(kDriver, {"getFileMode", path}));
    }
}

// A single JVM run checks six calls on a missing path, each reporting the ENOENT text. It then
// calls getFileMode with a null path, which reports the EFAULT text with code ERROR rather than
// INVALID_PARAMETER_LIST.
TEST_F(SolarisFileServiceImplTest, StatBasedCallsOnMissingOrNullPathThrowSystemError)
{
    const std::string missing = dir_.file("missing");
    const std::string noFile = serviceException(kError, std::strerror(ENOENT));
    const std::string badAddress = serviceException(kError, std::strerror(EFAULT));
    EXPECT_EQ(line("getFileMode", noFile) + line("getFileOwner", noFile) + line("getFileOwnerGroup", noFile) +
                  line("getPartitionFreeSpace", noFile) + line("setFileMode", noFile) +
                  line("setFileModified", noFile) + line("getFileMode", badAddress),
              JavaDriver::runClean(kDriver, {"getFileMode", missing, "getFileOwner", missing, "getFileOwnerGroup",
                                             missing, "getPartitionFreeSpace", missing, "setFileMode", missing,
                                             "0644", "setFileModified", missing, "1000", "getFileMode",
                                             "<null>"}));
}

TEST_F(SolarisFileServiceImplTest, SetFileModeSetsPermissionBits)
{
    // 0 clears every permission bit and 02755 adds set-group-id, showing the mode is applied
    // exactly as given while the type stays S_IFREG.
    const mode_t modes[] = {0604, 0, 02755};
    for (mode_t mode : modes) {
        EXPECT_EQ(line("setFileMode", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileMode", file_, std::to_string(mode)}));
        // Comparing the whole st_mode means any extra or missing bit fails the test.
        EXPECT_EQ(S_IFREG | mode, statOf(file_).st_mode);
    }
}

TEST_F(SolarisFileServiceImplTest, GetFileOwnerAndGroupReturnTheNames)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    // The file was created by root, and the expected names are looked up from its ids rather than
    // assumed. The later chown to daemon checks that the names follow the ids.
    const struct stat before = statOf(file_);
    const std::string rootUser = getpwuid(before.st_uid)->pw_name;
    const std::string rootGroup = getgrgid(before.st_gid)->gr_name;
    EXPECT_EQ(line("getFileOwner", rootUser) + line("getFileOwnerGroup", rootGroup),
              JavaDriver::runClean(kDriver, {"getFileOwner", file_, "getFileOwnerGroup", file_}));

    ASSERT_EQ(0, ::chown(file_.c_str(), daemonUid_, daemonGid_));
    EXPECT_EQ(line("getFileOwner", "daemon") + line("getFileOwnerGroup", "daemon"),
              JavaDriver::runClean(kDriver, {"getFileOwner", file_, "getFileOwnerGroup", file_}));
}

TEST_F(SolarisFileServiceImplTest, GetFileOwnerAndGroupOfIdsWithoutEntryThrowSystemError)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    // The test asserts that this id has no user or group entry, so it fails visibly instead of
    // passing vacuously on a system where the id is in use.
    const uid_t orphan = 54321;
    ASSERT_EQ(nullptr, getpwuid(orphan));
    ASSERT_EQ(nullptr, getgrgid(orphan));
    ASSERT_EQ(0, ::chown(file_.c_str(), orphan, orphan));
    const std::string output =
        JavaDriver::runClean(kDriver, {"getFileOwner", file_, "getFileOwnerGroup", file_});
    // The text is whatever errno holds after the failed lookup: a system error text.
    const std::regex expected("getFileOwner -> ServiceException code=" + kError +
                              " message=(.*)\ngetFileOwnerGroup -> ServiceException code=" + kError +
                              " message=(.*)\n");
    std::smatch match;
    // The regex must match both lines whole, capturing each message so that it can be checked
    // against the system error texts.
    ASSERT_TRUE(std::regex_match(output, match, expected)) << output;
    EXPECT_TRUE(isSystemErrorText(match[1].str())) << match[1].str();
    EXPECT_TRUE(isSystemErrorText(match[2].str())) << match[2].str();
}

// Inside a private mount namespace, the JVM sees a fresh 1 MiB tmpfs on mnt, so its free space is
// exactly 1048576 bytes. A second run first writes 8192 bytes and expects 1048576 - 8192 =
// 1040384.
TEST_F(SolarisFileServiceImplTest, GetPartitionFreeSpaceOfPrivateFileSystemIsExact)
{
    const std::string reason = PrivateMountNamespace::unavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    // A 1 MiB tmpfs that only this JVM sees: 256 blocks of 4 KiB, of which
    // an 8 KiB file takes two. Nobody else can change these figures.
    const std::string mountPoint = dir_.file("mnt");
    ASSERT_EQ(0, ::mkdir(mountPoint.c_str(), 0755));
    JavaDriver::Options options;
    // This runs in the child before exec, after the driver's chdir, so the mount exists only in
    // the JVM's namespace and disappears with it. A non-empty return stops the child with that
    // text.
    options.prepare = [mountPoint]() -> std::string {
        const std::string problem = PrivateMountNamespace::enter();
        if (!problem.empty()) {
            return problem;
        }
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return std::string("mounting tmpfs: ") + std::strerror(errno);
        }
        return std::string();
    };
    EXPECT_EQ(line("getPartitionFreeSpace", "1048576"),
              JavaDriver::runClean(kDriver, {"getPartitionFreeSpace", mountPoint}, options));

    // Wrapping the first preparation means the second JVM mounts its own empty tmpfs and then
    // fills it; nothing carries over from the first run.
    options.prepare = [mountPoint, prepare = options.prepare]() -> std::string {
        const std::string problem = prepare();
        if (!problem.empty()) {
            return problem;
        }
        const std::string file = mountPoint + "/data";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string data(8192, 'x');
        // The data counts as written only when all 8192 bytes land in a single write. Anything
        // less vetoes the run.
        const bool written = fd >= 0 && ::write(fd, data.data(), data.size()) == 8192;
        if (fd >= 0) {
            ::close(fd);
        }
        return written ? std::string() : "cannot fill the tmpfs";
    };
    EXPECT_EQ(line("getPartitionFreeSpace", "1040384"),
              JavaDriver::runClean(kDriver, {"getPartitionFreeSpace", mountPoint}, options));
}

TEST_F(SolarisFileServiceImplTest, GetPartitionFreeSpaceCountsBlocksReservedForTheSuperuser)
{
    // The temporary directory's file system is shared with whatever else runs
    // (the JVM's own scratch files included), so its figure moves a little;
    // the blocks reserved for the superuser are far more than that and must
    // be part of the answer.
    const unsigned long long tolerance = 256ULL << 20;
    struct statvfs before;
    struct statvfs after;
    ASSERT_EQ(0, ::statvfs(dir_.path().c_str(), &before));
    const std::string output = JavaDriver::runClean(kDriver, {"getPartitionFreeSpace", dir_.path()});
    ASSERT_EQ(0, ::statvfs(dir_.path().c_str(), &after));
    const unsigned long long fragment = before.f_frsize;
    // Skips unless the reserved bytes, (f_bfree - f_bavail) fragments times the fragment size,
    // exceed twice the tolerance. Otherwise a report of available rather than free space could
    // still fall in range. With 4096-byte fragments, for example, that needs more than 131072
    // reserved fragments.
    if (fragment * (before.f_bfree - before.f_bavail) <= 2 * tolerance) {
        GTEST_SKIP() << "too few blocks are reserved on " << dir_.path() << " to tell free from available";
    }
    // The range spans f_bfree sampled before and after the JVM ran, so space used or freed during
    // the run is covered too.
    const unsigned long long low = fragment * std::min(before.f_bfree, after.f_bfree);
    const unsigned long long high = fragment * std::max(before.f_bfree, after.f_bfree);
    const std::string prefix = "getPartitionFreeSpace -> ";
    // rfind with position 0 returns 0 only when the output begins with the prefix.
    ASSERT_EQ(0u, output.rfind(prefix, 0)) << output;
    // stoull reads the digits and stops at the trailing newline.
    const unsigned long long reported = std::stoull(output.substr(prefix.size()));
    EXPECT_GE(reported + tolerance, low) << output;
    EXPECT_LE(reported, high + tolerance) << output;
}

// The milliseconds passed to the driver and the whole seconds expected back.
struct ModifiedCase {
    long long milliseconds;
    time_t seconds;
};

TEST_F(SolarisFileServiceImplTest, SetFileModifiedTruncatesTowardZeroAndKeepsAccessTimeToTheNanosecond)
{
    const ModifiedCase cases[] = {
        {1999, 1},                   // rounds down
        {-1999, -1},                 // truncates toward zero, not down
        {0, 0},                      // the epoch
        {1234567890123LL, 1234567890}, // a 64-bit millisecond count
    };
    // Both old times carry a fraction: the access time must keep it, the new
    // modification time must not inherit it.
    const struct timespec access = {86400 * 3, 123456789};
    for (const ModifiedCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // Both times are reset before each case, with different fractions, so no case can pass
        // because an earlier one already left the expected value.
        setTimes(file_, access, {777, 555555555});
        EXPECT_EQ(line("setFileModified", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileModified", file_, std::to_string(c.milliseconds)}));
        const struct stat status = statOf(file_);
        // The nanosecond part must be 0, as in "1.0", not the 555555555 the file had before the
        // call.
        EXPECT_EQ(std::to_string(c.seconds) + ".0", timeText(status.st_mtim));
        EXPECT_EQ(timeText(access), timeText(status.st_atim));
    }
}

// t1 to t3 are the arguments passed to the driver; access and modification are the whole seconds
// expected afterwards.
struct TimesCase {
    long long t1;
    long long t2;
    long long t3;
    time_t access;
    time_t modification;
};

TEST_F(SolarisFileServiceImplTest, SetFileTimesUsesT2AndT3InWholeSecondsAndIgnoresT1)
{
    const TimesCase cases[] = {
        {999999999000LL, 5000, 7999, 5, 7},   // t1 far from the others leaves no trace
        {-1, -1999, 1999, -1, 1},             // both truncate toward zero
        {0, 1234567890123LL, 0, 1234567890, 0},
    };
    for (const TimesCase& c : cases) {
        SCOPED_TRACE(c.t2);
        // Both times start with nonzero fractions, so ".0" afterwards shows each was set to a
        // whole second.
        setTimes(file_, {100, 111111111}, {200, 222222222});
        EXPECT_EQ(line("setFileTimes", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileTimes", file_, std::to_string(c.t1),
                                                 std::to_string(c.t2), std::to_string(c.t3)}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(std::to_string(c.access) + ".0", timeText(status.st_atim));
        EXPECT_EQ(std::to_string(c.modification) + ".0", timeText(status.st_mtim));
    }
}

// A missing path and a null path both come back "ok"; setFileTimes reports nothing on failure.
TEST_F(SolarisFileServiceImplTest, SetFileTimesOnMissingFileIsSilent)
{
    EXPECT_EQ(line("setFileTimes", "ok") + line("setFileTimes", "ok"),
              JavaDriver::runClean(kDriver, {"setFileTimes", dir_.file("missing"), "0", "1000", "2000",
                                             "setFileTimes", "<null>", "0", "1000", "2000"}));
}

// Runs the same call sequence under each JDK installed below /usr/lib/jvm, so a binding problem or
// a -Xcheck:jni warning specific to one JDK fails the test. getenv is expected to print "<null>"
// because the JVM's environment holds only the driver's fixed variables.
TEST_F(SolarisFileServiceImplTest, BindsAndRunsCleanlyInEveryInstalledJdk)
{
    const std::vector<std::string> javas = JavaDriver::installedJavas();
    // Fails rather than passing with no JDK checked at all.
    ASSERT_FALSE(javas.empty());
    const std::string expected =
        line("setFileMode", "ok") + line("getFileMode", std::to_string(S_IFREG | 0640)) +
        line("chown", serviceException(kError, "Must supply an existing user name")) +
        line("getenv", "<null>") + line("loadFromJVM", "ok");
    for (const std::string& java : javas) {
        SCOPED_TRACE(java);
        JavaDriver::Options options;
        options.java = java;
        EXPECT_EQ(expected, JavaDriver::runClean(kDriver, {"setFileMode", file_, "0640", "getFileMode", file_,
                                                           "chown", file_, kUnknownUser, "<null>", "getenv",
                                                           "NATIVE_TEST_UNSET", "loadFromJVM"},
                                                 options));
    }
}
