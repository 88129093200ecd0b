/*
 * SString wraps a std::string in s_ and exposes positions and counts as unsigned. Every position
 * given to it is checked by checkPos, which throws RangeException; every operation that can
 * lengthen a string first asks checkGrowth, which throws LengthException when the result would
 * pass max_size. Counts are trimmed by clampCount to what remains after a position, so npos means
 * "to the end". Search results pass through fromSize, and backward searches also convert their
 * start through toSize.
 */
#include "base/sstring.h"

#include <cstring>

namespace {
// Handed out by the writable operator[] past the end: writes land here, not in the string.
char g_scratch = '\0';

// Requires pos <= length, which callers ensure by calling checkPos first; otherwise the unsigned
// subtraction wraps. Example: length 5, pos 3, n npos gives rest 2 and returns 2.
unsigned clampCount(unsigned length, unsigned pos, unsigned n) {
    unsigned rest = length - pos;
    return n < rest ? n : rest;
}
} // namespace

// A position equal to the length is accepted, since it marks the end: appending there or taking a
// substring from there is valid and yields nothing.
void SString::checkPos(unsigned pos) const {
    if (pos > length())
        throw RangeException();
}

// Written as current > max_size() - added so the check itself cannot overflow, which current +
// added could.
void SString::checkGrowth(unsigned current, unsigned added) const {
    if (added > max_size() || current > max_size() - added)
        throw LengthException();
}

// The count is clamped, so SString(s, 2, npos) on "hello" gives "llo"; pos equal to the length
// gives an empty string.
SString::SString(const SString& s, unsigned pos, unsigned n) {
    s.checkPos(pos);
    s_.assign(s.s_, pos, clampCount(s.length(), pos, n));
}

SString::SString(const char* s, unsigned n) : s_(s, n) {}

// A null pointer gives an empty string rather than undefined behaviour.
SString::SString(const char* s) : s_(s ? s : "") {}

SString::SString(unsigned n, char c) {
    checkGrowth(0, n);
    s_.assign(n, c);
}

SString::SString(std::string s) : s_(std::move(s)) {}

SString& SString::append(const SString& s) { return append(s, 0, npos); }

// The position is checked and the count clamped before the growth check, so only the bytes
// actually appended are counted.
SString& SString::append(const SString& s, unsigned pos, unsigned n) {
    s.checkPos(pos);
    n = clampCount(s.length(), pos, n);
    checkGrowth(length(), n);
    s_.append(s.s_, pos, n);
    return *this;
}

SString& SString::append(const char* s, unsigned n) {
    checkGrowth(length(), n);
    s_.append(s, n);
    return *this;
}

// s must point to a NUL-terminated string; strlen has no null guard here.
SString& SString::append(const char* s) { return append(s, static_cast<unsigned>(std::strlen(s))); }

SString& SString::append(unsigned n, char c) {
    checkGrowth(length(), n);
    s_.append(n, c);
    return *this;
}

// Assigning a string to itself is a no-op.
SString& SString::assign(const SString& s) {
    if (this != &s)
        s_ = s.s_;
    return *this;
}

SString& SString::assign(const SString& s, unsigned pos, unsigned n) {
    s.checkPos(pos);
    n = clampCount(s.length(), pos, n);
    s_ = s.s_.substr(pos, n);
    return *this;
}

SString& SString::assign(const char* s, unsigned n) {
    s_.assign(s, n);
    return *this;
}

SString& SString::assign(const char* s) { return assign(s, static_cast<unsigned>(std::strlen(s))); }

SString& SString::assign(unsigned n, char c) {
    checkGrowth(0, n);
    s_.assign(n, c);
    return *this;
}

SString& SString::insert(unsigned p0, const SString& s) { return insert(p0, s, 0, npos); }

// p0 is checked against this string and pos against s, both before anything changes.
SString& SString::insert(unsigned p0, const SString& s, unsigned pos, unsigned n) {
    checkPos(p0);
    s.checkPos(pos);
    n = clampCount(s.length(), pos, n);
    checkGrowth(length(), n);
    s_.insert(p0, s.s_, pos, n);
    return *this;
}

