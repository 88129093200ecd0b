#pragma once
// A directory stream that is closed when it goes out of scope.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// The directory at `path` as a stream, opened with open(2) and `flags`
// (O_RDONLY, O_DIRECTORY and O_CLOEXEC are always added, O_NOFOLLOW may be
// given); null with errno set when it is no directory or cannot be opened.
inline DirPtr openDirectory(const char* path, int flags = 0) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0)
        return DirPtr();
    DirPtr dir(::fdopendir(fd));
    if (!dir)
        ::close(fd);
    return dir;
}
