#pragma once
// Recognises the kernel's pseudo file systems (proc, sysfs, devpts, cgroup,
// debugfs and the like): no JVM lives there, and /proc alone would dominate a
// whole-disk scan.

#include "base/sstring.h"

class PseudoFileSystem {
public:
    // True when the directory open as `directoryFd` at `path` lies on a pseudo
    // file system: by its statfs type on Linux, by looksPseudo when statfs
    // fails and in the LAUNCHER_PORTABLE build.
    static bool holds(int directoryFd, const SString& path);

    // True for the statfs types (f_type) of the pseudo file systems.
    static bool isPseudoType(long type);

    // The answer without statfs: `path` is one of their well-known mount
    // points, or the file system has no device behind it (device major 0)
    // and neither blocks nor inodes (statvfs) — what only the kernel fills.
    static bool looksPseudo(int directoryFd, const SString& path);
};
