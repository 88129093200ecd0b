#ifndef LAUNCHER_CATALOG_MSG_CATALOG_H
#define LAUNCHER_CATALOG_MSG_CATALOG_H

// The compiled-in console message catalog: 57 messages in 22 languages.
// The tables are generated at build time from catalog/lang/*.txt.

#include <memory>

// Number of languages in msg_locale_table.
constexpr int msg_language_count = 22;
// Highest message index; messages are 1 ... msg_last_index, index 0 is the
// language code.
constexpr int msg_last_index = 60;
// Size of every buffer that get_msg returns, terminating zero included.
constexpr int msg_buffer_size = 1024;

// One table per language: element 0 is the language code, elements 1 ... 57
// the messages in the language's traditional Unix encoding, element 54 null.
extern const char* const unixlauncher_msg_en[];
extern const char* const unixlauncher_msg_cs[];
extern const char* const unixlauncher_msg_da[];
extern const char* const unixlauncher_msg_de[];
extern const char* const unixlauncher_msg_el[];
extern const char* const unixlauncher_msg_es[];
extern const char* const unixlauncher_msg_fi[];
extern const char* const unixlauncher_msg_fr[];
extern const char* const unixlauncher_msg_hu[];
extern const char* const unixlauncher_msg_it[];
extern const char* const unixlauncher_msg_ja[];
extern const char* const unixlauncher_msg_ko[];
extern const char* const unixlauncher_msg_nl[];
extern const char* const unixlauncher_msg_no[];
extern const char* const unixlauncher_msg_pl[];
extern const char* const unixlauncher_msg_pt[];
extern const char* const unixlauncher_msg_pt_BR[];
extern const char* const unixlauncher_msg_ru[];
extern const char* const unixlauncher_msg_sv[];
extern const char* const unixlauncher_msg_tr[];
extern const char* const unixlauncher_msg_zh[];
extern const char* const unixlauncher_msg_zh_TW[];

// The 22 language tables above in catalog order (en first), then null.
extern const char* const* const msg_locale_table[];

// The same messages as UTF-8, same shape and order as msg_locale_table.
extern const char* const* const msg_locale_table_utf8[];

// The iconv name of each language's legacy encoding, in catalog order, then
// null ("ASCII" for en).
extern const char* const msg_locale_encoding[];

// Index into msg_locale_table for the current value of LANG: unset, "C" or
// no match -> 0 (English). A language whose code equals the first five
// characters of LANG wins; failing that, the first language (table order)
// whose code is a prefix of LANG.
int get_locale();

// True when console text should be UTF-8: the codeset part of LANG (after
// '.', before '@') is "UTF-8" or "utf8" in any case, or the C library
// reports UTF-8 as the codeset of the environment's LC_CTYPE locale.
// Leaves the process locale untouched.
bool msg_locale_is_utf8();

// Message `index` of the current language (get_locale(), read on every
// call) formatted with `arg` as a C string for its "%s" (null counts as "");
// UTF-8 when msg_locale_is_utf8(), else the legacy bytes. Index 0 gives the
// language code; an index outside 0 ... 57 (negative ones included) gives
// "Error displaying message: id(<index>)". The text is cut to fit
// msg_buffer_size (in UTF-8 mode never inside a character).
// Returns a zero-filled buffer of msg_buffer_size bytes from new[]; the
// caller releases it with delete[]. Never returns null.
char* get_msg(int index, void* arg);

// get_msg with the buffer already owned.
std::unique_ptr<char[]> get_msg_owned(int index, const char* arg);

#endif
