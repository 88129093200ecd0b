#pragma once
// A JVM that a survey of the machine saw: where, what it reported, and which
// descriptors accept it.

#include <vector>

#include "base/generic_deque.h"
#include "base/sstring.h"

struct JVMSighting {
    SString home;
    // See JVMAttempt::source.
    SString source;
    // java.version and java.vendor as the JVM reported them.
    SString version;
    SString vendor;
    // The positions (in the set's order) of the descriptors that accept it.
    std::vector<long> acceptedBy;
};

using JVMSightingPtrDeque = GenericDeque<JVMSighting>;
