/*
 * Wraps a std::string in a value type that uses 32-bit unsigned positions, converting at the
 * boundary so that std::string's npos and this class's npos stand for each other. As the tests
 * show, members given a position past the string throw RangeException and results longer than
 * max_size() throw LengthException, while searches report a miss as npos. Copies are independent
 * values, and c_str() and data() both hand out the std::string's terminated buffer.
 */
#pragma once
// The launcher's byte string: 8-bit characters, no encoding, 32-bit positions.
// Value semantics over std::string; the edges (npos, exceptions, c_str never
// null) are what the rest of the launcher relies on.

#include <cstddef>
#include <string>

// Thrown for a result longer than SString::max_size().
class LengthException {};
// Thrown for a position beyond the string it addresses.
class RangeException {};

class SString {
public:
    // The largest 32-bit unsigned value. As a length argument it means "to the end", and as a
    // search result it means not found.
    static constexpr unsigned npos = 4294967295u;

    SString() = default;
    SString(const SString& s, unsigned pos, unsigned n = npos);
    // Takes exactly n bytes, embedded NULs included: ("a\0b", 3) gives length 3.
    SString(const char* s, unsigned n);
    // A null pointer yields an empty string, as the tests check.
    SString(const char* s);
    SString(unsigned n, char c);
    explicit SString(std::string s);

    SString& operator=(const char* s) { return assign(s); }
    SString& operator=(char c) { return assign(1, c); }
    SString& operator+=(const SString& s) { return append(s); }
    SString& operator+=(const char* s) { return append(s); }
    SString& operator+=(char c) { return append(1, c); }

    SString& append(const SString& s);
    SString& append(const SString& s, unsigned pos, unsigned n);
    SString& append(const char* s, unsigned n);
    SString& append(const char* s);
    SString& append(unsigned n, char c);

    SString& assign(const SString& s);
    SString& assign(const SString& s, unsigned pos, unsigned n);
    SString& assign(const char* s, unsigned n);
    SString& assign(const char* s);
    SString& assign(unsigned n, char c);

    SString& insert(unsigned p0, const SString& s);
    SString& insert(unsigned p0, const SString& s, unsigned pos, unsigned n);
    SString& insert(unsigned p0, const char* s, unsigned n);
    SString& insert(unsigned p0, const char* s);
    SString& insert(unsigned p0, unsigned n, char c);

    SString& erase(unsigned p0 = 0, unsigned n = npos);

    SString& replace(unsigned p0, unsigned n0, const SString& s);
    SString& replace(unsigned p0, unsigned n0, const SString& s, unsigned pos, unsigned n);
    SString& replace(unsigned p0, unsigned n0, const char* s, unsigned n);
    SString& replace(unsigned p0, unsigned n0, const char* s);
    SString& replace(unsigned p0, unsigned n0, unsigned n, char c);

    // Narrows the std::string size to 32 bits.
    unsigned length() const { return static_cast<unsigned>(s_.size()); }
    unsigned size() const { return length(); }
    unsigned capacity() const { return static_cast<unsigned>(s_.capacity()); }
    bool empty() const { return s_.empty(); }
    // Two below npos, that is 4294967293.
    static unsigned max_size() { return npos - 2; }
    void reserve(unsigned n = 0);
    void resize(unsigned n, char c = '\0');

    // Copies at most n characters from pos into buf (no terminator); returns the count.
    unsigned copy(char* buf, unsigned n, unsigned pos = 0) const;

    // Never null, because std::string::c_str() returns a terminated buffer even when the string is
    // empty; data() returns the same pointer.
    const char* c_str() const { return s_.c_str(); }
    const char* data() const { return s_.c_str(); }

    // Throws RangeException for i >= length().
    char at(unsigned i) const;
    char& at(unsigned i);
    // Read-only access does not check; callers keep i <= length() (i == length() gives the NUL).
    char operator[](unsigned i) const { return i <= length() ? s_.c_str()[i] : '\0'; }
    // Writable access never throws: past the end it hands out a scratch NUL byte.
    char& operator[](unsigned i);