SString& SString::insert(unsigned p0, const char* s, unsigned n) {
    checkPos(p0);
    checkGrowth(length(), n);
    s_.insert(p0, s, n);
    return *this;
}

SString& SString::insert(unsigned p0, const char* s) {
    return insert(p0, s, static_cast<unsigned>(std::strlen(s)));
}

SString& SString::insert(unsigned p0, unsigned n, char c) {
    checkPos(p0);
    checkGrowth(length(), n);
    s_.insert(p0, n, c);
    return *this;
}

// The count is clamped, so erase(2, npos) on "hello" leaves "he".
SString& SString::erase(unsigned p0, unsigned n) {
    checkPos(p0);
    s_.erase(p0, clampCount(length(), p0, n));
    return *this;
}

SString& SString::replace(unsigned p0, unsigned n0, const SString& s) {
    return replace(p0, n0, s, 0, npos);
}

// Growth is checked only for the net increase: replacing 2 characters with 5 asks checkGrowth for
// 3.
SString& SString::replace(unsigned p0, unsigned n0, const SString& s, unsigned pos, unsigned n) {
    checkPos(p0);
    s.checkPos(pos);
    n0 = clampCount(length(), p0, n0);
    n = clampCount(s.length(), pos, n);
    if (n > n0)
        checkGrowth(length(), n - n0);
    s_.replace(p0, n0, s.s_, pos, n);
    return *this;
}

SString& SString::replace(unsigned p0, unsigned n0, const char* s, unsigned n) {
    checkPos(p0);
    n0 = clampCount(length(), p0, n0);
    if (n > n0)
        checkGrowth(length(), n - n0);
    s_.replace(p0, n0, s, n);
    return *this;
}

SString& SString::replace(unsigned p0, unsigned n0, const char* s) {
    return replace(p0, n0, s, static_cast<unsigned>(std::strlen(s)));
}

SString& SString::replace(unsigned p0, unsigned n0, unsigned n, char c) {
    checkPos(p0);
    n0 = clampCount(length(), p0, n0);
    if (n > n0)
        checkGrowth(length(), n - n0);
    s_.replace(p0, n0, n, c);
    return *this;
}

// Both report a size past max_size as LengthException, like the other growing operations.
void SString::reserve(unsigned n) {
    if (n > max_size())
        throw LengthException();
    s_.reserve(n);
}

void SString::resize(unsigned n, char c) {
    if (n > max_size())
        throw LengthException();
    s_.resize(n, c);
}

// Copies at most the rest of the string after pos and returns how many bytes were copied; no NUL
// is written after them.
unsigned SString::copy(char* buf, unsigned n, unsigned pos) const {
    checkPos(pos);
    return static_cast<unsigned>(s_.copy(buf, clampCount(length(), pos, n), pos));
}

// Unlike checkPos, index length itself is rejected here, since no character lives there.
char SString::at(unsigned i) const {
    if (i >= length())
        throw RangeException();
    return s_[i];
}

char& SString::at(unsigned i) {
    if (i >= length())
        throw RangeException();
    return s_[i];
}

// Past the end, the result is the single g_scratch byte, reset to '\0' on each such call and
// shared by every string; writes there are lost and never change the string.
char& SString::operator[](unsigned i) {
    if (i < length())
        return s_[i];
    g_scratch = '\0';
    return g_scratch;
}

unsigned SString::find(const char* s, unsigned pos, unsigned n) const {
    return fromSize(s_.find(s, pos, n));
}
unsigned SString::find(const char* s, unsigned pos) const { return fromSize(s_.find(s, pos)); }
unsigned SString::find(char c, unsigned pos) const { return fromSize(s_.find(c, pos)); }

