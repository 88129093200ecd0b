/*
 * Parses bracketed version range sets into intervals and tests versions against them. Versions are
 * split into digit-string components, which are compared first by length and then by text, so a
 * number may have any count of digits. parse validates every interval before storing any, and
 * contains tries each interval in turn.
 */
#include "jvm/version_range.h"

#include "base/text_helpers.h"

namespace {

const char kDigits[] = "0123456789";

// The version's numbers as digit strings without leading zeros (an all-zero
// number is "0"), so that comparing them needs no arithmetic and no number
// is too long.
std::vector<SString> components(const SString& text) {
    SString version = text;
    trim(version, whitespaceChars);
    std::vector<SString> numbers;
    unsigned pos = 0;
    while (pos < version.length()) {
        unsigned end = version.find_first_not_of(kDigits, pos);
        if (end == SString::npos)
            end = version.length();
        // No digits at pos: for the first component (as in "v17" or an empty text) this leaves the
        // list empty, which marks no version.
        if (end == pos)
            break;
        SString number = version.substr(pos, end - pos);
        // Strips leading zeros, so "017" becomes "17" and "000" becomes "0", which keeps the
        // length comparison in compareNumbers valid.
        unsigned first = number.find_first_not_of('0');
        numbers.push_back(first == SString::npos ? SString("0") : number.substr(first));
        unsigned dot = version.find('.', end);
        if (dot == SString::npos)
            break;
        // Text after the digits of a component (17.0.2+8, 0_392) is a
        // qualifier: only a dot goes on to the next number.
        if (dot != end)
            break;
        pos = dot + 1;
    }
    return numbers;
}

// Equal-length digit strings without leading zeros order like their values, so
// "99999999999999999999998" is below "99999999999999999999999" by text, and a longer string is the
// larger number.
int compareNumbers(const SString& a, const SString& b) {
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool VersionRange::isVersion(const SString& text) { return !components(text).empty(); }

int VersionRange::compareVersions(const SString& a, const SString& b, bool& valid) {
    const std::vector<SString> left = components(a);
    const std::vector<SString> right = components(b);
    valid = !left.empty() && !right.empty();
    if (!valid)
        return 0;
    const SString zero("0");
    // The shorter list is padded with "0", so 17 against 17.0.1 compares 0 with 1 at index 2 and
    // yields a negative result.
    for (std::size_t i = 0; i < left.size() || i < right.size(); ++i) {
        int c = compareNumbers(i < left.size() ? left[i] : zero, i < right.size() ? right[i] : zero);
        if (c != 0)
            return c;
    }
    return 0;
}

bool VersionRange::parse(const SString& text, VersionRange& range) {
    SString rest = text;
    trim(rest, whitespaceChars);
    std::vector<Interval> intervals;
    while (!rest.empty()) {
        if (rest[0] != '[' && rest[0] != '(')
            return false;
        // The first closing bracket ends the interval, so an extra comma shows up later in
        // parseInterval: [17,21,25] gives the upper part "21,25".
        unsigned close = rest.find_first_of("])");
        if (close == SString::npos)
            return false;
        Interval interval;
        if (!parseInterval(rest.substr(0, close + 1), interval))
            return false;
        intervals.push_back(interval);
        rest.erase(0, close + 1);
        trim(rest, whitespaceChars);
        if (rest.empty())
            break;
        // Ranges of a set are joined by commas; a comma must lead to another range.
        if (rest[0] != ',')
            return false;
        rest.erase(0, 1);
        trim(rest, whitespaceChars);
        if (rest.empty())
            return false;
    }
    if (intervals.empty())
        return false;
    // Assigned only after every interval has parsed, so any failure above leaves range as it was.
    range.m_intervals = intervals;
    return true;
}

bool VersionRange::parseInterval(const SString& text, Interval& interval) {
    // parse passes text that starts with [ or ( and ends with ] or ), so the text has at least two
    // characters and both indexes exist.
    const bool lowerInclusive = text[0] == '[';
    const bool upperInclusive = text[text.length() - 1] == ']';
    SString inner = text.substr(1, text.length() - 2);
    unsigned comma = inner.find(',');
    if (comma == SString::npos) {
        // [v] is v alone; (v) would be empty and is no range.
        trim(inner, whitespaceChars);
        if (!lowerInclusive || !upperInclusive || !isVersion(inner))
            return false;
        interval.lower = {inner, true};
        interval.upper = {inner, true};
        return true;
    }
    SString lower = inner.substr(0, comma);
    SString upper = inner.substr(comma + 1);
    trim(lower, whitespaceChars);
    trim(upper, whitespaceChars);
    if (upper.find(',') != SString::npos)
        return false;
    // An empty end stays unbounded, while a non-empty end must be a version, so [abc,) fails here.
    if ((!lower.empty() && !isVersion(lower)) || (!upper.empty() && !isVersion(upper)))
        return false;
    if (lower.empty() && upper.empty())
        return false;
    interval.lower = {lower, lowerInclusive};
    interval.upper = {upper, upperInclusive};
    return true;
}

bool VersionRange::inside(const Interval& interval, const SString& version) {
    bool valid = false;
    // When a bound exists, compareVersions also checks the version itself; valid false means it is
    // none.
    if (!interval.lower.version.empty()) {
        int c = compareVersions(version, interval.lower.version, valid);
        if (!valid || c < 0 || (c == 0 && !interval.lower.inclusive))
            return false;
    }
    if (!interval.upper.version.empty()) {
        int c = compareVersions(version, interval.upper.version, valid);
        if (!valid || c > 0 || (c == 0 && !interval.upper.inclusive))
            return false;
    }
    // Rejects a non-version when no bound has checked it.
    return isVersion(version);
}

bool VersionRange::contains(const SString& version) const {
    // Intervals are tried in order and the first one that accepts decides, so (,1.8],[17,) accepts
    // 21 through its second interval.
    for (const Interval& interval : m_intervals) {
        if (inside(interval, version))
            return true;
    }
    return false;
}
