#ifndef NATIVE_COMMON_FILE_TIMES_H
#define NATIVE_COMMON_FILE_TIMES_H

#include <jni.h>
#include <time.h>

// File times as both JNI libraries set them: the installer runtime passes
// milliseconds after the epoch, files get whole seconds, and a time that a
// call does not set keeps its every nanosecond.

// The file time for milliseconds after the epoch: whole seconds, truncated
// toward zero (so -1999 ms is -1 s), no fraction.
struct timespec wholeSecondsOf(jlong milliseconds);

// A file time that leaves the file's own time exactly as it is.
struct timespec unchangedTime();

// Sets the access and the modification time of path, following symbolic
// links. Returns 0, or -1 with errno set.
int changeFileTimes(const char* path, const struct timespec& access, const struct timespec& modification);

#endif
