/*
 * Tests the file time helpers on a file whose times are first set to values with a nanosecond
 * fraction, so any rounding or loss shows. Each test changes one or both times through
 * changeFileTimes and reads them back. A directory that cannot keep nanoseconds skips the tests
 * instead of failing them.
 */
#include "file_times.h"

#include "file_checks.h"
#include "temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// Times with a fraction, so that any rounding to whole seconds shows.
const struct timespec kAccess = {86400 * 3, 123456789};
// Like kAccess, a whole number of days plus a fraction.
const struct timespec kModification = {86400 * 5, 987654321};

void expectTime(const struct timespec& expected, const struct timespec& actual)
{
    EXPECT_EQ(expected.tv_sec, actual.tv_sec);
    EXPECT_EQ(expected.tv_nsec, actual.tv_nsec);
}

} // namespace

class FileTimesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_.writeFile("file", "contents");
        const struct timespec times[2] = {kAccess, kModification};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, file_.c_str(), times, 0)) << std::strerror(errno);
        const struct stat status = statOf(file_);
        // Reads back the fractions just written; without them a kept time could not be told from a
        // changed one.
        if (status.st_atim.tv_nsec != kAccess.tv_nsec || status.st_mtim.tv_nsec != kModification.tv_nsec) {
            GTEST_SKIP() << dir_.path() << " does not keep file times to the nanosecond";
        }
    }

    TempDir dir_;
    std::string file_;
};

struct SecondsCase {
    long long milliseconds;
    time_t seconds;
};

TEST_F(FileTimesTest, WholeSecondsOfTruncatesTowardZeroAndHasNoFraction)
{
    // Example: -1999 / 1000 truncates to -1 in C++, where rounding down would give -2.
    const SecondsCase cases[] = {
        {1999, 1},                      // the fraction is dropped, not rounded
        {-1999, -1},                    // toward zero, not down
        {-1, 0},                        // just before the epoch is the epoch
        {0, 0},                         // the epoch
        {1234567890123LL, 1234567890},  // past what 32 bits of milliseconds hold
    };
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        const struct timespec time = wholeSecondsOf(c.milliseconds);
        EXPECT_EQ(c.seconds, time.tv_sec);
        EXPECT_EQ(0, time.tv_nsec);
    }
}

TEST_F(FileTimesTest, AnUnchangedAccessTimeKeepsItsNanoseconds)
{
    // The access time stays at kAccess to the nanosecond, while 1999 ms sets the modification time
    // to exactly 1 s.
    ASSERT_EQ(0, changeFileTimes(file_.c_str(), unchangedTime(), wholeSecondsOf(1999)));
    const struct stat status = statOf(file_);
    expectTime(kAccess, status.st_atim);
    expectTime({1, 0}, status.st_mtim);
}

TEST_F(FileTimesTest, AnUnchangedModificationTimeKeepsItsNanoseconds)
{
    ASSERT_EQ(0, changeFileTimes(file_.c_str(), wholeSecondsOf(-1999), unchangedTime()));
    const struct stat status = statOf(file_);
    expectTime({-1, 0}, status.st_atim);
    expectTime(kModification, status.st_mtim);
}

TEST_F(FileTimesTest, BothTimesSetAreWholeSeconds)
{
    // 5999 and 7001 ms become 5 s and 7 s, with both fractions gone.
    ASSERT_EQ(0, changeFileTimes(file_.c_str(), wholeSecondsOf(5999), wholeSecondsOf(7001)));
    const struct stat status = statOf(file_);
    expectTime({5, 0}, status.st_atim);
    expectTime({7, 0}, status.st_mtim);
}

TEST_F(FileTimesTest, FollowsSymbolicLinksToTheFile)
{
    const std::string link = dir_.file("link");
    ASSERT_EQ(0, ::symlink(file_.c_str(), link.c_str())) << std::strerror(errno);
    // Only the target's times are checked: utimensat without AT_SYMLINK_NOFOLLOW changes the file
    // the link names.
    ASSERT_EQ(0, changeFileTimes(link.c_str(), unchangedTime(), wholeSecondsOf(2000)));
    const struct stat status = statOf(file_);
    expectTime(kAccess, status.st_atim);
    expectTime({2, 0}, status.st_mtim);
}

TEST_F(FileTimesTest, AMissingFileFailsWithErrno)
{
    // Cleared first, so the check shows that this call set ENOENT.
    errno = 0;
    EXPECT_EQ(-1, changeFileTimes(dir_.file("missing").c_str(), unchangedTime(), wholeSecondsOf(0)));
    EXPECT_EQ(ENOENT, errno);
}
