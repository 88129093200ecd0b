#pragma once
// Where the running program's file is: the launcher reads its own file, so it
// needs that file's absolute path.

#include "base/sstring.h"

class ProgramLocation {
public:
    // The running program's absolute path, from `argv0` (see fromArgv0) with
    // the environment's PATH and the current directory. When `argv0` holds no
    // slash, Linux builds ask /proc/self/exe first; the LAUNCHER_PORTABLE
    // build never reads /proc/self.
    static SString find(const char* argv0);

    // How a shell found `argv0`: as it is when absolute; below
    // `currentDirectory` when it holds a slash; else the first directory of
    // `pathVariable` (empty entries are the current directory) with an
    // executable regular file of that name. When none has one, the name
    // below the current directory.
    static SString fromArgv0(const char* argv0, const char* pathVariable, const SString& currentDirectory);
};
