#ifndef NATIVE_TEST_FILE_CHECKS_H
#define NATIVE_TEST_FILE_CHECKS_H

#include <string>
#include <sys/stat.h>
#include <vector>

// What the tests look at on disk. A file that cannot be examined is recorded
// as a test failure, naming the path and the system's reason.

// The whole contents of path, byte for byte; empty when it cannot be read.
std::string readFile(const std::string& path);

// The status of path, following a symbolic link (statOf) or not (lstatOf).
struct stat statOf(const std::string& path);
struct stat lstatOf(const std::string& path);

// The names in directory without "." and "..", sorted.
std::vector<std::string> entriesOf(const std::string& directory);

#endif
