/*
 * Implements the launcher's text primitives on SString. The readers, parsers and tokenizer share
 * one convention: the caller owns a position that each call advances, and SString::npos or a
 * position past the end means the text is used up. Line readers append to the caller's string and
 * trim it afterwards, and numbers go through the C stdio formats.
 */
#include "base/text_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/launcher_exception.h"

const char* whitespaceChars = " \t\n\r";
const char* const pathSeparator = "/";

void trim(SString& s, const char* set) {
    unsigned last = s.find_last_not_of(set);
    // Every character is in the set, or s is empty. Clearing here also keeps last + 1 from
    // wrapping to 0.
    if (last == SString::npos) {
        s.erase();
        return;
    }
    s.erase(last + 1);
    // For "  a " the first cut leaves "  a". find_first_not_of then gives 2, and the two leading
    // blanks go.
    s.erase(0, s.find_first_not_of(set));
}

void appendPathSeparator(SString& path) {
    if (path.empty())
        return;
    if (stringEndsWith(path, pathSeparator) == SString::npos)
        path += pathSeparator;
}

unsigned stringEndsWith(const SString& s, const char* suffix) {
    unsigned n = static_cast<unsigned>(std::strlen(suffix));
    if (n == 0)
        return s.length();
    // rfind finds the last occurrence, the only one that could end the string: "a/b/" gives 3, and
    // 3 + 1 equals the length 4.
    unsigned pos = s.rfind(suffix);
    if (pos != SString::npos && pos + n == s.length())
        return pos;
    return SString::npos;
}

bool isWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

void readLineFromStream(FILE* stream, SString& line) {
    // Tag files are small per line but may be large overall: collect a run of
    // bytes before appending rather than growing the string byte by byte.
    char chunk[256];
    unsigned used = 0;
    int c;
    while ((c = getc_unlocked(stream)) != EOF && c != '\n') {
        if (c == '\r')
            continue;
        chunk[used++] = static_cast<char>(c);
        if (used == sizeof chunk) {
            line.append(chunk, used);
            used = 0;
        }
    }
    // Flushes the tail of the last chunk, which may be empty.
    line.append(chunk, used);
    trim(line, whitespaceChars);
}

void readLineFromString(const SString& text, unsigned& pos, SString& line) {
    if (pos >= text.length())
        return;
    unsigned end = text.find('\n', pos);
    if (end == SString::npos)
        end = text.length();
    for (unsigned i = pos; i < end; ++i) {
        char c = text[i];
        if (c != '\r')
            line += c;
    }
    // With no line feed left, end is the length and pos lands one past it: "one\r\ntwo" ends at 9,
    // and the next call returns at once.
    pos = end + 1;
    trim(line, whitespaceChars);
}

SString parseStringArgument(const SString& text, unsigned& pos, bool quoted) {
    SString result;
    if (!quoted) {
        unsigned end = text.find_first_of(whitespaceChars, pos);
        if (end == SString::npos) {
            // Clamped so that a pos past the end yields an empty result rather than a
            // RangeException from substr.
            result = text.substr(pos < text.length() ? pos : text.length());
            pos = SString::npos;
        } else {
            result = text.substr(pos, end - pos);
            pos = end;
        }
        return result;
    }
    long searchStart = pos;
    for (;;) {
        searchStart = pos;
        unsigned quote = pos <= text.length() ? text.find('"', pos) : SString::npos;
        if (quote == SString::npos)
            break;
        // A doubled quote keeps one quote. In a""b" the first pass appends a" and moves pos to 3;
        // the next pass appends b and, because the closing quote is last, sets pos to npos.
        if (quote + 1 < text.length() && text[quote + 1] == '"') {
            if (quote + 2 == text.length()) {
                // A doubled quote at the very end leaves nothing that could close the string.
                searchStart = -1;
                break;
            }
            result.append(text, pos, quote + 1 - pos);
            pos = quote + 2;
            continue;
        }
        result.append(text, pos, quote - pos);
        pos = quote + 1;
        if (pos >= text.length())
            pos = SString::npos;
        return result;
    }
    // searchStart is where the failing search began, or -1 when a doubled quote ended the text.
    throw LauncherException("Expected double quote to end argument near " + convertToString(searchStart));
}

SString getTokenFromString(const SString& text, unsigned& pos, bool& noToken) {
    unsigned len = text.length();
    // The cast keeps bytes above 0x7F non-negative, as isspace requires. isspace also splits on
    // vertical tab and form feed, unlike whitespaceChars.
    while (pos < len && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    unsigned start = pos;
    while (pos < len && !std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    SString token = start < len ? text.substr(start, pos - start) : SString();
    // Step past the character that ended the token, or one past the end.
    if (pos <= len)
        ++pos;
    noToken = token.empty();
    return token;
}

SString convertToString(long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", value);
    return SString(buf);
}

bool convertToLong(const SString& text, long& result) {
    long value;
    if (std::sscanf(text.c_str(), "%ld", &value) != 1)
        return false;
    result = value;
    return true;
}

bool convertToShort(const SString& text, short& result) {
    short value;
    if (std::sscanf(text.c_str(), "%hd", &value) != 1)
        return false;
    result = value;
    return true;
}

std::unique_ptr<wchar_t[]> convertToUnicode(const SString& text) {
    unsigned len = text.length();
    // The array is value-initialized, and each input step writes at most one output, so a
    // terminator remains at the end.
    std::unique_ptr<wchar_t[]> wide(new wchar_t[len + 1]());
    unsigned out = 0;
    for (unsigned i = 0; i < len;) {
        char c = text[i];
        if (c == '\\' && i + 5 < len && (text[i + 1] == 'u' || text[i + 1] == 'U')) {
            char hex[5] = {text[i + 2], text[i + 3], text[i + 4], text[i + 5], '\0'};
            unsigned value;
            if (std::sscanf(hex, "%x", &value) == 1) {
                wide[out++] = static_cast<wchar_t>(value);
                i += 6;
                continue;
            }
        }
        wide[out++] = static_cast<wchar_t>(static_cast<signed char>(c));
        ++i;
    }
    return wide;
}

namespace {
bool isControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }
} // namespace

SString escapeControlChars(const SString& text) {
    static const char hexDigits[] = "0123456789ABCDEF";
    const unsigned len = text.length();
    SString out;
    for (unsigned i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // Left single, a backslash before these would read back as an escape.
            const bool last = i + 1 == len;
            const unsigned char next = last ? 0 : static_cast<unsigned char>(text[i + 1]);
            // A backslash is doubled only before n, r, t, x, another backslash or a control byte,
            // the characters an escape form can start with.
            const bool ambiguous = !last && (isControlByte(next) || std::strchr("nrtx\\", next) != nullptr);
            out += ambiguous ? "\\\\" : "\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (isControlByte(c)) {
            out += "\\x";
            out += hexDigits[c >> 4];
            out += hexDigits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
