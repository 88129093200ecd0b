/*
 * Decides whether a path found on disk may be run by walking it one name at a time from "/" with
 * lstat. Each symbolic link is followed here rather than by the kernel, so ownership and write
 * bits are checked on every directory, link and final file, not only on the target. Every failing
 * check goes through fail(), which fills the caller's reason and returns false. resolveTrustedHome
 * runs that walk on home plus executable name and then checks that the physical result still ends
 * in that name. isPlainCommandWord is a separate byte filter for text put into a command.
 */
#include "jvm/executable_trust.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include "base/text_helpers.h"

namespace {

// Symbolic links followed before giving up, as the kernel's own limit.
const int kMaxLinks = 40;

// Empty components are dropped, so leading, trailing and doubled slashes vanish: "/a//b/" gives
// "a", "b". A deque lets a link's target be pushed onto the front of the pending names.
std::deque<std::string> splitComponents(const std::string& path) {
    std::deque<std::string> parts;
    std::string::size_type pos = 0;
    // Running while pos <= size takes the last name even without a trailing slash; pos then
    // becomes size + 1 and the loop ends.
    while (pos <= path.size()) {
        std::string::size_type next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        if (next > pos)
            parts.emplace_back(path, pos, next - pos);
        pos = next + 1;
    }
    return parts;
}

// Keeps the text before the last "/", with "/" when that slash is the first or there is none:
// "/opt/x" gives "/opt", and "/opt" or "/" gives "/", so ".." at the root stays there.
std::string parentOf(const std::string& dir) {
    std::string::size_type slash = dir.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

// Names only the expected owner: "root" for uid 0, otherwise "user" and the number.
std::string ownerName(uid_t owner) {
    return owner == 0 ? std::string("root") : "user " + std::to_string(owner);
}

// Who does own an entry: the account name when the user database knows it,
// the number in any case, so that a reader can tell whom to ask.
std::string actualOwner(uid_t uid) {
    const struct passwd* user = getpwuid(uid);
    std::string number = "uid " + std::to_string(uid);
    return user && user->pw_name && user->pw_name[0] ? std::string(user->pw_name) + " (" + number + ")" : number;
}

bool fail(SString& reason, const std::string& text) {
    reason = SString(text);
    return false;
}

bool notOwned(SString& reason, const std::string& entry, uid_t owner, uid_t actual) {
    return fail(reason, entry + " is not owned by " + ownerName(owner) + " but by " + actualOwner(actual));
}

// Only the group and other write bits count; the owner's own write bit is allowed.
bool writableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

} // namespace

bool resolveTrustedExecutable(const SString& path, uid_t owner, SString& resolved, SString& reason) {
    const std::string& full = path.str();
    if (full.empty() || full[0] != '/')
        return fail(reason, full + " is not an absolute path");

    struct stat st;
    std::string dir = "/";
    // The root directory gets the same checks as the directories below it, since the loop never
    // looks at it; a sticky bit lifts the write rule.
    if (lstat(dir.c_str(), &st) != 0)
        return fail(reason, dir + ": " + std::strerror(errno));
    if (st.st_uid != owner)
        return notOwned(reason, dir, owner, st.st_uid);
    if (writableByOthers(st.st_mode) && !(st.st_mode & S_ISVTX))
        return fail(reason, dir + " is writable by group or others");

    std::deque<std::string> pending = splitComponents(full);
    int links = 0;
    // Set once a regular file is reached; any name after it fails as ENOTDIR, so "java/x" is
    // refused at "java".
    bool atFile = false;
    std::string entry;
    while (!pending.empty()) {
        std::string name = pending.front();
        pending.pop_front();
        if (atFile)
            return fail(reason, entry + ": " + std::strerror(ENOTDIR));
        if (name == ".")
            continue;
        // ".." goes to the parent of the physical directory reached so far, not of the text given,
        // which is how ".." after a link is taken physically.
        if (name == "..") {
            dir = parentOf(dir);
            continue;
        }
        // Avoids a doubled slash at the root so the joined path stays physical.
        entry = dir == "/" ? "/" + name : dir + "/" + name;
        if (lstat(entry.c_str(), &st) != 0)
            return fail(reason, entry + ": " + std::strerror(errno));
        // Every entry on the way must be the owner's own: that is what makes
        // a sticky directory above it safe, and what keeps a link or a
        // directory from being swapped between this check and the run.
        if (st.st_uid != owner)
            return notOwned(reason, entry, owner, st.st_uid);
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return fail(reason, entry + ": " + std::strerror(ELOOP));
            // The buffer is sized from the link's st_size, with 256 bytes when that is zero;
            // readlink adds no terminator, so the text is cut to the length it returns.
            std::string target(static_cast<std::string::size_type>(st.st_size > 0 ? st.st_size : 256), '\0');
            ssize_t n = readlink(entry.c_str(), &target[0], target.size());
            if (n < 0)
                return fail(reason, entry + ": " + std::strerror(errno));
            target.resize(static_cast<std::string::size_type>(n));
            std::deque<std::string> targetParts = splitComponents(target);
            // The target's names go in front of those still pending while dir stays the link's own
            // directory: "rel" pointing to "../real" followed by "bin/java" goes on as "..",
            // "real", "bin", "java".
            pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
            // An absolute target restarts at "/", which was checked before the loop.
            if (!target.empty() && target[0] == '/')
                dir = "/";
            continue;
        }
        // A directory becomes the base for the next name; the sticky exception applies to
        // directories only.
        if (S_ISDIR(st.st_mode)) {
            if (writableByOthers(st.st_mode) && !(st.st_mode & S_ISVTX))
                return fail(reason, entry + " is writable by group or others");
            dir = entry;
            continue;
        }
        if (!S_ISREG(st.st_mode))
            return fail(reason, entry + " is not a regular file");
        // The file itself has no sticky exception: any group or other write bit refuses it.
        if (writableByOthers(st.st_mode))
            return fail(reason, entry + " is writable by group or others");
        atFile = true;
    }
    // The names ran out on a directory, as for a path naming ".../jdk/bin".
    if (!atFile)
        return fail(reason, full + " is not a regular file");
    resolved = SString(entry);
    return true;
}