// The start position of a backward search goes through toSize before reaching std::string.
unsigned SString::rfind(const char* s, unsigned pos, unsigned n) const {
    return fromSize(s_.rfind(s, toSize(pos), n));
}
unsigned SString::rfind(const char* s, unsigned pos) const { return fromSize(s_.rfind(s, toSize(pos))); }
unsigned SString::rfind(char c, unsigned pos) const { return fromSize(s_.rfind(c, toSize(pos))); }

unsigned SString::find_first_of(const char* s, unsigned pos, unsigned n) const {
    return fromSize(s_.find_first_of(s, pos, n));
}
unsigned SString::find_first_of(const char* s, unsigned pos) const {
    return fromSize(s_.find_first_of(s, pos));
}
unsigned SString::find_first_of(char c, unsigned pos) const { return fromSize(s_.find_first_of(c, pos)); }

unsigned SString::find_last_of(const char* s, unsigned pos, unsigned n) const {
    return fromSize(s_.find_last_of(s, toSize(pos), n));
}
unsigned SString::find_last_of(const char* s, unsigned pos) const {
    return fromSize(s_.find_last_of(s, toSize(pos)));
}
unsigned SString::find_last_of(char c, unsigned pos) const {
    return fromSize(s_.find_last_of(c, toSize(pos)));
}

unsigned SString::find_first_not_of(const char* s, unsigned pos, unsigned n) const {
    return fromSize(s_.find_first_not_of(s, pos, n));
}
unsigned SString::find_first_not_of(const char* s, unsigned pos) const {
    return fromSize(s_.find_first_not_of(s, pos));
}
unsigned SString::find_first_not_of(char c, unsigned pos) const {
    return fromSize(s_.find_first_not_of(c, pos));
}

unsigned SString::find_last_not_of(const char* s, unsigned pos, unsigned n) const {
    return fromSize(s_.find_last_not_of(s, toSize(pos), n));
}
unsigned SString::find_last_not_of(const char* s, unsigned pos) const {
    return fromSize(s_.find_last_not_of(s, toSize(pos)));
}
unsigned SString::find_last_not_of(char c, unsigned pos) const {
    return fromSize(s_.find_last_not_of(c, toSize(pos)));
}

int SString::compare(const SString& s) const { return compare(0, npos, s.data(), s.length()); }

int SString::compare(unsigned p0, unsigned n0, const SString& s) const {
    return compare(p0, n0, s.data(), s.length());
}

// s.checkPos(pos) makes s.data() + pos a valid start before the count is clamped.
int SString::compare(unsigned p0, unsigned n0, const SString& s, unsigned pos, unsigned n) const {
    s.checkPos(pos);
    return compare(p0, n0, s.data() + pos, clampCount(s.length(), pos, n));
}

int SString::compare(const char* s) const {
    return compare(0, npos, s, static_cast<unsigned>(std::strlen(s)));
}

int SString::compare(unsigned p0, unsigned n0, const char* s) const {
    return compare(p0, n0, s, static_cast<unsigned>(std::strlen(s)));
}

// Bytes are compared up to the shorter length, then the length decides. Example: "abc" against
// "abcd" compares 3 equal bytes, then 3 < 4 returns -1. With a zero length no bytes are compared.
int SString::compare(unsigned p0, unsigned n0, const char* s, unsigned n) const {
    checkPos(p0);
    n0 = clampCount(length(), p0, n0);
    unsigned shorter = n0 < n ? n0 : n;
    int r = shorter ? std::memcmp(s_.data() + p0, s, shorter) : 0;
    if (r != 0)
        return r;
    return n0 < n ? -1 : (n0 > n ? 1 : 0);
}

// Each operator copies the left side and appends to it, so the growth check applies and a too long
// result throws LengthException.
SString operator+(const SString& a, const SString& b) { return SString(a).append(b); }
SString operator+(const SString& a, const char* b) { return SString(a).append(b); }
SString operator+(const char* a, const SString& b) { return SString(a).append(b); }
SString operator+(const SString& a, char b) { return SString(a).append(1, b); }
