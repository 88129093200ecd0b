#pragma once
// Version ranges in the notation build tools use for dependencies, for
// expected JVM properties such as java.specification.version=[17,): "[a,b]"
// includes both ends, "(a,b)" excludes them, an empty end is unbounded,
// "[a]" is exactly a, and several ranges joined by commas accept a version
// that any of them accepts: "(,1.8],[11,)".

#include <vector>

#include "base/sstring.h"

class VersionRange {
public:
    // An empty range set, which accepts nothing; parse fills it.
    VersionRange() = default;

    // True when `text` (blanks around it ignored) is a range set as above
    // whose every bound is a version (see compareVersions); `range` then holds
    // it. Any other text is no range and leaves `range` unchanged.
    static bool parse(const SString& text, VersionRange& range);

    // True when `version` is a version inside one of the ranges. A text that
    // is no version (no leading number) is inside none.
    bool contains(const SString& version) const;

    // Compares two versions component by component as numbers: the text is
    // split at dots, each component counts by the digits it starts with, and
    // the first component that does not start with a digit ends the version
    // (so 1.8.0_392 is 1.8.0, 17.0.2+8 is 17.0.2 and 25-ea is 25). Missing
    // components count as 0: 17 equals 17.0.0. Thus 1.8 < 9 < 11.0.2 < 17 < 25.
    // Returns <0, 0 or >0; `valid` tells whether both texts are versions
    // (at least one number each); when not, the result is 0.
    static int compareVersions(const SString& a, const SString& b, bool& valid);

    // True when `text` starts with a digit after leading blanks, so that it
    // has at least one number component.
    static bool isVersion(const SString& text);

private:
    struct Bound {
        SString version; // empty: unbounded
        bool inclusive = false;
    };
    struct Interval {
        Bound lower;
        Bound upper;
    };
    static bool parseInterval(const SString& text, Interval& interval);
    static bool inside(const Interval& interval, const SString& version);

    std::vector<Interval> m_intervals;
};
