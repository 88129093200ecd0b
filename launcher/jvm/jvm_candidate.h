#pragma once
// A JVM home to try and where it came from.

#include "base/generic_deque.h"
#include "base/sstring.h"

struct JVMCandidate {
    SString home;
    // See JVMAttempt::source.
    SString source;
};

using JVMCandidatePtrDeque = GenericDeque<JVMCandidate>;
