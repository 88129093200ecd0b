/*
 * Splits paths at their last slash using only string operations, without touching the file system.
 */
#include "file_path.h"

std::string FilePath::baseName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::string::size_type slash = trimmed.rfind('/');
    // "hello//" trims to "hello", which has no slash and is returned whole; the root trims to "/",
    // which is also returned whole.
    return slash == std::string::npos || trimmed == "/" ? trimmed : trimmed.substr(slash + 1);
}

std::string FilePath::directoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
