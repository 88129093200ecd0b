#pragma once
// Free functions that fix how the whole launcher splits lines, trims,
// tokenizes, unquotes and converts numbers.

#include <cstdio>
#include <memory>

#include "base/sstring.h"

// " \t\n\r": the default set for trimming and word boundaries.
extern const char* whitespaceChars;
// "/": the separator of path components on this platform.
extern const char* const pathSeparator;

// Removes trailing, then leading characters of `set`.
void trim(SString& s, const char* set = whitespaceChars);
// Appends pathSeparator to a non-empty path that does not end with it.
void appendPathSeparator(SString& path);
// Position of `suffix` when the string ends with it, else SString::npos
// (an empty suffix gives the string's length).
unsigned stringEndsWith(const SString& s, const char* suffix);
// True for tab, line feed, carriage return and space only.
bool isWhitespace(char c);
// Appends one line (up to a line feed or end of file, carriage returns
// dropped) to `line`, then trims it.
void readLineFromStream(FILE* stream, SString& line);
// The same over a string; `pos` ends one past the line feed.
void readLineFromString(const SString& text, unsigned& pos, SString& line);
// Quoted form: `pos` is just after the opening quote; "" stands for one quote.
// Unquoted form: up to the next whitespace character. Throws LauncherException
// "Expected double quote to end argument near <pos>" for an unterminated string.
SString parseStringArgument(const SString& text, unsigned& pos, bool quoted);
// The next isspace-delimited word; noToken tells that none was left.
SString getTokenFromString(const SString& text, unsigned& pos, bool& noToken);
// Decimal text as "%ld" gives it.
SString convertToString(long value);
// "%ld" semantics: leading blanks and a sign accepted, trailing text ignored;
// `result` is unchanged on false.
bool convertToLong(const SString& text, long& result);
// As convertToLong with "%hd".
bool convertToShort(const SString& text, short& result);
// Bytes to wide characters, decoding \uXXXX escapes; always NUL-terminated.
std::unique_ptr<wchar_t[]> convertToUnicode(const SString& text);
// `text` made safe for one log line, so that a name from the file system or
// the environment can neither end the line nor start one of its own. Line
// feed, carriage return and tab become "\n", "\r" and "\t"; every other
// byte below 0x20 and DEL become "\x" and two upper-case hex digits (escape
// is "\x1B"). A backslash is doubled only where it would otherwise read as
// the start of one of these forms: before "n", "r", "t", "x", another
// backslash or an escaped byte (a backslash followed by "n" is logged as
// \\n). Anywhere else it stands as it is, so a shell command's \" or \$
// reads unchanged.
// All other bytes, UTF-8 sequences included, are kept.
SString escapeControlChars(const SString& text);
