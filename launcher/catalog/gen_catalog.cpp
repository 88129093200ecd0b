// Build-time generator of the message catalog's data.
//
//   gen_catalog <output.cpp> <language dir> <code>=<encoding> ...
//
// Reads <language dir>/<code>.txt (UTF-8, format in lang/README.md) for every
// language in catalog order, converts each text to the language's legacy
// encoding with iconv, and writes a C++ source with the legacy tables
// (unixlauncher_msg_<code>, msg_locale_table), the UTF-8 tables
// (msg_locale_table_utf8) and the encoding names (msg_locale_encoding).
// The first language is the reference: every other language must use the
// same printf directives, the same number of literal "\n" pairs and the same
// trailing blank in each entry.
//
// Any problem is reported as "file:line: problem" and nothing is written, so
// the build stops instead of shipping a broken or lossy catalog. The launcher
// itself never needs iconv; only this tool (and the tests) do.

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Number of entries each language file must define. Every per-language vector has message_count +
// 1 slots, so that index 0 stays free for the language code. The generated source asserts that
// this equals msg_last_index.
constexpr int message_count = 60;

// Filled in stages: main sets code, encoding and path, read_language fills utf8 and lines, and
// convert_language fills legacy and converted. lines[index] == 0 means the entry was never read.
// converted[index] tells compare_with_reference which entries passed the earlier checks.
struct Language {
    std::string code;
    std::string encoding;
    std::string path;
    std::vector<std::string> utf8 = std::vector<std::string>(message_count + 1);
    std::vector<std::string> legacy = std::vector<std::string>(message_count + 1);
    std::vector<int> lines = std::vector<int>(message_count + 1, 0);
    std::vector<bool> converted = std::vector<bool>(message_count + 1, false);
};

