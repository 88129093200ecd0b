#include "java_driver.h"
#include "temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <string>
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

std::string line(const std::string& call, const std::string& outcome)
{
    return call + " -> " + outcome + "\n";
}

std::string serviceException(const std::string& code, const std::string& message)
{
    return "ServiceException code=" + code + " message=" + message;
}

struct stat statOf(const std::string& path)
{
    struct stat status;
    EXPECT_EQ(0, ::stat(path.c_str(), &status)) << path << ": " << std::strerror(errno);
    return status;
}

void setTimes(const std::string& path, time_t access, time_t modification)
{
    const struct timespec times[2] = {{access, 0}, {modification, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << std::strerror(errno);
}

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

class SolarisFileServiceImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_.writeFile("file", "contents");
        const struct passwd* daemonUser = getpwnam("daemon");
        const struct group* daemonGroup = getgrnam("daemon");
        ASSERT_NE(nullptr, daemonUser);
        ASSERT_NE(nullptr, daemonGroup);
        daemonUid_ = daemonUser->pw_uid;
        daemonGid_ = daemonGroup->gr_gid;
    }

    void requireRoot()
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "changing a file's owner needs root";
        }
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

TEST_F(SolarisFileServiceImplTest, ChownChangesOnlyTheNamedIds)
{
    requireRoot();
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
        ASSERT_EQ(0, ::chown(file_.c_str(), 0, 0));
        EXPECT_EQ(line("chown", "ok"), JavaDriver::runClean(kDriver, {"chown", file_, c.owner, c.group}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(c.ownerChanges ? daemonUid_ : 0u, status.st_uid);
        EXPECT_EQ(c.groupChanges ? daemonGid_ : 0u, status.st_gid);
    }
}

struct ChownFailure {
    bool pathGiven;
    const char* owner;
    const char* group;
    std::string outcome;
};

TEST_F(SolarisFileServiceImplTest, ChownFailuresThrowInCheckOrderAndChangeNothing)
{
    requireRoot();
    const std::string missing = dir_.file("missing");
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
        EXPECT_EQ(0u, status.st_uid);
        EXPECT_EQ(0u, status.st_gid);
    }
}

TEST_F(SolarisFileServiceImplTest, ChownOfMissingFileThrowsSystemError)
{
    EXPECT_EQ(line("chown", serviceException(kError, std::strerror(ENOENT))),
              JavaDriver::runClean(kDriver, {"chown", dir_.file("missing"), "daemon", "<null>"}));
}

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

TEST_F(SolarisFileServiceImplTest, GetFileModeReturnsWholeModeWordWithTypeBits)
{
    const std::string subdirectory = dir_.file("sub");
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
    const mode_t modes[] = {0604, 0, 02755};
    for (mode_t mode : modes) {
        EXPECT_EQ(line("setFileMode", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileMode", file_, std::to_string(mode)}));
        EXPECT_EQ(S_IFREG | mode, statOf(file_).st_mode);
    }
}

TEST_F(SolarisFileServiceImplTest, GetFileOwnerAndGroupReturnTheNames)
{
    requireRoot();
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
    requireRoot();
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
    ASSERT_TRUE(std::regex_match(output, match, expected)) << output;
    EXPECT_TRUE(isSystemErrorText(match[1].str())) << match[1].str();
    EXPECT_TRUE(isSystemErrorText(match[2].str())) << match[2].str();
}

TEST_F(SolarisFileServiceImplTest, GetPartitionFreeSpaceCountsAllFreeFragments)
{
    // Other processes write to the same file system: compare only with a
    // statvfs figure that was the same just before and just after the call.
    for (int attempt = 0; attempt < 20; ++attempt) {
        struct statvfs before;
        struct statvfs after;
        ASSERT_EQ(0, ::statvfs(dir_.path().c_str(), &before));
        const std::string output = JavaDriver::runClean(kDriver, {"getPartitionFreeSpace", dir_.path()});
        ASSERT_EQ(0, ::statvfs(dir_.path().c_str(), &after));
        if (before.f_bfree != after.f_bfree || before.f_frsize != after.f_frsize) {
            continue;
        }
        const unsigned long long expected =
            static_cast<unsigned long long>(before.f_frsize) * before.f_bfree;
        EXPECT_EQ(line("getPartitionFreeSpace", std::to_string(expected)), output);
        return;
    }
    GTEST_SKIP() << "free space on the temporary file system kept changing";
}

struct ModifiedCase {
    long long milliseconds;
    time_t seconds;
};

TEST_F(SolarisFileServiceImplTest, SetFileModifiedTruncatesTowardZeroAndKeepsAccessTime)
{
    const ModifiedCase cases[] = {
        {1999, 1},                   // rounds down
        {-1999, -1},                 // truncates toward zero, not down
        {0, 0},                      // the epoch
        {1234567890123LL, 1234567890}, // a 64-bit millisecond count
    };
    const time_t access = 86400 * 3;
    for (const ModifiedCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        setTimes(file_, access, 777);
        EXPECT_EQ(line("setFileModified", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileModified", file_, std::to_string(c.milliseconds)}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(c.seconds, status.st_mtime);
        EXPECT_EQ(access, status.st_atime);
    }
}

struct TimesCase {
    long long t1;
    long long t2;
    long long t3;
    time_t access;
    time_t modification;
};

TEST_F(SolarisFileServiceImplTest, SetFileTimesUsesT2AndT3AndIgnoresT1)
{
    const TimesCase cases[] = {
        {999999999000LL, 5000, 7999, 5, 7},   // t1 far from the others leaves no trace
        {-1, -1999, 1999, -1, 1},             // both truncate toward zero
        {0, 1234567890123LL, 0, 1234567890, 0},
    };
    for (const TimesCase& c : cases) {
        SCOPED_TRACE(c.t2);
        setTimes(file_, 100, 200);
        EXPECT_EQ(line("setFileTimes", "ok"),
                  JavaDriver::runClean(kDriver, {"setFileTimes", file_, std::to_string(c.t1),
                                                 std::to_string(c.t2), std::to_string(c.t3)}));
        const struct stat status = statOf(file_);
        EXPECT_EQ(c.access, status.st_atime);
        EXPECT_EQ(c.modification, status.st_mtime);
    }
}

TEST_F(SolarisFileServiceImplTest, SetFileTimesOnMissingFileIsSilent)
{
    EXPECT_EQ(line("setFileTimes", "ok") + line("setFileTimes", "ok"),
              JavaDriver::runClean(kDriver, {"setFileTimes", dir_.file("missing"), "0", "1000", "2000",
                                             "setFileTimes", "<null>", "0", "1000", "2000"}));
}
