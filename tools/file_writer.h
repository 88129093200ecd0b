#pragma once
// Writing whole files for mklauncher; every failure is a LauncherException
// that names the call's purpose, the path and the system's reason.

#include <sys/types.h>

#include <string>

class FileWriter {
public:
    // Writes all of `bytes` to `fd`, the open file `path`, retrying after
    // signals and short writes.
    static void writeAll(int fd, const std::string& bytes, const std::string& path);

    // Creates `path` with `content` and `mode` (less the umask). It must not
    // exist: an existing file or a symbolic link there is refused.
    static void createNew(const std::string& path, const std::string& content, mode_t mode);
};