// One iconv conversion descriptor, closed with the object.
class Conversion {
public:
    // iconv_open yields (iconv_t)-1 on failure, and the object is still built in that case, so
    // callers must test valid() before calling convert.
    Conversion(const std::string& to, const std::string& from)
        : m_handle(iconv_open(to.c_str(), from.c_str())) {}
    ~Conversion() {
        if (valid()) {
            iconv_close(m_handle);
        }
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`; false with `problem` set when a character has no
    // exact counterpart or the input is malformed.
    bool convert(const std::string& in, std::string& out, std::string& problem) {
        // Resets the shift state, so that a stateful encoding starts each text from its initial
        // state even though one descriptor converts all of a language's messages.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> input(in.begin(), in.end());
        // Allows four output bytes per input byte plus slack. If the output still runs short,
        // iconv fails with E2BIG, and that is reported like any other conversion error rather than
        // retried with a larger buffer.
        std::vector<char> output(in.size() * 4 + 16);
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        char* outPtr = output.data();
        std::size_t outLeft = output.size();
        std::size_t result = iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft);
        if (result == static_cast<std::size_t>(-1)) {
            int error = errno;
            std::ostringstream text;
            // After a failure iconv leaves inPtr at the first byte it could not consume, so this
            // is the offset of the offending byte within the copied input.
            text << "cannot convert the byte at offset " << (inPtr - input.data()) << " of \"" << in
                 << "\": " << std::strerror(error);
            problem = text.str();
            return false;
        }
        // A positive result counts irreversible conversions, that is, characters replaced by some
        // substitute. The generator refuses them because the catalog would silently change the
        // text.
        if (result != 0) {
            problem = "\"" + in + "\" converts only approximately";
            return false;
        }
        // The call with a null input asks iconv to write any closing shift sequence, so the output
        // ends in the initial state.
        if (iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            problem = std::string("cannot finish the conversion: ") + std::strerror(errno);
            return false;
        }
        // outPtr has advanced past the last byte written, so this copies exactly the converted
        // bytes.
        out.assign(output.data(), outPtr);
        return true;
    }

private:
    iconv_t m_handle;
};

// Collects every problem instead of stopping at the first, so one run reports all bad entries.
// main writes no output while this list holds anything.
class ErrorList {
public:
    void add(const std::string& where, const std::string& what) { m_errors.push_back(where + ": " + what); }
    bool empty() const { return m_errors.empty(); }
    void print() const {
        for (const std::string& error : m_errors) {
            std::cerr << "gen_catalog: " << error << '\n';
        }
    }

private:
    std::vector<std::string> m_errors;
};

// Gives file:line for an entry, using the line on which read_language found it. This is only
// meaningful for entries that were read (lines[index] != 0).
std::string location(const Language& language, int index) {
    return language.path + ":" + std::to_string(language.lines[index]);
}

// The printf directives of a text; anything but "%s" is recorded as an error.
std::vector<std::string> directives(const std::string& text, std::string& problem) {
    // Each '%' together with the character after it forms one directive. "%%" is therefore
    // reported as a bad directive, and a '%' at the very end yields the one-character directive
    // "%". Only the last bad directive remains in problem.
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        std::string directive = text.substr(i, 2);
        if (directive != "%s") {
            problem = "only \"%s\" may appear as a directive, found \"" + directive + "\"";
        }
        found.push_back(directive);
        // Skips the character after '%', so "%s%s" gives two directives and "%%s" gives "%%" and
        // then plain text.
        ++i;
    }
    return found;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes after the whole match, so matches never overlap: a text holding two
    // backslash-n pairs in a row counts 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool ends_with_blank(const std::string& text) { return !text.empty() && text.back() == ' '; }

// Accepts lines of the form: optional blanks, a decimal index, blanks, and a quoted text running
// from the first to the last double quote on the line. Only blanks or a CR may follow the closing
// quote. Blank lines and lines whose first non-blank character is '#' are skipped.
void read_language(Language& language, ErrorList& errors) {
    std::ifstream file(language.path, std::ios::binary);
    if (!file) {
        errors.add(language.path, std::string("cannot open: ") + std::strerror(errno));
        return;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::string where = language.path + ":" + std::to_string(lineNumber);
        // '\r' is included here and after the closing quote so that files with CRLF line ends
        // parse the same way as LF files.
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        std::size_t digitsEnd = line.find_first_not_of("0123456789", start);
        std::size_t open = line.find('"');
        std::size_t close = line.rfind('"');
        // Rejects a line that has no leading digits, that is all digits, that has no quote or only
        // one, that has anything but blanks between the index and the opening quote, or that has
        // anything but whitespace after the last quote. Quotes inside the text are allowed because
        // close comes from rfind.
        if (digitsEnd == start || digitsEnd == std::string::npos || open == std::string::npos ||
            open == close || line.find_first_not_of(" \t", digitsEnd) != open ||
            line.find_first_not_of(" \t\r", close + 1) != std::string::npos) {
            errors.add(where, "expected: <index> \"<text>\"");
            continue;
        }
        // Three digits are plenty and keep stoi clear of overflow.
        int index = digitsEnd - start > 3 ? -1 : std::stoi(line.substr(start, digitsEnd - start));
        if (index < 1 || index > message_count) {
            errors.add(where, "index " + std::to_string(index) + " is outside 1 ... " + std::to_string(message_count));
            continue;
        }
        // The first occurrence of an index is kept. Each later one is an error that names the line
        // where the index was first given.
        if (language.lines[index] != 0) {
            errors.add(where, "index " + std::to_string(index) + " was already given on line " +
                                  std::to_string(language.lines[index]));
            continue;
        }
        std::string text = line.substr(open + 1, close - open - 1);
        // Only the first control byte of an entry is reported. The entry is still stored and its
        // line recorded, so it is not also reported as missing.
        for (char c : text) {
            unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                errors.add(where, "control characters are not allowed in a message");
                break;
            }
        }
        language.utf8[index] = text;
        language.lines[index] = lineNumber;
    }
    // Each index that no line supplied is reported once, against the file as a whole, since it has
    // no line of its own.
    for (int index = 1; index <= message_count; ++index) {
        if (language.lines[index] == 0) {
            errors.add(language.path, "message " + std::to_string(index) + " is missing");
        }
    }
}

// Uses one descriptor for each direction. Converting back and comparing catches conversions that
// iconv accepts but that do not reproduce the UTF-8 source exactly.
void convert_language(Language& language, ErrorList& errors) {
    Conversion there(language.encoding, "UTF-8");
    Conversion back("UTF-8", language.encoding);
    if (!there.valid() || !back.valid()) {
        errors.add(language.path, "iconv does not know the encoding " + language.encoding);
        return;
    }
    for (int index = 1; index <= message_count; ++index) {
        // Skips entries that read_language never stored; they have already been reported as
        // missing.
        if (language.lines[index] == 0) {
            continue;
        }
        std::string problem;
        std::string legacy;
        std::string again;
        if (!there.convert(language.utf8[index], legacy, problem)) {
            errors.add(location(language, index), "not representable in " + language.encoding + ": " + problem);
            continue;
        }
        if (!back.convert(legacy, again, problem) || again != language.utf8[index]) {
            errors.add(location(language, index), "does not survive the round trip through " + language.encoding);
            continue;
        }
        // A zero byte would end the C string early once the text sits in the generated table.
        if (legacy.find('\0') != std::string::npos) {
            errors.add(location(language, index), "converts to a text with a zero byte");
            continue;
        }
        language.legacy[index] = legacy;
        language.converted[index] = true;
    }
}

// main also calls this with the reference itself. The comparisons are then trivially equal, but
// the check for non-"%s" directives still runs on the reference's texts.
void compare_with_reference(const Language& language, const Language& reference, ErrorList& errors) {
    for (int index = 1; index <= message_count; ++index) {
        if (!language.converted[index] || !reference.converted[index]) {
            continue;  // already reported
        }
        const std::string& text = language.utf8[index];
        const std::string& model = reference.utf8[index];
        std::string problem;
        std::vector<std::string> own = directives(text, problem);
        if (!problem.empty()) {
            errors.add(location(language, index), problem);
        }
        std::string ignored;
        // The reference's own directive problems are discarded here because they are reported when
        // the reference is compared with itself.
        if (own != directives(model, ignored)) {
            errors.add(location(language, index), "must have the same %s placeholders as \"" + model + "\"");
        }
        // The legacy bytes are scanned as they are, so an encoding that produced a '%' byte, or
        // absorbed one into a multi-byte character, would change what printf sees at run time.
        if (directives(language.legacy[index], ignored) != own) {
            errors.add(location(language, index), "the encoded text changes the placeholders");
        }
        // The files write line breaks as a literal backslash followed by n. The generated table
        // keeps these two characters, so only their count is compared.
        if (count_of(text, "\\n") != count_of(model, "\\n")) {
            errors.add(location(language, index), "must have as many \\n pairs as \"" + model + "\"");
        }
        if (ends_with_blank(text) != ends_with_blank(model)) {
            errors.add(location(language, index),
                       ends_with_blank(model) ? "must end with a blank like \"" + model + "\""
                                              : "must not end with a blank, unlike \"" + model + "\"");
        }
    }
}

std::string c_literal(const std::string& bytes) {
    std::string literal = "\"";
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '?') {
            literal += '\\';
            literal += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            literal += c;
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            literal += octal;
        }
    }
    return literal + "\"";
}

// The code becomes part of C++ identifiers such as unixlauncher_msg_<code>, so only ASCII letters
// and '_' are accepted, and the code must not be empty.
bool valid_code(const std::string& code) {
    if (code.empty()) {
        return false;
    }
    for (char c : code) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) {
            return false;
        }
    }
    return true;
}

// Each table holds the language code at element 0, the texts at 1 ... message_count, and a closing
// nullptr, which adds up to msg_last_index + 2 elements. The comment line shows the UTF-8 source
// even above legacy tables.
void write_table(std::ostream& out, const Language& language, const std::vector<std::string>& texts,
                 const std::string& declaration) {
    out << declaration << "[msg_last_index + 2] = {\n";
    out << "    " << c_literal(language.code) << ",\n";
    for (int index = 1; index <= message_count; ++index) {
        // The comment is quoted so that it can never end in a line-splicing backslash.
        out << "    // " << index << ": \"" << language.utf8[index] << "\"\n";
        out << "    " << c_literal(texts[index]) << ",\n";
    }
    out << "    nullptr,\n};\n\n";
}

// Legacy tables get external linkage to match the header's declarations. The UTF-8 tables are
// placed in an unnamed namespace and are reachable only through msg_locale_table_utf8. The
// static_asserts make the compile fail if the header's counts disagree with this run's languages
// or message_count.
void write_source(std::ostream& out, const std::vector<Language>& languages) {
    out << "// Generated by gen_catalog from the files in catalog/lang; edit those instead.\n"
        << "#include \"catalog/msg_catalog.h\"\n\n"
        << "static_assert(" << languages.size() << " == msg_language_count, "
        << "\"the language list and msg_language_count disagree\");\n"
        << "static_assert(" << message_count << " == msg_last_index, "
        << "\"the message count and msg_last_index disagree\");\n\n";
    for (const Language& language : languages) {
        out << "// " << language.code << ", stored as " << language.encoding << "\n";
        write_table(out, language, language.legacy, "extern const char* const unixlauncher_msg_" + language.code);
    }
    out << "namespace {\n\n";
    for (const Language& language : languages) {
        out << "// " << language.code << ", UTF-8\n";
        write_table(out, language, language.utf8, "const char* const unixlauncher_msg_" + language.code + "_utf8");
    }
    out << "}  // namespace\n\n";
    out << "extern const char* const* const msg_locale_table[msg_language_count + 1] = {\n";
    for (const Language& language : languages) {
        out << "    unixlauncher_msg_" << language.code << ",\n";
    }
    out << "    nullptr,\n};\n\n";
    out << "extern const char* const* const msg_locale_table_utf8[msg_language_count + 1] = {\n";
    for (const Language& language : languages) {
        out << "    unixlauncher_msg_" << language.code << "_utf8,\n";
    }
    out << "    nullptr,\n};\n\n";
    out << "extern const char* const msg_locale_encoding[msg_language_count + 1] = {\n";
    for (const Language& language : languages) {
        out << "    " << c_literal(language.encoding) << ",\n";
    }
    out << "    nullptr,\n};\n";
}

}  // namespace

// Returns 2 for a usage error, 1 for any reported problem or I/O failure, and 0 after the output
// has been renamed into place.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: gen_catalog <output.cpp> <language dir> <code>=<encoding> ...\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string directory = argv[2];
    ErrorList errors;
    std::vector<Language> languages;
    for (int i = 3; i < argc; ++i) {
        std::string spec = argv[i];
        std::size_t equals = spec.find('=');
        Language language;
        language.code = spec.substr(0, equals);
        // When there is no '=', substr returns the whole spec as the code, so the npos test is
        // needed. A spec ending in '=' has an empty encoding and is rejected as well.
        if (equals == std::string::npos || !valid_code(language.code) || equals + 1 == spec.size()) {
            errors.add(spec, "expected <code>=<encoding> with a code of letters and '_'");
            continue;
        }
        language.encoding = spec.substr(equals + 1);
        language.path = directory + "/" + language.code + ".txt";
        languages.push_back(language);
    }
    // Every language is read and converted before any comparison, because compare_with_reference
    // needs the reference's converted flags.
    for (Language& language : languages) {
        read_language(language, errors);
        convert_language(language, errors);
    }
    // languages.front() is used only inside the loop body, which never runs when languages is
    // empty. In that case every spec was rejected and errors is already non-empty.
    for (const Language& language : languages) {
        compare_with_reference(language, languages.front(), errors);
    }
    if (!errors.empty()) {
        errors.print();
        return 1;
    }

    // Write beside the target and rename, so an interrupted run leaves no
    // half-written source that a later build would take for finished.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::cerr << "gen_catalog: cannot create " << temporary << ": " << std::strerror(errno) << '\n';
            return 1;
        }
        write_source(out, languages);
        // Flushing before the state check makes buffered write errors show up here rather than
        // being lost at close.
        out.flush();
        if (!out) {
            std::cerr << "gen_catalog: cannot write " << temporary << '\n';
            out.close();
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // On POSIX, rename replaces an existing output in one step, so a reader sees either the old
    // file or the complete new one.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "gen_catalog: cannot rename " << temporary << " to " << output << ": "
                  << std::strerror(errno) << '\n';
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
