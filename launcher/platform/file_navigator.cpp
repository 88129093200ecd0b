/*
 * Walks a tree using m_pendingDirectories as a stack. Each directory popped is appended to
 * m_visitedDirectories and offered to skipDirectory. It is then opened without following links,
 * except for the root, and offered to skipFileSystem. Finally it is listed with DirectoryReader.
 * Subdirectories are pushed for later, while every other entry goes straight to processFile, which
 * also feeds PlatformImpl's progress counters.
 */
#include "platform/file_navigator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/unique_fd.h"
#include "platform/directory_reader.h"
#include "platform/platform_impl.h"

namespace {
// For example, 2500 files give marks at the 1000th and 2000th file.
const unsigned long kFilesPerProgressMark = 1000;
} // namespace

bool FileNavigator::skipDirectory(const SString&) { return false; }

bool FileNavigator::skipFileSystem(int, const SString&) { return false; }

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

    while (!m_pendingDirectories.empty() && !stopped) {
        m_visitedDirectories.push_back(m_pendingDirectories.back());
        m_pendingDirectories.erase(m_pendingDirectories.size() - 1);
        const SString& directory = m_visitedDirectories.back();
        // Only the first directory popped, the root, may be reached through a link.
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
        if (skipFileSystem(fd, directory))
            continue;

        path = directory;
        // "/tmp/t" becomes "/tmp/t/", while "/tmp/t/" is kept as it is. Everything after base is
        // replaced by each entry's name in turn.
        if (path.empty() || path[path.length() - 1] != '/')
            path += '/';
        const unsigned base = path.length();

        DirectoryReader reader(fd);
        while (!stopped) {
            const char* name = reader.next();
            if (!name)
                break;
            path.resize(base);
            path.append(name);
            if (reader.isDirectory()) {
                m_pendingDirectories.push_back(path);
            } else {
                stopped = processFile(path);
                // fileCount is local, so each walk counts from zero, and directories never count
                // toward a mark.
                if (++fileCount % kFilesPerProgressMark == 0)
                    PlatformImpl::advanceUIProgress(1);
                PlatformImpl::advanceUIWork(1);
            }
        }
    }
    return stopped;
}
