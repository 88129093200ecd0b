#pragma once
// How a descriptor's expected property value (the part after "=" in a
// JVM_PROPERTIES line) judges what a JVM reports.

#include "base/sstring.h"

class ExpectedValue {
public:
    // True when `value` (one line of the verify class's output) satisfies
    // `expected`:
    //  - a version range such as [17,) or [1.8,11) (see VersionRange) accepts
    //    the versions inside it, compared as numbers;
    //  - a text ending in "..." accepts any value that begins with the text
    //    before the dots ("..." alone accepts anything, even an empty value);
    //  - any other text accepts exactly itself, byte for byte.
    static bool matches(const SString& value, const SString& expected);
};
