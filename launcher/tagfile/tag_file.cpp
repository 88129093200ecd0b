/*
 * Parses tag files, where a line is either `name: value` or `name:` followed by one value per line
 * up to a `/:` line, and writes them back in that form. Entries are owned in file order by m_tags
 * and found by name through m_byName, which holds pointers to the same entries, so every change
 * has to touch both. Each entry keeps the line of its tag and of each value for later messages. A
 * tag that appears again replaces the earlier one and moves to the end of the order.
 */
#include "tagfile/tag_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_ptr.h"
#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "log/log.h"

namespace {
// A block value ends at a line equal to this, raw or quoted.
const char kCompleter[] = "/:";

// Empty values, values with whitespace at either end and values holding a quote are written quoted
// by toText.
bool needsQuotes(const SString& value) {
    if (value.empty())
        return true;
    if (isWhitespace(value[0]) || isWhitespace(value[value.length() - 1]))
        return true;
    return value.find('"') != SString::npos;
}

// Each quote is written twice inside the quoted form, e.g. a"b becomes a""b.
SString doubledQuotes(const SString& value) {
    SString out;
    for (unsigned i = 0; i < value.length(); ++i) {
        out += value[i];
        if (value[i] == '"')
            out += '"';
    }
    return out;
}
} // namespace

// Offset 0 and length -1 read the whole file; a file that cannot be opened throws before parsing.
TagFile::TagFile(const SString& path) {
    FilePtr file(std::fopen(path.c_str(), "r"));
    if (!file)
        throw LauncherException("Unable to load input file: " + path);
    load(file.get(), path, 0, -1);
}

// Every line counts, empty ones too, so m_lineNumber matches the line in the file.
void TagFile::readLine(FILE* file, SString& line) {
    line.erase();
    readLineFromStream(file, line);
    ++m_lineNumber;
}

// Logs the message with control characters escaped and throws the raw one, so it never returns to
// its caller.
void TagFile::logSyntaxError(const SString& detail, const SString& fileName, long lineNumber) {
    SString message = "Syntax error in " + fileName + " at line " + convertToString(lineNumber) + " ==> " + detail;
    Log::write(escapeControlChars(message), LOG_ERROR);
    throw LauncherException(message);
}

// Reads only lines that start before offset + length bytes (to the end of file when length is
// negative); the last such line is read whole even if it runs past that end.
void TagFile::load(FILE* file, const SString& name, long offset, long length) {
    m_fileName = name;
    m_lineNumber = 0;
    if (std::fseek(file, offset, SEEK_SET) != 0)
        throw LauncherException("Unable to read tag file.");

    SString line;
    while (!std::feof(file) && (length < 0 || std::ftell(file) < offset + length)) {
        readLine(file, line);
        if (line.empty())
            continue;
        // The first colon splits name from value, so a value may itself contain colons.
        unsigned colon = line.find(':');
        if (colon == SString::npos)
            logSyntaxError("Missing colon at the end of the tag name.", m_fileName, m_lineNumber);

        SString tagName = line.substr(0, colon);
        trim(tagName, whitespaceChars);
        // Dropping any earlier entry first makes the repeated tag a new entry appended at the end
        // of m_tags.
        removeValue(tagName.c_str());

        // Text after the colon makes a one-line value: a quoted one is parsed from just past the
        // quote, anything else is taken as it stands to the line end.
        if (colon + 1 < line.length()) {
            unsigned pos = line.find_first_not_of(whitespaceChars, colon + 1);
            SString value;
            if (line[pos] == '"') {
                ++pos;
                value = parseStringArgument(line, pos, true);
            } else {
                value = line.substr(pos);
            }
            setTagValue(tagName.c_str(), value);
            TagFileEntry* entry = findEntry(tagName.c_str());
            entry->m_line = m_lineNumber;
            entry->m_valueLines.assign(1, m_lineNumber);
            continue;
        }

        // No text after the colon: every following non-empty line is one value until the
        // completer.
        long tagLine = m_lineNumber;
        bool completed = false;
        while (!std::feof(file)) {
            readLine(file, line);
            if (line.empty())
                continue;
            SString value = line;
            if (line[0] == '"') {
                unsigned pos = 1;
                value = parseStringArgument(line, pos, true);
                // A quoted line that parses to nothing is passed over and adds no value.
                if (value.empty())
                    continue;
            }
            if (value == kCompleter) {
                completed = true;
                break;
            }
            // The first value creates the entry again, since it was removed above; the entry keeps
            // the tag's line and gets one value line per value.
            appendTagValue(tagName.c_str(), value);
            TagFileEntry* entry = findEntry(tagName.c_str());
            entry->m_line = tagLine;
            entry->m_valueLines.push_back(m_lineNumber);
        }
        // Reaching end of file without `/:` is reported at the line of the tag.
        if (!completed)
            logSyntaxError("Missing /: tag completer.", m_fileName, tagLine);
    }
    // Set only when every line parsed, since each syntax error throws before this.
    m_loaded = true;
}

