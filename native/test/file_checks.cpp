/*
 * Helpers that read a file, a file's status or a directory listing. When the system call fails,
 * each one records a non-fatal gtest failure naming the path and the errno text, then returns an
 * empty or zeroed result so the test can go on.
 */
#include "file_checks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path << ": " << std::strerror(errno);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct stat statOf(const std::string& path)
{
    // Zero-initialized, so a failed stat returns all-zero fields rather than garbage.
    struct stat status = {};
    EXPECT_EQ(0, ::stat(path.c_str(), &status)) << path << ": " << std::strerror(errno);
    return status;
}

struct stat lstatOf(const std::string& path)
{
    struct stat status = {};
    EXPECT_EQ(0, ::lstat(path.c_str(), &status)) << path << ": " << std::strerror(errno);
    return status;
}

std::vector<std::string> entriesOf(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* stream = ::opendir(directory.c_str());
    EXPECT_NE(nullptr, stream) << directory << ": " << std::strerror(errno);
    if (stream == nullptr) {
        return names;
    }
    // readdir returns null both at the end and on error; either way the listing gathered so far is
    // returned.
    while (const struct dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(stream);
    // readdir's order is unspecified, so sorting makes the result comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}
