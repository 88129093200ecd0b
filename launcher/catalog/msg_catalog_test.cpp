/*
 * Checks the generated catalog tables against expectations that do not come from the generator: a
 * hard-coded English table, the language files read again from disk, and the test's own iconv
 * conversions. It also checks how get_locale, msg_locale_is_utf8 and get_msg choose a language and
 * an encoding from the environment. LocaleEnvironment limits each test's changes to LANG, LC_ALL
 * and LC_CTYPE to its own scope. Iconv and convert do the independent conversions, and fetch
 * copies get_msg's buffer and frees it. The file-based tests find catalog/lang beside this source
 * through __FILE__, and they need an iconv that knows every listed encoding.
 */
#include "catalog/msg_catalog.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Sets LANG and LC_ALL for one test (nullptr unsets) and clears LC_CTYPE, so
// the caller's own locale settings cannot leak in; restores all three.
class LocaleEnvironment {
public:
    // Saves all three variables before changing any of them. LC_CTYPE is always unset for the
    // test, while LANG and LC_ALL take the given values.
    explicit LocaleEnvironment(const char* lang, const char* lcAll = nullptr) {
        for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"}) {
            const char* value = std::getenv(name);
            // Presence is saved separately because a variable set to the empty string differs from
            // one that is unset, and get_locale treats the two differently.
            m_saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        assign("LANG", lang);
        assign("LC_ALL", lcAll);
        assign("LC_CTYPE", nullptr);
    }
    // Restores each variable, unsetting again those that were absent. Changes made through assign
    // during the test are undone as well.
    ~LocaleEnvironment() {
        for (const Saved& saved : m_saved) {
            assign(saved.name.c_str(), saved.present ? saved.value.c_str() : nullptr);
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    // Public and static so a test can change a variable in the middle of a scope while the
    // destructor still restores the saved values.
    static void assign(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

// One iconv descriptor for the test's own conversions.
class Iconv {
public:
    // A failed iconv_open leaves the handle at (iconv_t)-1, which makes convert return nothing
    // instead of calling iconv.
    Iconv(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Iconv() {
        if (m_handle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_handle);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The converted text, or nothing when any byte or character fails.
    std::optional<std::string> convert(const std::string& text) {
        if (m_handle == reinterpret_cast<iconv_t>(-1)) {
            return std::nullopt;
        }
        std::vector<char> input(text.begin(), text.end());
        // Too small an output buffer makes iconv fail, and that case also returns nothing.
        std::vector<char> output(text.size() * 4 + 16);
        char* in = input.data();
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        // A positive iconv result counts irreversible substitutions, so approximate conversions
        // fail here just as they do in the generator. The inLeft test catches input that was left
        // unconsumed.
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) != 0 || inLeft != 0) {
            return std::nullopt;
        }
        return std::string(output.data(), out);
    }

private:
    iconv_t m_handle;
};

// Opens a fresh descriptor for each call. Note that the argument order (from, to) is the reverse
// of Iconv's constructor.
std::optional<std::string> convert(const std::string& text, const char* from, const char* to) {
    return Iconv(to, from).convert(text);
}

// table lets the first test check that msg_locale_table holds exactly these named arrays, not
// merely arrays with the same contents.
struct LanguageRow {
    const char* code;
    const char* encoding;
    const char* const* table;
};

// Catalog order with the traditional encoding of each language.
const LanguageRow languages[] = {
    {"en", "ASCII", unixlauncher_msg_en},
    {"cs", "ISO-8859-2", unixlauncher_msg_cs},
    {"da", "ISO-8859-1", unixlauncher_msg_da},
    {"de", "ISO-8859-1", unixlauncher_msg_de},
    {"el", "ISO-8859-7", unixlauncher_msg_el},
    {"es", "ISO-8859-1", unixlauncher_msg_es},
    {"fi", "ISO-8859-1", unixlauncher_msg_fi},
    {"fr", "ISO-8859-1", unixlauncher_msg_fr},
    {"hu", "ISO-8859-2", unixlauncher_msg_hu},
    {"it", "ISO-8859-1", unixlauncher_msg_it},
    {"ja", "EUC-JP", unixlauncher_msg_ja},
    {"ko", "EUC-KR", unixlauncher_msg_ko},
    {"nl", "ISO-8859-1", unixlauncher_msg_nl},
    {"no", "ISO-8859-1", unixlauncher_msg_no},
    {"pl", "ISO-8859-2", unixlauncher_msg_pl},
    {"pt", "ISO-8859-1", unixlauncher_msg_pt},
    {"pt_BR", "ISO-8859-1", unixlauncher_msg_pt_BR},
    {"ru", "ISO-8859-5", unixlauncher_msg_ru},
    {"sv", "ISO-8859-1", unixlauncher_msg_sv},
    {"tr", "ISO-8859-9", unixlauncher_msg_tr},
    {"zh", "GB2312", unixlauncher_msg_zh},
    {"zh_TW", "EUC-TW", unixlauncher_msg_zh_TW},
};
// Compared with msg_language_count. It also bounds every loop over languages and the index of the
// expected null terminators.
constexpr int language_rows = sizeof languages / sizeof languages[0];

// Expected English text with the code at index 0. Line breaks are written as a backslash and n, as
// they are stored in the catalog.
const char* const english[msg_last_index + 1] = {
    "en",
    "Initializing %s Installer...",
    "Searching %s...",
    "Verifying %s",
    "No Java(tm) Virtual Machine was found.",
    "%s Installer could not be launched.",
    "A compatible JVM can be downloaded from %s",
    "Running %s Installer...",
    "Preparing Java(tm) Virtual Machine...",
    "Searching for Java(tm) Virtual Machine...",
    "Searching for %s",
    "Error creating temporary directory %s",
    "Error creating temporary file %s",
    "LauncherMain",
    "Invalid platform hint: %s",
    "Execution of Child Process Failed",
    "Scanning disk(s) for a Java(tm) Virtual Machine...",
    "Supply the destination directory for the Java Virtual Machine:",
    ".",
    "Could not load the input file.",
    "Error loading instructions file.",
    "Error loading launch script.",
    "Error loading JVM file.",
    "Invalid JVM file id.",
    "Invalid action in input file: ",
    "A log file name must be specified after the -log option on the command line.",
    "Unable to extract embedded files from the launcher. ",
    "Unable to load the launcher file index. ",
    "No JVM installer was included in the launcher.",
    "The JVM is not valid.",
    "An input file name must follow the '-in' command line option.",
    "No matching JVM was found.",
    "Unable to search for all JVMs.",
    "Unable to open input file specified on the command line after the -in option.",
    "Choose the JVM Destination Directory",
    "Quillfen? is preparing the Quillfen Wizard, which\\nwill guide you through the rest of the setup process.\\nPlease wait...",
    "The log file %s is not used: it is a symbolic link, not a regular file, or belongs to another user.",
    "The temporary directory %s cannot be used: its path holds a double quote, a dollar sign, a backquote, a backslash, an at sign or a line break.",
    "The Java home %s cannot be used: its path holds a double quote, a dollar sign, a backquote, a backslash or a line break.",
    "The installer cannot run from %s: its path holds a double quote, a dollar sign, a backquote, a backslash or a line break. Move or rename it and start it again.",
    "Java homes that were tried:",
    "%s is missing",
    "not trusted: %s",
    "did not run the verify class (exit status %s)",
    "wants %s",
    "not used: its path holds characters that a command would change",
    "To use a Java(tm) Virtual Machine that was not found, start the installer again with -qf:javahome and its directory.",
    "The Java home %s given with -qf:javahome is not used:",
    "There is not enough free space in %s for the files to unpack.",
    "Needed: %s bytes.",
    "Free: %s bytes.",
    "Use -qf:tempdir to choose a temporary directory on a file system with more free space.",
    "Run -qf:extract again from a directory on a file system with more free space.",
    "Programs cannot run in the temporary directory %s: its file system does not allow it. Use -qf:tempdir to choose a directory on a file system where programs can run.",
    "Extracting files",
    "%s files examined",
    "%s JVMs tried",
    "Reading the output of a command: %s",
    "Usage: %s [-qf:OPTION ...] [ARGUMENT ...]\\nThe launcher's options; every other argument goes to the installer.",
    "  -qf:log FILE       append a log of the run to FILE\\n  -qf:tempdir DIR    make temporary files in DIR\\n  -qf:silent         print nothing from here on\\n  -qf:javahome DIR   try the Java home DIR first\\n  -qf:jvms           list the Java VMs the launcher can see\\n  -qf:alljvms        the same, with a scan of the whole disk\\n  -qf:javaconsole    show the installer's output on the console\\n  -qf:extract        write the embedded files into the current directory\\n  -qf:in FILE        run the action of the input file FILE\\n  -qf:version        print the version\\n  -qf:help           print this help",
    "Exit status:\\n  the installer's    once the installer has run\\n  0                  nothing was run and nothing failed\\n  1                  an error ended the run\\n  83                 no Java VM was found\\n  128+N              signal N ended the run",
};

// Indices whose English text holds exactly one "%s". Every other entry must have no directive in
// any language.
const std::set<int> placeholder_entries = {1, 2, 3, 5, 6, 7, 10, 11, 12, 14, 36, 37, 38, 39, 41, 42, 43, 44, 47, 48, 49, 50, 53, 55, 56, 57, 58};
// The only entries allowed to end with a blank, in every language and encoding.
const std::set<int> prefix_entries = {24, 26, 27};

// The printf directives of a text, in order.
std::vector<std::string> directives(const std::string& text) {
    std::vector<std::string> found;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
        found.push_back(text.substr(at, 2));
    }
    return found;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool has_non_ascii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// The UTF-8 source texts of a language, read straight from catalog/lang
// (index 1 ... msg_last_index; index 0 stays empty). Empty when the file is unreadable.
std::vector<std::string> read_language_file(const std::string& code) {
    const std::string here = __FILE__;
    // Finds catalog/lang from the directory part of __FILE__, so the test depends on how the
    // compiler spells this source's path.
    std::ifstream file(here.substr(0, here.rfind('/')) + "/lang/" + code + ".txt", std::ios::binary);
    if (!file) {
        return {};
    }
    std::vector<std::string> texts(msg_last_index + 1);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // atoi gives 0 for a line that does not start with a number, and 0 falls outside the
        // accepted range.
        int index = std::atoi(line.c_str());
        std::size_t open = line.find('"');
        std::size_t close = line.rfind('"');
        if (index >= 1 && index <= msg_last_index && open != std::string::npos && close > open) {
            texts[index] = line.substr(open + 1, close - open - 1);
        }
    }
    return texts;
}

// Replaces only the first "%s", which matches a catalog where each text has at most one directive.
std::string replace_placeholder(std::string text, const std::string& argument) {
    std::size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

// get_msg takes a void*, hence the const_cast. The buffer comes from new[] and is copied before
// delete[].
std::string fetch(int index, const char* arg) {
    char* text = get_msg(index, const_cast<char*>(arg));
    std::string result(text);
    delete[] text;
    return result;
}

}  // namespace

// Checks both pointer identity and the code in element 0 of each table, then the null terminator
// at index language_rows in all three arrays.
TEST(MsgCatalogTest, TablesListTheTwentyTwoLanguagesInCatalogOrder) {
    ASSERT_EQ(msg_language_count, language_rows);
    for (int i = 0; i < language_rows; ++i) {
        SCOPED_TRACE(languages[i].code);
        EXPECT_EQ(msg_locale_table[i], languages[i].table);
        EXPECT_STREQ(msg_locale_table[i][0], languages[i].code);
        EXPECT_STREQ(msg_locale_table_utf8[i][0], languages[i].code);
        EXPECT_STREQ(msg_locale_encoding[i], languages[i].encoding);
    }
    EXPECT_EQ(msg_locale_table[language_rows], nullptr);
    EXPECT_EQ(msg_locale_table_utf8[language_rows], nullptr);
    EXPECT_EQ(msg_locale_encoding[language_rows], nullptr);
}

// Every text at 1 ... msg_last_index must be non-null and non-empty, and the element after the
// last message must be null. Later tests rely on this before calling back() or strlen.
TEST(MsgCatalogTest, EveryTableHoldsThirtyFiveMessagesThenNull) {
    for (int i = 0; i < language_rows; ++i) {
        SCOPED_TRACE(languages[i].code);
        for (const char* const* const* tables : {msg_locale_table, msg_locale_table_utf8}) {
            for (int index = 1; index <= msg_last_index; ++index) {
                ASSERT_NE(tables[i][index], nullptr) << "index " << index;
                EXPECT_GT(std::strlen(tables[i][index]), 0u) << "index " << index;
            }
            EXPECT_EQ(tables[i][msg_last_index + 1], nullptr);
        }
    }
}

// Index 0 is included, so the language code "en" is checked in both tables too.
TEST(MsgCatalogTest, EnglishTableIsExactAndPlainAscii) {
    for (int index = 0; index <= msg_last_index; ++index) {
        SCOPED_TRACE(index);
        EXPECT_STREQ(unixlauncher_msg_en[index], english[index]);
        EXPECT_STREQ(msg_locale_table_utf8[0][index], english[index]);
        EXPECT_FALSE(has_non_ascii(english[index]));
    }
}

// English is first checked against placeholder_entries, so a wrong set fails with a plain message
// before the per-language comparisons run.
TEST(MsgCatalogTest, EveryLanguageHasTheEnglishPlaceholdersAndNoOtherDirectives) {
    for (int index = 1; index <= msg_last_index; ++index) {
        std::vector<std::string> expected;
        if (placeholder_entries.count(index) != 0) {
            expected.push_back("%s");
        }
        ASSERT_EQ(directives(english[index]), expected) << "English index " << index;
        for (int i = 0; i < language_rows; ++i) {
            SCOPED_TRACE(std::string(languages[i].code) + " index " + std::to_string(index));
            EXPECT_EQ(directives(msg_locale_table[i][index]), expected);
            EXPECT_EQ(directives(msg_locale_table_utf8[i][index]), expected);
        }
    }
}

// Decodes every legacy text, index 0 included, with the test's own iconv and compares it with the
// UTF-8 table. This checks that the two tables agree.
TEST(MsgCatalogTest, LegacyBytesDecodeInTheirEncodingToTheUtf8Texts) {
    for (int i = 0; i < language_rows; ++i) {
        for (int index = 0; index <= msg_last_index; ++index) {
            SCOPED_TRACE(std::string(languages[i].code) + " index " + std::to_string(index));
            std::optional<std::string> decoded =
                convert(msg_locale_table[i][index], languages[i].encoding, "UTF-8");
            ASSERT_TRUE(decoded.has_value()) << "does not decode as " << languages[i].encoding;
            EXPECT_EQ(*decoded, msg_locale_table_utf8[i][index]);
        }
    }
}

// Checks both directions against the source files: the UTF-8 table must equal the file, and
// re-encoding the file must give exactly the legacy bytes.
TEST(MsgCatalogTest, CompiledTextsAreTheLanguageFilesConverted) {
    for (int i = 0; i < language_rows; ++i) {
        SCOPED_TRACE(languages[i].code);
        std::vector<std::string> source = read_language_file(languages[i].code);
        ASSERT_EQ(source.size(), static_cast<std::size_t>(msg_last_index + 1)) << "language file unreadable";
        for (int index = 1; index <= msg_last_index; ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(msg_locale_table_utf8[i][index], source[index]);
            std::optional<std::string> encoded = convert(source[index], "UTF-8", languages[i].encoding);
            ASSERT_TRUE(encoded.has_value());
            EXPECT_EQ(msg_locale_table[i][index], *encoded);
        }
    }
}

// Starts at 1 to skip English. At least 25 of the msg_last_index entries must differ, which leaves
// room for entries that stay the same, such as "LauncherMain".
TEST(MsgCatalogTest, TranslationsDifferFromEnglishInMostEntries) {
    for (int i = 1; i < language_rows; ++i) {
        int differing = 0;
        for (int index = 1; index <= msg_last_index; ++index) {
            if (std::strcmp(msg_locale_table_utf8[i][index], english[index]) != 0) {
                ++differing;
            }
        }
        EXPECT_GE(differing, 25) << languages[i].code;
    }
}

// The search loop assumes every listed code is present in languages.
TEST(MsgCatalogTest, NonLatinLanguagesAreWrittenInTheirOwnScript) {
    for (const char* code : {"el", "ja", "ko", "ru", "zh", "zh_TW"}) {
        int i = 0;
        while (std::strcmp(languages[i].code, code) != 0) {
            ++i;
        }
        int nonAscii = 0;
        for (int index = 1; index <= msg_last_index; ++index) {
            nonAscii += has_non_ascii(msg_locale_table[i][index]) ? 1 : 0;
        }
        // Only "LauncherMain" and "." stay as they are.
        EXPECT_EQ(nonAscii, msg_last_index - 2) << code;
    }
}

// Index 35 is the splash text. The line breaks must stay as escaped two-character pairs, with no
// real newline in either table.
TEST(MsgCatalogTest, SplashTextKeepsTwoEscapedLineBreaksAndTheProductWord) {
    for (int i = 0; i < language_rows; ++i) {
        SCOPED_TRACE(languages[i].code);
        for (const char* text : {msg_locale_table[i][35], msg_locale_table_utf8[i][35]}) {
            EXPECT_EQ(count_of(text, "\\n"), 2u);
            EXPECT_EQ(std::strchr(text, '\n'), nullptr);
            EXPECT_NE(std::strstr(text, "Quillfen"), nullptr);
        }
    }
}

// Looks at the legacy table only. text.back() is safe because an earlier test requires every entry
// to be non-empty.
TEST(MsgCatalogTest, OnlyThePrefixEntriesEndWithABlank) {
    for (int i = 0; i < language_rows; ++i) {
        for (int index = 1; index <= msg_last_index; ++index) {
            SCOPED_TRACE(std::string(languages[i].code) + " index " + std::to_string(index));
            std::string text = msg_locale_table[i][index];
            EXPECT_EQ(text.back() == ' ', prefix_entries.count(index) != 0);
        }
    }
}

TEST(MsgCatalogTest, GetLocaleChoosesTheLanguageFromLang) {
    struct Row {
        const char* lang;  // nullptr: LANG unset
        const char* code;
    };
    const Row rows[] = {
        {"de_DE", "de"},             // second pass: prefix "de"
        {"pt_BR.ISO8859-1", "pt_BR"},  // first pass: five characters
        {"pt_PT", "pt"},             // second pass: pt_BR does not fit, pt does
        {"zh_TW.BIG5", "zh_TW"},     // first pass wins over the earlier zh
        {"zh_CN", "zh"},             // second pass
        {"en_US", "en"},             // second pass
        {"POSIX", "en"},             // no table matches
        {"nb_NO", "en"},             // Norwegian Bokmal is not "no"
        {"C", "en"},                 // the C locale
        {nullptr, "en"},             // unset
        {"", "en"},                  // empty
        {"ja_JP.eucJP", "ja"},       // second pass
        {"de_DE.UTF-8", "de"},       // the codeset does not change the language
        {"de", "de"},                // first pass: exactly the code
        {"no_NO", "no"},             // second pass
        {"C.UTF-8", "en"},           // C with a codeset is still no language
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang != nullptr ? row.lang : "(unset)");
        LocaleEnvironment environment(row.lang);
        int language = get_locale();
        // The bounds are asserted before msg_locale_table is indexed, so a bad result fails
        // instead of reading past the table.
        ASSERT_GE(language, 0);
        ASSERT_LT(language, msg_language_count);
        EXPECT_STREQ(msg_locale_table[language][0], row.code);
    }
}

TEST(MsgCatalogTest, Utf8OutputFollowsTheCodesetOfTheLocale) {
    struct Row {
        const char* lang;   // nullptr: unset
        const char* lcAll;  // nullptr: unset
        bool utf8;
    };
    const Row rows[] = {
        {"de_DE.UTF-8", nullptr, true},         // codeset named in LANG
        {"ja_JP.utf8", nullptr, true},          // lower case without hyphen
        {"de_DE.Utf-8@euro", nullptr, true},    // mixed case, modifier after the codeset
        {"C.UTF-8", nullptr, true},             // English either way
        {"de_DE", nullptr, false},              // no codeset, locale not UTF-8 or not installed
        {"ja_JP.eucJP", nullptr, false},        // legacy codeset
        {"de_DE.ISO-8859-1", nullptr, false},   // legacy codeset
        {"de_DE@utf8", nullptr, false},         // a modifier is no codeset
        {nullptr, nullptr, false},              // C locale
        {"de_DE", "C.UTF-8", true},             // the C library's view of LC_ALL
    };
    // Each row replaces the whole locale environment and clears LC_CTYPE, so the rows cannot
    // influence one another.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lang != nullptr ? row.lang : "(unset)") + " / " +
                     (row.lcAll != nullptr ? row.lcAll : "(unset)"));
        LocaleEnvironment environment(row.lang, row.lcAll);
        EXPECT_EQ(msg_locale_is_utf8(), row.utf8);
    }
}

