#pragma once
// A property name and the value a JVM is expected to report for it.

#include "base/generic_deque.h"
#include "base/sstring.h"

struct StringPair {
    SString first;
    SString second;
};

using StringPairPtrDeque = GenericDeque<StringPair>;
