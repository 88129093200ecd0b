#pragma once
// A directory stream that is closed when it goes out of scope.

#include <dirent.h>

#include <memory>

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;
