#pragma once
// Checks that decide whether a program found by scanning the disk may be run.
// A scan finds files that anyone may have put there; running one as root, or
// handing its path to the shell unquoted, must not let another user choose
// what runs.

#include <sys/types.h>

#include "base/sstring.h"

// True when the absolute `path`, resolved the way the kernel resolves it
// (every symbolic link followed, ".." taken physically), names a regular file
// owned by `owner` and not writable by group or others, and every directory
// and link passed on the way is owned by `owner`, each directory not writable
// by group or others unless it has the sticky bit (then only `owner`'s own
// entries below it are accepted, and those are the only ones accepted
// anywhere). Then `resolved` is the physical path of that file: no link, "."
// or ".." and no doubled "/" left in it. Since no other user can change any
// entry on it, that path names the checked file for as long as `owner` lets
// it. Otherwise false, with `reason` saying which entry failed and why, e.g.
// "/opt/x is writable by group or others" or "/opt/x is not owned by root
// but by alice (uid 1000)"; a missing entry fails as well.
bool resolveTrustedExecutable(const SString& path, uid_t owner, SString& resolved, SString& reason);

// The same check for `exe` (a relative path such as "bin/java") below `home`,
// handing back the physical home: `resolvedHome` followed by "/" and `exe` is
// exactly the resolved executable, so running that path runs the file
// checked. False when the check fails or when the resolved executable does
// not end in "/" followed by `exe` (a link that leaves the layout), with
// `reason` saying why.
bool resolveTrustedHome(const SString& home, const SString& exe, uid_t owner, SString& resolvedHome,
                        SString& reason);

// True when every byte of `path` passes through the launcher's macro expansion
// and an unquoted shell word unchanged: letters, digits, bytes above 127 and
// "/._-+,:=~". Blanks, quotes, "$", ";", "#", "%", "@" and the like fail.
bool isPlainCommandWord(const SString& path);
