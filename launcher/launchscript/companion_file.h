#pragma once
// Companion files: class path entries (.cp1, .cp, .cp2), system properties
// (.sp) and Java arguments (.ja) that lie beside the launcher file. The
// installer usually runs as root, often from a shared directory such as
// /tmp, so a companion file counts only when no user but root and the owner
// of the launcher file can have written or replaced it.

#include <sys/types.h>

#include <vector>

#include "base/sstring.h"
#include "base/unique_fd.h"

class CompanionFile {
public:
    // Opens the file at `path` for reading when it may be trusted: it is a
    // regular file (not a symbolic link), owned by root or by `launcherOwner`,
    // not writable by group or others, and its directory is owned by root or
    // by `launcherOwner` and is either not writable by group or others or
    // sticky (which keeps others from replacing the file). The checks are made
    // on what was opened, not on the path. A missing file gives an invalid
    // descriptor and an empty `reason`; a file that is there but not trusted
    // gives an invalid descriptor and `reason` says why ("it is writable by
    // group or others", ...).
    static UniqueFd openTrusted(const SString& path, uid_t launcherOwner, SString& reason);

    // The lines of the trusted file at `path`, each as readLineFromStream
    // gives it; none when the file is missing. A file that is not trusted
    // gives none and the warning "Companion file <path> is not used: <reason>"
    // in the log.
    static std::vector<SString> readLines(const SString& path, uid_t launcherOwner);
};
