#pragma once
// One candidate JVM home tried against one descriptor, where the home came
// from and why it was refused, so that a search that finds nothing can say
// what it tried.

#include "base/generic_deque.h"
#include "base/sstring.h"

struct JVMAttempt {
    enum Outcome {
        ACCEPTED,
        // `detail` is the executable's path.
        EXECUTABLE_MISSING,
        // Running it as root could hand control to another user; `detail` says which entry and why.
        NOT_TRUSTED,
        // The path cannot pass into a command unchanged; `detail` says why.
        UNSAFE_PATH,
        // The verify class did not run: no magic line; `exitStatus` is the command's.
        DID_NOT_RUN,
        // `property` was reported as `found`, the descriptor wants `wanted`.
        PROPERTY_MISMATCH,
    };

    SString home;
    // Where the home came from: "-qf:javahome", "PATH_HINT", "PLATFORM_HINT",
    // "JAVA_HOME", "JDK_HOME", "PATH", an install folder such as
    // "/usr/lib/jvm" or "~/.sdkman/candidates/java", or "SEARCH_ALL" for the
    // disk scan.
    SString source;
    // The descriptor's DESC.
    SString description;
    Outcome outcome = ACCEPTED;
    SString detail;
    int exitStatus = 0;
    SString property;
    SString found;
    SString wanted;
};

using JVMAttemptPtrDeque = GenericDeque<JVMAttempt>;