TagFileEntry* TagFile::findEntry(const char* name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

// Linear search of m_tags for the entry's pointer; -1 when the name is unknown.
long TagFile::findIndex(const char* name) const {
    const TagFileEntry* entry = findEntry(name);
    if (!entry)
        return -1;
    for (long i = 0; i < m_tags.size(); ++i) {
        if (m_tags.at(i) == entry)
            return i;
    }
    return -1;
}

SString TagFile::getTagValue(const char* name, unsigned index) const {
    const TagFileEntry* entry = findEntry(name);
    if (!entry)
        return SString();
    return entry->m_values->at(static_cast<long>(index));
}

unsigned TagFile::getTagValueCount(const char* name) const {
    const TagFileEntry* entry = findEntry(name);
    return entry ? static_cast<unsigned>(entry->m_values->size()) : 0;
}

// The first value read as a short: "2" gives true, "0" false, and an empty or non-numeric value
// gives defaultValue.
bool TagFile::getBoolTagValue(const char* name, bool defaultValue) const {
    SString value = getTagValue(name, 0);
    short number;
    if (value.empty() || !convertToShort(value, number))
        return defaultValue;
    return number != 0;
}

StringDeque* TagFile::getValue(const char* name) const {
    const TagFileEntry* entry = findEntry(name);
    return entry ? entry->m_values.get() : nullptr;
}

long TagFile::getTagLine(const char* name) const {
    const TagFileEntry* entry = findEntry(name);
    return entry ? entry->m_line : 0;
}

// 0 for an unknown tag or an index without a recorded line, e.g. a value set after loading.
long TagFile::getValueLine(const char* name, unsigned index) const {
    const TagFileEntry* entry = findEntry(name);
    if (!entry || index >= entry->m_valueLines.size())
        return 0;
    return entry->m_valueLines[index];
}

// A new entry goes into m_tags, which owns it, and into the map as a plain pointer; an existing
// one is cut to the single new value.
void TagFile::setTagValue(const char* name, const SString& value) {
    TagFileEntry* entry = findEntry(name);
    if (!entry) {
        auto created = std::make_unique<TagFileEntry>(SString(name));
        created->m_values->push_back(value);
        m_byName.emplace(name, created.get());
        m_tags.push_back(std::move(created));
        return;
    }
    // Line numbers from loading no longer describe the replaced value.
    entry->m_valueLines.clear();
    StringDeque& values = *entry->m_values;
    if (values.empty()) {
        values.push_back(value);
        return;
    }
    values.resize(1);
    values.at(0) = value;
}

// Adds no value line; load records those itself.
void TagFile::appendTagValue(const char* name, const SString& value) {
    TagFileEntry* entry = findEntry(name);
    if (!entry)
        setTagValue(name, value);
    else
        entry->m_values->push_back(value);
}

void TagFile::setBoolTagValue(const char* name, bool value) { setTagValue(name, value ? "1" : "0"); }

// Drops the entry from the map and the ordered list together, so neither keeps a pointer to a
// destroyed entry.
void TagFile::removeValue(const char* name) {
    long index = findIndex(name);
    if (index < 0)
        return;
    m_byName.erase(name);
    m_tags.erase(index);
}

void TagFile::setDynamicJVMTags(const SString& home, const SString& file, bool temp) {
    setTagValue("JVM_HOME", home);
    setTagValue("JVM_FILE", file);
    setBoolTagValue("JVM_TEMP", temp);
}

// Returns 0 on success or an errno value; an existing file is truncated and written over.
int TagFile::write(const SString& path) const {
    // The files written are the launcher's own (generated descriptors in the
    // temporary directory, input.tag): a link planted at the name must not
    // carry the write elsewhere.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    FilePtr file(::fdopen(fd, "w"));
    if (!file) {
        int error = errno;
        ::close(fd);
        return error;
    }
    FILE* out = file.get();
    // Cleared so that a stream error without an errno is reported as EIO.
    errno = 0;
    const SString text = toText();
    std::fwrite(text.c_str(), 1, text.length(), out);
    // A full disk often shows only when the buffer is flushed at the close.
    int error = std::ferror(out) ? (errno != 0 ? errno : EIO) : 0;
    // Released first so that FilePtr does not close the stream a second time; a close error counts
    // only when no error came before.
    if (std::fclose(file.release()) != 0 && error == 0)
        error = errno;
    return error;
}

// One value gives `A:  x`, several give `A:` followed by `  x` and `  y` on their own lines and a
// closing `/:`; entries with no values are left out.
SString TagFile::toText() const {
    SString text;
    for (long i = 0; i < m_tags.size(); ++i) {
        const TagFileEntry* entry = m_tags.at(i);
        const StringDeque& values = *entry->m_values;
        if (values.empty())
            continue;
        text += entry->m_name + ":";
        if (values.size() > 1)
            text += "\n";
        for (const SString& value : values) {
            if (needsQuotes(value))
                text += "  \"" + doubledQuotes(value) + "\"\n";
            else
                text += "  " + value + "\n";
        }
        if (values.size() > 1)
            text += "/:\n";
    }
    return text;
}