bool resolveTrustedHome(const SString& home, const SString& exe, uid_t owner, SString& resolvedHome,
                        SString& reason) {
    SString exePath = home;
    appendPathSeparator(exePath);
    exePath += exe;
    SString resolved;
    if (!resolveTrustedExecutable(exePath, owner, resolved, reason))
        return false;
    // The home handed on must lead to this very file through the descriptor's
    // own executable name, with no link left to take another way.
    const SString tail = "/" + exe;
    // A link inside the name, such as lib pointing to jre/bin, resolves to ".../jre/bin/java",
    // which does not end in "/lib/java" and is refused.
    if (stringEndsWith(resolved, tail.c_str()) == SString::npos)
        return fail(reason, exePath.str() + " leads to " + resolved.str() + ", which does not end in " + tail.str());
    // Cutting the tail gives the physical home: "/x/real/bin/java" less "/bin/java" is "/x/real";
    // an empty remainder, when the file is "/" plus exe itself, becomes "/".
    resolvedHome = resolved.substr(0, resolved.length() - tail.length());
    if (resolvedHome.empty())
        resolvedHome = "/";
    return true;
}

bool isPlainCommandWord(const SString& path) {
    for (unsigned i = 0; i < path.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // Bytes above 127 pass, so UTF-8 names are kept.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c > 127 ||
                     std::strchr("/._-+,:=~", c) != nullptr;
        // strchr also matches the terminating NUL, so without the c == 0 test a zero byte would
        // count as plain; an empty path passes.
        if (!plain || c == 0)
            return false;
    }
    return true;
}
