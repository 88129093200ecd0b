#pragma once
// A property name and the value a JVM is expected to report for it.

#include "tagfile/generic_deque.h"
#include "tagfile/sstring.h"

struct StringPair {
    SString first;
    SString second;
};

using StringPairPtrDeque = GenericDeque<StringPair>;
