#include "platform/file_navigator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <vector>

#include "base/unique_fd.h"
#include "platform/platform_impl.h"

namespace {
const unsigned long kFilesPerProgressMark = 1000;
// Directory entries are read straight from the kernel in blocks of this size:
// one call for most directories, and no per-directory bookkeeping calls.
const std::size_t kEntryBufferSize = 64 * 1024;

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's own type when the file system reports it; lstat (relative to
// the open directory) only when it does not. Same answer as isDirectory.
bool entryIsDirectory(int dirFd, const struct dirent64* entry) {
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

bool FileNavigator::skipDirectory(const SString&) { return false; }

bool FileNavigator::skipFileSystem(long) { return false; }

bool FileNavigator::isDirectory(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileNavigator::process(const SString& root) {
    m_visitedDirectories.clear();
    m_pendingDirectories.clear();
    m_pendingDirectories.push_back(root);
    bool stopped = false;
    bool isRoot = true;
    unsigned long fileCount = 0;
    SString path;
    std::vector<char> buffer(kEntryBufferSize);

    while (!m_pendingDirectories.empty() && !stopped) {
        m_visitedDirectories.push_back(m_pendingDirectories.back());
        m_pendingDirectories.erase(m_pendingDirectories.size() - 1);
        const SString& directory = m_visitedDirectories.back();
        bool followLink = isRoot;
        isRoot = false;
        if (skipDirectory(directory))
            continue;

        // Below the root, a directory replaced by a link since it was listed
        // must not be followed either.
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        int fd = open(directory.c_str(), flags);
        if (fd < 0)
            continue;
        UniqueFd dir(fd);
        struct statfs fs;
        if (fstatfs(fd, &fs) == 0 && skipFileSystem(static_cast<long>(fs.f_type)))
            continue;

        path = directory;
        if (path.empty() || path[path.length() - 1] != '/')
            path += '/';
        const unsigned base = path.length();

        while (!stopped) {
            long count = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
            if (count <= 0)
                break;
            for (long offset = 0; offset < count && !stopped;) {
                const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
                offset += entry->d_reclen;
                if (isDotOrDotDot(entry->d_name))
                    continue;
                path.resize(base);
                path.append(entry->d_name);
                if (entryIsDirectory(fd, entry)) {
                    m_pendingDirectories.push_back(path);
                } else {
                    stopped = processFile(path);
                    if (++fileCount % kFilesPerProgressMark == 0)
                        PlatformImpl::advanceUIProgress(1);
                }
            }
        }
    }
    return stopped;
}
