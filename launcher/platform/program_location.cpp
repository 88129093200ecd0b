/*
 * Works out the absolute path of the running program's file. find asks /proc/self/exe for bare
 * names outside LAUNCHER_PORTABLE builds, otherwise passing argv0, PATH and the current directory
 * to fromArgv0, which repeats a shell's lookup. The helpers join paths, test for runnable regular
 * files and read the working directory.
 */
#include "platform/program_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text_helpers.h"

namespace {
SString belowDirectory(const SString& directory, const SString& name) {
    SString path(directory);
    appendPathSeparator(path);
    return path + name;
}

bool isExecutableFile(const SString& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

SString currentDirectory() {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE when the buffer is too short, so it doubles (4096, 8192, ...) until
    // the path fits; any other error gives an empty string.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return SString();
        buffer.resize(buffer.size() * 2);
    }
    return SString(buffer.data());
}

#ifndef LAUNCHER_PORTABLE
SString procSelfExe() {
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so its count n sets the length; failure (-1) gives an empty
    // string.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? SString(buffer.data(), static_cast<unsigned>(n)) : SString();
}
#endif
} // namespace

SString ProgramLocation::fromArgv0(const char* argv0, const char* pathVariable, const SString& currentDirectory) {
    SString name(argv0 ? argv0 : "");
    if (!name.empty() && name[0] == '/')
        return name;
    // A name with a slash is taken below the current directory as written, e.g. "./setup.bin" in
    // /cwd gives "/cwd/./setup.bin".
    if (name.empty() || name.find('/') != SString::npos || !pathVariable)
        return belowDirectory(currentDirectory, name);
    // Started through PATH: the shell took the first directory that has it.
    SString entries(pathVariable);
    unsigned start = 0;
    for (;;) {
        unsigned end = entries.find(':', start);
        SString directory(entries, start, end == SString::npos ? SString::npos : end - start);
        // An empty entry is the current directory; "rel" with /cwd becomes /cwd/rel.
        if (directory.empty() || directory[0] != '/')
            directory = directory.empty() ? currentDirectory : belowDirectory(currentDirectory, directory);
        SString candidate = belowDirectory(directory, name);
        if (isExecutableFile(candidate))
            return candidate;
        if (end == SString::npos)
            break;
        start = end + 1;
    }
    return belowDirectory(currentDirectory, name);
}

SString ProgramLocation::find(const char* argv0) {
#ifndef LAUNCHER_PORTABLE
    // Only bare names need the PATH search; an empty /proc answer still falls through to it.
    if (argv0 && *argv0 && !std::strchr(argv0, '/')) {
        SString exe = procSelfExe();
        if (!exe.empty())
            return exe;
    }
#endif
    return fromArgv0(argv0, std::getenv("PATH"), currentDirectory());
}
