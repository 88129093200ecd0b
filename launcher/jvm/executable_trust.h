#pragma once
// Checks that decide whether a program found by scanning the disk may be run.
// A scan finds files that anyone may have put there; running one as root, or
// handing its path to the shell unquoted, must not let another user choose
// what runs.

#include <sys/types.h>

#include "tagfile/sstring.h"

// True when the absolute `path`, resolved the way the kernel resolves it
// (every symbolic link followed, ".." taken physically), names a regular file
// owned by `owner` and not writable by group or others, and every directory
// and link passed on the way is owned by `owner`, each directory not writable
// by group or others unless it has the sticky bit (then only `owner`'s own
// entries below it are accepted, and those are the only ones accepted
// anywhere). Otherwise false, with `reason` saying which entry failed and why,
// e.g. "/opt/x is writable by group or others".
bool isTrustedExecutable(const SString& path, uid_t owner, SString& reason);

// True when every byte of `path` passes through the launcher's macro expansion
// and an unquoted shell word unchanged: letters, digits, bytes above 127 and
// "/._-+,:=~". Blanks, quotes, "$", ";", "#", "%", "@" and the like fail.
bool isPlainCommandWord(const SString& path);
