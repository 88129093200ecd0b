#include "file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

struct timespec wholeSecondsOf(jlong milliseconds)
{
    struct timespec time = {};
    time.tv_sec = static_cast<time_t>(static_cast<long long>(milliseconds) / 1000);
    time.tv_nsec = 0;
    return time;
}

struct timespec unchangedTime()
{
    // Reading the old time and writing it back would lose what the old
    // interfaces cannot carry (utime has whole seconds only) and race with
    // anyone touching the file in between; the kernel can simply leave it.
    struct timespec time = {};
    time.tv_sec = 0;
    time.tv_nsec = UTIME_OMIT;
    return time;
}

int changeFileTimes(const char* path, const struct timespec& access, const struct timespec& modification)
{
    const struct timespec times[2] = {access, modification};
    return ::utimensat(AT_FDCWD, path, times, 0);
}
