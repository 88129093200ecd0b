#pragma once
// What -qf:help prints: how to call the launcher file, the launcher's own
// options and its exit statuses, in the user's language.

#include "base/sstring.h"

class LauncherHelp {
public:
    // The help for the launcher file at `launcherFileName` (its usage line
    // names the file without its directory), as lines without a final line
    // break.
    static SString text(const SString& launcherFileName);
};
