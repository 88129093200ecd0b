#include "platform/pseudo_file_system.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#ifndef LAUNCHER_PORTABLE
#include <sys/vfs.h>
#endif
#if defined(__linux__) || defined(__GLIBC__)
#include <sys/sysmacros.h>
#elif defined(__sun)
#include <sys/mkdev.h>
#endif

#include <cstring>

namespace {
// Magic numbers reported by statfs for file systems that only the kernel fills.
const unsigned long kPseudoFileSystems[] = {
    0x9fa0UL,     // proc
    0x62656572UL, // sysfs
    0x1cd1UL,     // devpts
    0x27e0ebUL,   // cgroup
    0x63677270UL, // cgroup2
    0x64626720UL, // debugfs
    0x74726163UL, // tracefs
    0x73636673UL, // securityfs
    0x6165676cUL, // pstore
    0xcafe4a11UL, // bpf
    0x62656570UL, // configfs
    0x65735543UL, // fusectl
    0x19800202UL, // mqueue
    0x958458f6UL, // hugetlbfs
    0x42494e4dUL, // binfmt_misc
    0x0187UL,     // autofs: walking it would trigger every automount of its map
    0xf97cff8cUL, // selinuxfs
    0x43415d53UL, // smackfs
    0xde5e81e4UL, // efivarfs
    0x6e736673UL, // nsfs
    0x7655821UL,  // resctrl
    0x67596969UL, // rpc_pipefs
    0x6e667364UL, // nfsd
};

// Where Unix systems mount their pseudo file systems; a link to one of them
// is never followed by the walk, so the path itself is enough.
const char* const kPseudoMountPoints[] = {
    "/proc", "/sys", "/dev/pts", "/dev/mqueue", "/dev/hugepages", "/dev/fd", "/system/contract", "/system/object",
};

// `path` without the trailing separators the walk may give it.
bool isMountPoint(const SString& path, const char* mountPoint) {
    unsigned length = path.length();
    while (length > 1 && path[length - 1] == '/')
        --length;
    return length == std::strlen(mountPoint) && std::memcmp(path.c_str(), mountPoint, length) == 0;
}
} // namespace

bool PseudoFileSystem::isPseudoType(long type) {
    const unsigned long magic = static_cast<unsigned long>(type) & 0xffffffffUL;
    for (unsigned long pseudo : kPseudoFileSystems)
        if (magic == pseudo)
            return true;
    return false;
}

bool PseudoFileSystem::looksPseudo(int directoryFd, const SString& path) {
    for (const char* mountPoint : kPseudoMountPoints)
        if (isMountPoint(path, mountPoint))
            return true;
    struct stat st;
    struct statvfs vfs;
    if (fstat(directoryFd, &st) != 0 || fstatvfs(directoryFd, &vfs) != 0)
        return false;
    // tmpfs, overlay and network file systems have no device either, but
    // they have room for files; the kernel's own report none.
    return major(st.st_dev) == 0 && vfs.f_blocks == 0 && vfs.f_files == 0;
}

bool PseudoFileSystem::holds(int directoryFd, const SString& path) {
#ifndef LAUNCHER_PORTABLE
    struct statfs fs;
    if (fstatfs(directoryFd, &fs) == 0)
        return isPseudoType(static_cast<long>(fs.f_type));
#endif
    return looksPseudo(directoryFd, path);
}
