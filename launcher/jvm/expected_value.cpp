/*
 * Judges one reported value against an expected one, trying the trailing-dots prefix first, so a
 * range ending in dots stays a prefix.
 */
#include "jvm/expected_value.h"

#include "jvm/version_range.h"

bool ExpectedValue::matches(const SString& value, const SString& expected) {
    const unsigned n = expected.length();
    if (n >= 3 && expected.compare(n - 3, 3, "...") == 0) {
        const unsigned prefix = n - 3;
        return value.length() >= prefix && value.compare(0, prefix, expected, 0, prefix) == 0;
    }
    VersionRange range;
    if (VersionRange::parse(expected, range))
        return range.contains(value);
    return value == expected;
}
