#pragma once
// The parts of a path as mklauncher names files by them: the name a file is
// stored and shown under, and the directory beside which it writes.

#include <string>

class FilePath {
public:
    // The last component of `path`, trailing slashes ignored ("a/b/" gives
    // "b"); "/" for the root, `path` itself when it has no slash.
    static std::string baseName(const std::string& path);

    // The directory `path` lies in: "." for a bare name, "/" for one at the
    // root.
    static std::string directoryOf(const std::string& path);
};