// Compares the process locale queried with setlocale before and after. newlocale and nl_langinfo_l
// must not switch the process to the environment's locale.
TEST(MsgCatalogTest, MsgLocaleIsUtf8LeavesTheProcessLocaleAlone) {
    LocaleEnvironment environment("de_DE.UTF-8", "C.UTF-8");
    std::string before = setlocale(LC_ALL, nullptr);
    EXPECT_TRUE(msg_locale_is_utf8());
    EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

// LANG "<code>.UTF-8" names UTF-8 in its codeset, so the UTF-8 table is expected. The bare code
// names no codeset, so the legacy bytes are expected. Both are compared with the source file,
// after substituting "ARG".
TEST(MsgCatalogTest, GetMsgFormatsEveryMessageOfEveryLanguageInBothEncodings) {
    for (int i = 0; i < language_rows; ++i) {
        SCOPED_TRACE(languages[i].code);
        std::vector<std::string> source = read_language_file(languages[i].code);
        ASSERT_EQ(source.size(), static_cast<std::size_t>(msg_last_index + 1));
        std::string code = languages[i].code;
        {
            LocaleEnvironment environment((code + ".UTF-8").c_str());
            for (int index = 1; index <= msg_last_index; ++index) {
                EXPECT_EQ(fetch(index, "ARG"), replace_placeholder(source[index], "ARG")) << "UTF-8 " << index;
            }
        }
        {
            LocaleEnvironment environment(code.c_str());
            for (int index = 1; index <= msg_last_index; ++index) {
                std::optional<std::string> legacy = convert(source[index], "UTF-8", languages[i].encoding);
                ASSERT_TRUE(legacy.has_value());
                EXPECT_EQ(fetch(index, "ARG"), replace_placeholder(*legacy, "ARG")) << "legacy " << index;
            }
        }
    }
}

// Index 9 has no placeholder, so a null argument changes nothing. The result must be the EUC-JP
// bytes, not the English fallback.
TEST(MsgCatalogTest, EucJpLangGetsTheEucJpSearchText) {
    LocaleEnvironment environment("ja_JP.eucJP");
    std::vector<std::string> source = read_language_file("ja");
    ASSERT_EQ(source.size(), static_cast<std::size_t>(msg_last_index + 1));
    std::optional<std::string> expected = convert(source[9], "UTF-8", "EUC-JP");
    ASSERT_TRUE(expected.has_value());
    std::string text = fetch(9, nullptr);
    EXPECT_EQ(text, *expected);
    EXPECT_TRUE(has_non_ascii(text));
    EXPECT_NE(text, english[9]);
}

TEST(MsgCatalogTest, Utf8LangGetsValidUtf8German) {
    LocaleEnvironment environment("de_DE.UTF-8");
    std::string text = fetch(3, "X");
    // The literal is split after each hex escape because 'b' and 'f' are hex digits: "\xBCb" would
    // be read as one escape.
    EXPECT_EQ(text, "X wird \xC3\xBC" "berpr\xC3\xBC" "ft");
    // A successful conversion to UTF-32LE confirms that the bytes are valid UTF-8.
    EXPECT_TRUE(convert(text, "UTF-8", "UTF-32LE").has_value());
}

TEST(MsgCatalogTest, LegacyLangGetsIso88591German) {
    LocaleEnvironment environment("de_DE");
    std::string text = fetch(3, "X");
    // In ISO-8859-1 the u-umlaut is the single byte 0xFC.
    EXPECT_EQ(text, "X wird \xFC" "berpr\xFC" "ft");
}

TEST(MsgCatalogTest, LcAllWithUtf8CodesetGetsUtf8EvenForALegacyLang) {
    // Skips the test when C.UTF-8 is missing, since without it the C library cannot report a UTF-8
    // codeset from LC_ALL.
    locale_t probe = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (probe == static_cast<locale_t>(nullptr)) {
        GTEST_SKIP() << "this C library has no C.UTF-8 locale";
    }
    freelocale(probe);
    LocaleEnvironment environment("de_DE", "C.UTF-8");
    EXPECT_EQ(fetch(3, "X"), "X wird \xC3\xBC" "berpr\xC3\xBC" "ft");
}

// get_locale and msg_locale_is_utf8 read the environment on each call, so changing LANG inside the
// scope takes effect at once. The destructor still restores the saved value.
TEST(MsgCatalogTest, LangChangeTakesEffectAtTheNextFetch) {
    LocaleEnvironment environment("en_US");
    EXPECT_EQ(fetch(29, nullptr), "The JVM is not valid.");
    LocaleEnvironment::assign("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(fetch(29, nullptr), "La JVM n'est pas valide.");
}

TEST(MsgCatalogTest, IndexOutsideTheCatalogGivesTheErrorText) {
    struct Row {
        int index;
        std::string text;
    };
    const Row rows[] = {
        {msg_last_index + 1, "Error displaying message: id(" + std::to_string(msg_last_index + 1) + ")"},  // first index past the table
        {1000, "Error displaying message: id(1000)"},                // far past it
        {-1, "Error displaying message: id(-1)"},                    // negative: no table lookup
        {INT_MIN, "Error displaying message: id(-2147483648)"},      // most negative
        {INT_MAX, "Error displaying message: id(2147483647)"},       // largest
    };
    // The error text comes straight from format_msg's own snprintf and does not come from a table,
    // so a German UTF-8 locale still gives English.
    LocaleEnvironment environment("de_DE.UTF-8");  // the error text is English in every language
    for (const Row& row : rows) {
        EXPECT_EQ(fetch(row.index, "JVM"), row.text);
    }
}

TEST(MsgCatalogTest, IndexZeroGivesTheLanguageCode) {
    // "pt_BR" is chosen in the first pass, and index 0 goes through snprintf like any other entry.
    LocaleEnvironment environment("pt_BR.ISO8859-1");
    EXPECT_EQ(fetch(0, nullptr), "pt_BR");
}

TEST(MsgCatalogTest, PlaceholderTakesTheArgument) {
    // With LANG unset, get_locale returns 0, which is English.
    LocaleEnvironment environment(nullptr);
    EXPECT_EQ(fetch(10, "JVM"), "Searching for JVM");
    EXPECT_EQ(fetch(1, "Quillfen"), "Initializing Quillfen Installer...");
}

TEST(MsgCatalogTest, MessageWithoutPlaceholderIgnoresTheArgument) {
    // snprintf ignores an argument that the text has no directive for.
    LocaleEnvironment environment("C");
    EXPECT_EQ(fetch(4, "JVM"), "No Java(tm) Virtual Machine was found.");
}

TEST(MsgCatalogTest, NullArgumentFillsThePlaceholderWithNothing) {
    LocaleEnvironment environment("en_US");
    EXPECT_EQ(fetch(10, nullptr), "Searching for ");
}

TEST(MsgCatalogTest, SplashTextIsFetchedUnchanged) {
    // An empty LANG matches no code, so English is chosen. snprintf copies the backslash-n pairs
    // as they are.
    LocaleEnvironment environment("");
    EXPECT_EQ(fetch(35, nullptr), english[35]);
}

TEST(MsgCatalogTest, LongArgumentIsCutToTheBuffer) {
    LocaleEnvironment environment("en_US");
    const std::string argument(5000, 'x');
    // unique_ptr<char[]> frees the buffer with delete[], as get_msg requires.
    std::unique_ptr<char[]> text(get_msg(10, const_cast<char*>(argument.c_str())));
    ASSERT_EQ(std::strlen(text.get()), static_cast<std::size_t>(msg_buffer_size - 1));
    // The result has 1023 bytes: the 14 of "Searching for " plus the first 1009 characters of the
    // argument.
    EXPECT_EQ(std::string(text.get()), "Searching for " + argument.substr(0, msg_buffer_size - 1 - 14));
}

TEST(MsgCatalogTest, CutInUtf8ModeNeverSplitsACharacter) {
    LocaleEnvironment environment("en_US.UTF-8");
    std::string argument;
    for (int i = 0; i < 600; ++i) {
        argument += "\xC3\xA4";  // a-umlaut, two bytes
    }
    // "Searching for " leaves 1009 bytes: the 505th character would be split.
    std::string text = fetch(10, argument.c_str());
    // snprintf stops at 1023 bytes, which ends on the lead byte 0xC3 of a character.
    // drop_partial_utf8_tail removes that byte, leaving 1022.
    EXPECT_EQ(text.size(), static_cast<std::size_t>(msg_buffer_size - 2));
    EXPECT_EQ(text, "Searching for " + argument.substr(0, msg_buffer_size - 2 - 14));
    EXPECT_TRUE(convert(text, "UTF-8", "UTF-32LE").has_value());
}

TEST(MsgCatalogTest, BufferIsZeroFilledBeyondTheText) {
    LocaleEnvironment environment("en_US");
    // Index 18 is "." in English. Every byte after it must be zero because the buffer is
    // value-initialized by new[]().
    std::unique_ptr<char[]> text(get_msg(18, nullptr));
    ASSERT_STREQ(text.get(), ".");
    for (int i = 1; i < msg_buffer_size; ++i) {
        ASSERT_EQ(text[i], '\0') << "byte " << i;
    }
}

TEST(MsgCatalogTest, OwnedVariantGivesTheSameText) {
    // "ko_KR.UTF-8" matches no code in the first pass and then "ko" in the second. Its codeset
    // selects the UTF-8 table.
    LocaleEnvironment environment("ko_KR.UTF-8");
    std::unique_ptr<char[]> owned = get_msg_owned(5, "Quillfen");
    EXPECT_EQ(std::string(owned.get()), fetch(5, "Quillfen"));
    EXPECT_EQ(std::string(owned.get()), "Quillfen 설치 프로그램을 시작할 수 없습니다.");
}
