#include "platform/find_files.h"

#include <cstring>

#include "base/text_helpers.h"
#include "platform/file_find_listener.h"
#include "platform/platform_impl.h"

namespace {
const char kVarTmp[] = "/var/tmp/";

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

// path + "/" (unless it ends with one) == dirWithSeparator, without building it.
bool sameDirectory(const SString& path, const SString& dirWithSeparator) {
    unsigned n = path.length();
    if (n > 0 && path[n - 1] == '/')
        return path == dirWithSeparator;
    return dirWithSeparator.length() == n + 1 && dirWithSeparator[n] == '/' &&
           std::memcmp(dirWithSeparator.c_str(), path.c_str(), n) == 0;
}
} // namespace

FindFiles::FindFiles(const StringDeque& fileNames, FileFindListener& listener)
    : m_fileNames(fileNames), m_listener(listener), m_skipTempDir(PlatformImpl::getSystemTempDirectory()) {
    appendPathSeparator(m_skipTempDir);
}

bool FindFiles::processFile(const SString& path) {
    const unsigned pathLength = path.length();
    for (const SString& name : m_fileNames) {
        const unsigned nameLength = name.length();
        if (pathLength <= nameLength)
            continue;
        const char* tail = path.c_str() + (pathLength - nameLength);
        if (tail[-1] != '/' || std::memcmp(tail, name.c_str(), nameLength) != 0)
            continue;
        if (m_listener.foundFile(path))
            return true;
    }
    return false;
}

bool FindFiles::skipDirectory(const SString& path) {
    static const SString varTmp(kVarTmp);
    return sameDirectory(path, m_skipTempDir) || sameDirectory(path, varTmp);
}

bool FindFiles::isPseudoFileSystem(long type) {
    const unsigned long magic = static_cast<unsigned long>(type) & 0xffffffffUL;
    for (unsigned long pseudo : kPseudoFileSystems)
        if (magic == pseudo)
            return true;
    return false;
}

bool FindFiles::skipFileSystem(long type) { return isPseudoFileSystem(type); }
