#include "launchscript/companion_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/file_ptr.h"
#include "base/text_helpers.h"
#include "log/log.h"

namespace {

bool trustedOwner(uid_t owner, uid_t launcherOwner) { return owner == 0 || owner == launcherOwner; }

bool writableByOthers(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

SString ownerText(uid_t owner) {
    return "is owned by user id " + convertToString(static_cast<long>(owner)) +
           ", neither root nor the owner of the launcher file";
}

// Why the file `file` in the directory `dir` (named `dirName`) is not to be
// trusted; empty when it is.
SString distrust(const struct stat& file, const struct stat& dir, const SString& dirName, uid_t launcherOwner) {
    if (!S_ISREG(file.st_mode))
        return "it is not a regular file";
    if (!trustedOwner(file.st_uid, launcherOwner))
        return "it " + ownerText(file.st_uid);
    if (writableByOthers(file))
        return "it is writable by group or others";
    if (!trustedOwner(dir.st_uid, launcherOwner))
        return "its directory " + dirName + " " + ownerText(dir.st_uid);
    if (writableByOthers(dir) && (dir.st_mode & S_ISVTX) == 0)
        return "its directory " + dirName + " is writable by group or others and not sticky";
    return SString();
}

} // namespace

UniqueFd CompanionFile::openTrusted(const SString& path, uid_t launcherOwner, SString& reason) {
    reason.erase();
    unsigned slash = path.rfind('/');
    SString dirName = slash == SString::npos ? SString(".") : slash == 0 ? SString("/") : path.substr(0, slash);
    SString name = slash == SString::npos ? path : path.substr(slash + 1);

    // The directory is held open, so that the file and the directory checked
    // are the ones the lines come from, whatever happens to the path meanwhile.
    int dirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#ifdef O_PATH
    dirFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#endif
    UniqueFd dir(::open(dirName.c_str(), dirFlags));
    if (!dir) {
        if (errno != ENOENT && errno != ENOTDIR)
            reason = "its directory " + dirName + " cannot be opened: " + std::strerror(errno);
        return UniqueFd();
    }
    struct stat entry;
    if (::fstatat(dir.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            reason = SString("it cannot be examined: ") + std::strerror(errno);
        return UniqueFd();
    }
    // Opening a device or a FIFO can block or have effects of its own: only
    // what looks like a regular file is opened, and the decision is made
    // again on what the open gave.
    if (S_ISLNK(entry.st_mode)) {
        reason = "it is a symbolic link";
        return UniqueFd();
    }
    if (!S_ISREG(entry.st_mode)) {
        reason = "it is not a regular file";
        return UniqueFd();
    }
    UniqueFd file(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) {
        if (errno == ENOENT)
            return UniqueFd();
        reason = errno == ELOOP ? SString("it is a symbolic link")
                                : SString("it cannot be opened: ") + std::strerror(errno);
        return UniqueFd();
    }
    struct stat fileStat, dirStat;
    if (::fstat(file.get(), &fileStat) != 0 || ::fstat(dir.get(), &dirStat) != 0) {
        reason = SString("it cannot be examined: ") + std::strerror(errno);
        return UniqueFd();
    }
    reason = distrust(fileStat, dirStat, dirName, launcherOwner);
    if (!reason.empty())
        return UniqueFd();
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

std::vector<SString> CompanionFile::readLines(const SString& path, uid_t launcherOwner) {
    std::vector<SString> lines;
    SString reason;
    UniqueFd fd = openTrusted(path, launcherOwner, reason);
    if (!fd) {
        if (!reason.empty())
            Log::write("Companion file " + escapeControlChars(path) + " is not used: " + escapeControlChars(reason),
                       LOG_WARNING);
        return lines;
    }
    FilePtr file(::fdopen(fd.get(), "r"));
    if (!file)
        return lines;
    fd.release();
    // A read error ends the file as well as its end does; otherwise the loop
    // would never see end of file.
    while (!std::feof(file.get()) && !std::ferror(file.get())) {
        SString line;
        readLineFromStream(file.get(), line);
        lines.push_back(line);
    }
    return lines;
}
