/*
 * Plugs a name match into FileNavigator's walk through three overrides: processFile reports to the
 * listener each file whose path ends with a listed name as whole components, skipDirectory prunes
 * the system temporary directory and "/var/tmp/", and skipFileSystem prunes pseudo file systems.
 * The temporary directory is read once at construction and kept with a separator appended, so
 * later comparisons never build strings.
 */
#include "platform/find_files.h"

#include <cstring>

#include "base/text_helpers.h"
#include "platform/file_find_listener.h"
#include "platform/platform_impl.h"
#include "platform/pseudo_file_system.h"

namespace {
const char kVarTmp[] = "/var/tmp/";

// path + "/" (unless it ends with one) == dirWithSeparator, without building it.
bool sameDirectory(const SString& path, const SString& dirWithSeparator) {
    unsigned n = path.length();
    // A path ending in "/" must equal the stored form exactly.
    if (n > 0 && path[n - 1] == '/')
        return path == dirWithSeparator;
    // "/var/tmp" against "/var/tmp/": n is 8, the length is 9, index 8 is "/" and the first 8
    // bytes match.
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
        // Requiring a longer path guarantees a character before `tail`, so tail[-1] stays inside
        // the string.
        if (pathLength <= nameLength)
            continue;
        const char* tail = path.c_str() + (pathLength - nameLength);
        if (tail[-1] != '/' || std::memcmp(tail, name.c_str(), nameLength) != 0)
            continue;
        // Every name that matches is reported, one call each; the first true from the listener
        // ends the loop.
        if (m_listener.foundFile(path))
            return true;
    }
    return false;
}

bool FindFiles::skipDirectory(const SString& path) {
    // Built once, on the first call.
    static const SString varTmp(kVarTmp);
    return sameDirectory(path, m_skipTempDir) || sameDirectory(path, varTmp);
}

bool FindFiles::skipFileSystem(int directoryFd, const SString& path) {
    return PseudoFileSystem::holds(directoryFd, path);
}