    // Passes s.length() explicitly, so bytes after an embedded NUL in s still take part in the
    // search.
    unsigned find(const SString& s, unsigned pos = 0) const { return find(s.data(), pos, s.length()); }
    unsigned find(const char* s, unsigned pos, unsigned n) const;
    unsigned find(const char* s, unsigned pos = 0) const;
    unsigned find(char c, unsigned pos = 0) const;
    unsigned rfind(const SString& s, unsigned pos = npos) const { return rfind(s.data(), pos, s.length()); }
    unsigned rfind(const char* s, unsigned pos, unsigned n) const;
    unsigned rfind(const char* s, unsigned pos = npos) const;
    unsigned rfind(char c, unsigned pos = npos) const;
    unsigned find_first_of(const SString& s, unsigned pos = 0) const { return find_first_of(s.data(), pos, s.length()); }
    unsigned find_first_of(const char* s, unsigned pos, unsigned n) const;
    unsigned find_first_of(const char* s, unsigned pos = 0) const;
    unsigned find_first_of(char c, unsigned pos = 0) const;
    unsigned find_last_of(const SString& s, unsigned pos = npos) const { return find_last_of(s.data(), pos, s.length()); }
    unsigned find_last_of(const char* s, unsigned pos, unsigned n) const;
    unsigned find_last_of(const char* s, unsigned pos = npos) const;
    unsigned find_last_of(char c, unsigned pos = npos) const;
    unsigned find_first_not_of(const SString& s, unsigned pos = 0) const { return find_first_not_of(s.data(), pos, s.length()); }
    unsigned find_first_not_of(const char* s, unsigned pos, unsigned n) const;
    unsigned find_first_not_of(const char* s, unsigned pos = 0) const;
    unsigned find_first_not_of(char c, unsigned pos = 0) const;
    unsigned find_last_not_of(const SString& s, unsigned pos = npos) const { return find_last_not_of(s.data(), pos, s.length()); }
    unsigned find_last_not_of(const char* s, unsigned pos, unsigned n) const;
    unsigned find_last_not_of(const char* s, unsigned pos = npos) const;
    unsigned find_last_not_of(char c, unsigned pos = npos) const;

    // Goes through the (s, pos, n) constructor. On "abc", substr(3) is empty, substr(4) throws
    // RangeException and substr(1, 100) clips to "bc".
    SString substr(unsigned pos = 0, unsigned n = npos) const { return SString(*this, pos, n); }

    int compare(const SString& s) const;
    int compare(unsigned p0, unsigned n0, const SString& s) const;
    int compare(unsigned p0, unsigned n0, const SString& s, unsigned pos, unsigned n) const;
    int compare(const char* s) const;
    int compare(unsigned p0, unsigned n0, const char* s) const;
    int compare(unsigned p0, unsigned n0, const char* s, unsigned n) const;

    const std::string& str() const { return s_; }

private:
    void checkPos(unsigned pos) const;
    void checkGrowth(unsigned current, unsigned added) const;
    // Maps std::string's not-found value to the 32-bit npos; any other position is cast to
    // unsigned.
    static unsigned fromSize(std::size_t p) { return p == std::string::npos ? npos : static_cast<unsigned>(p); }
    // The reverse mapping, so a default npos length or search start reaches std::string as its own
    // npos rather than as 4294967295.
    static std::size_t toSize(unsigned p) { return p == npos ? std::string::npos : p; }

    // The only state. Copying an SString copies this member, which gives each copy its own bytes.
    std::string s_;
};

SString operator+(const SString& a, const SString& b);
SString operator+(const SString& a, const char* b);
SString operator+(const char* a, const SString& b);
SString operator+(const SString& a, char b);
// Compares whole std::string values, so embedded NUL bytes count.
inline bool operator==(const SString& a, const SString& b) { return a.str() == b.str(); }
inline bool operator==(const SString& a, const char* b) { return a.compare(b) == 0; }
inline bool operator==(const char* a, const SString& b) { return b.compare(a) == 0; }
inline bool operator!=(const SString& a, const SString& b) { return !(a == b); }
inline bool operator!=(const SString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const SString& b) { return !(a == b); }
// Orders through compare(), byte by byte with bytes as unsigned and a proper prefix first.
inline bool operator<(const SString& a, const SString& b) { return a.compare(b) < 0; }
