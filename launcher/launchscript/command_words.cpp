#include "launchscript/command_words.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Control bytes: no macro delimiter, no blank, nothing the argument parser of
// a launch script function takes for syntax.
const char kTokenStart = '\x01';
const char kTokenEnd = '\x02';
const unsigned kKeyLength = 16;
const char kHexDigits[] = "0123456789abcdef";

// The process's token key as hex digits. Random, so that no text from
// outside can carry a token; the fallback only needs to differ between runs.
const SString& tokenKey() {
    static const SString key = [] {
        std::uint64_t bits = 0;
        if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            bits = (static_cast<std::uint64_t>(now.tv_nsec) << 32) ^ static_cast<std::uint64_t>(now.tv_sec) ^
                   (static_cast<std::uint64_t>(getpid()) << 16) ^ reinterpret_cast<std::uintptr_t>(&now);
        }
        SString text;
        for (unsigned i = 0; i < kKeyLength; ++i)
            text += kHexDigits[(bits >> (4 * i)) & 0xf];
        return text;
    }();
    return key;
}

char formCode(CommandWords::Form form) {
    switch (form) {
    case CommandWords::SHELL_WORD:
        return 'w';
    case CommandWords::QUOTED_WORD:
        return 'q';
    case CommandWords::AS_IS:
        break;
    }
    return 'a';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes the token at `pos` (its start byte); on success `pos` ends behind
// it. Anything that is not a whole token of this process is left alone.
bool decodeToken(const SString& text, unsigned& pos, char& form, SString& value) {
    const SString& key = tokenKey();
    unsigned p = pos + 1;
    if (text.length() < p + kKeyLength + 1 || text.compare(p, kKeyLength, key) != 0)
        return false;
    p += kKeyLength;
    form = text[p++];
    if (form != 'w' && form != 'q' && form != 'a')
        return false;
    SString decoded;
    while (p < text.length() && text[p] != kTokenEnd) {
        if (p + 1 >= text.length())
            return false;
        int high = hexValue(text[p]);
        int low = hexValue(text[p + 1]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        p += 2;
    }
    if (p >= text.length())
        return false;
    value = decoded;
    pos = p + 1;
    return true;
}

// Every token of `text` replaced, as a command or as data.
SString expand(const SString& text, bool asCommand) {
    SString result;
    unsigned done = 0;
    unsigned start = text.find(kTokenStart);
    while (start != SString::npos) {
        unsigned end = start;
        char form = 0;
        SString value;
        if (decodeToken(text, end, form, value)) {
            result.append(text, done, start - done);
            if (!asCommand || form == 'a')
                result += value;
            else if (form == 'q')
                result += CommandWords::doubleQuoted(value);
            else
                result += CommandWords::shellWord(value);
            done = end;
            start = text.find(kTokenStart, end);
        } else {
            start = text.find(kTokenStart, start + 1);
        }
    }
    result.append(text, done, text.length() - done);
    return result;
}

// Characters /bin/sh still interprets between double quotes.
bool specialInDoubleQuotes(char c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

// Characters that stand for themselves anywhere in an unquoted shell word.
bool plainInShellWord(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '/' || c == ':' || c == ',' || c == '+' || c == '=' || c == '@' || c == '%' || c == '-';
}

} // namespace

SString CommandWords::token(const SString& value, Form form) {
    const SString data = toData(value);
    SString text(1, kTokenStart);
    text += tokenKey();
    text += formCode(form);
    for (unsigned i = 0; i < data.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        text += kHexDigits[c >> 4];
        text += kHexDigits[c & 0xf];
    }
    text += kTokenEnd;
    return text;
}

SString CommandWords::toCommand(const SString& text) { return expand(text, true); }

SString CommandWords::toData(const SString& text) { return expand(text, false); }

SString CommandWords::doubleQuoted(const SString& text) {
    SString word("\"");
    for (unsigned i = 0; i < text.length(); ++i) {
        char c = text[i];
        if (specialInDoubleQuotes(c))
            word += '\\';
        word += c;
    }
    word += '"';
    return word;
}

SString CommandWords::shellWord(const SString& text) {
    if (text.empty())
        return doubleQuoted(text);
    for (unsigned i = 0; i < text.length(); ++i)
        if (!plainInShellWord(text[i]))
            return doubleQuoted(text);
    return text;
}
