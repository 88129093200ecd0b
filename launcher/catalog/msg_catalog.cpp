#include "catalog/msg_catalog.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// How many characters of LANG the first matching pass looks at: enough for
// "pt_BR" and "zh_TW" to win over "pt" and "zh".
constexpr std::size_t first_pass_length = 5;

bool equals_ignoring_case(const char* text, std::size_t length, const char* expected) {
    if (std::strlen(expected) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != expected[i]) {
            return false;
        }
    }
    return true;
}

bool names_utf8(const char* codeset, std::size_t length) {
    return equals_ignoring_case(codeset, length, "utf-8") ||
           equals_ignoring_case(codeset, length, "utf8");
}

// language[_territory][.codeset][@modifier]: true when the codeset says UTF-8.
bool lang_names_utf8(const char* lang) {
    const char* dot = std::strchr(lang, '.');
    if (dot == nullptr) {
        return false;
    }
    const char* codeset = dot + 1;
    const char* at = std::strchr(codeset, '@');
    std::size_t length = at != nullptr ? static_cast<std::size_t>(at - codeset) : std::strlen(codeset);
    return names_utf8(codeset, length);
}

// Asks the C library for the codeset of the locale the environment selects
// (LC_ALL, LC_CTYPE, LANG) without switching the process to it: the rest of
// the launcher parses and prints in the C locale.
bool environment_codeset_is_utf8() {
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (environment == static_cast<locale_t>(nullptr)) {
        return false;  // the environment names a locale that is not installed
    }
    const char* codeset = nl_langinfo_l(CODESET, environment);
    bool utf8 = codeset != nullptr && names_utf8(codeset, std::strlen(codeset));
    freelocale(environment);
    return utf8;
}

// After a cut, the buffer may end inside a multi-byte UTF-8 sequence; drop
// that partial character so the console gets valid UTF-8.
void drop_partial_utf8_tail(char* text) {
    std::size_t length = std::strlen(text);
    std::size_t start = length;
    std::size_t continuation = 0;
    while (start > 0 && continuation < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    if (start == 0) {
        return;
    }
    unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t expected;
    if ((lead & 0x80) == 0) {
        return;  // ASCII: the tail is whole (or stray continuation bytes we leave alone)
    } else if ((lead & 0xE0) == 0xC0) {
        expected = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        expected = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        expected = 3;
    } else {
        return;  // not a lead byte: not ours to repair
    }
    if (continuation < expected) {
        text[start - 1] = '\0';
    }
}

std::unique_ptr<char[]> format_msg(int index, const char* arg) {
    std::unique_ptr<char[]> buffer(new char[msg_buffer_size]());
    if (index < 0 || index > msg_last_index) {
        std::snprintf(buffer.get(), msg_buffer_size, "Error displaying message: id(%d)", index);
        return buffer;
    }
    bool utf8 = msg_locale_is_utf8();
    const char* const* table = (utf8 ? msg_locale_table_utf8 : msg_locale_table)[get_locale()];
    // Every catalog text has at most one directive and it is "%s"; the
    // catalog generator refuses anything else.
    int needed = std::snprintf(buffer.get(), msg_buffer_size, table[index], arg != nullptr ? arg : "");
    if (utf8 && needed >= msg_buffer_size) {
        drop_partial_utf8_tail(buffer.get());
    }
    return buffer;
}

}  // namespace

int get_locale() {
    const char* lang = std::getenv("LANG");
    if (lang == nullptr) {
        return 0;
    }
    const std::string value(lang);
    if (value == "C") {
        return 0;
    }
    for (int i = 0; msg_locale_table[i] != nullptr; ++i) {
        if (std::strncmp(msg_locale_table[i][0], value.c_str(), first_pass_length) == 0) {
            return i;
        }
    }
    for (int i = 0; msg_locale_table[i] != nullptr; ++i) {
        const char* code = msg_locale_table[i][0];
        if (std::strncmp(code, value.c_str(), std::strlen(code)) == 0) {
            return i;
        }
    }
    return 0;
}

bool msg_locale_is_utf8() {
    const char* lang = std::getenv("LANG");
    if (lang != nullptr && lang_names_utf8(lang)) {
        return true;
    }
    return environment_codeset_is_utf8();
}

char* get_msg(int index, void* arg) {
    return format_msg(index, static_cast<const char*>(arg)).release();
}

std::unique_ptr<char[]> get_msg_owned(int index, const char* arg) {
    return format_msg(index, arg);
}
