#pragma once
// A parsed tag file: uniquely named tags, each with an ordered list of string
// values, read from a whole file or a region of one and written back in the
// same format. Lookups never throw.

#include <cstdio>
#include <string>
#include <unordered_map>

#include "base/generic_deque.h"
#include "base/sstring.h"
#include "base/string_deque.h"
#include "tagfile/tag_file_entry.h"

class TagFile;
using TagFileEntryPtrDeque = GenericDeque<TagFileEntry>;
using TagFilePtrDeque = GenericDeque<TagFile>;

class TagFile {
public:
    TagFile() = default;
    // Loads the whole file; throws "Unable to load input file: <path>" when it cannot be opened.
    explicit TagFile(const SString& path);
    virtual ~TagFile() = default;
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;

    // Reads tags from `offset`; a negative length reads to the end of the file.
    // With a length, no tag line is started at or past offset + length. Syntax
    // errors are logged and thrown; the stream stays the caller's.
    void load(FILE* file, const SString& name, long offset, long length);
    bool isLoaded() const { return m_loaded; }
    const SString& getFileName() const { return m_fileName; }

    // The value at index, or empty when the tag or the value is absent.
    SString getTagValue(const char* name, unsigned index) const;
    unsigned getTagValueCount(const char* name) const;
    // The first value read as "%hd": non-zero is true; empty or not a number gives the default.
    bool getBoolTagValue(const char* name, bool defaultValue) const;
    // The tag's own value list, or null.
    StringDeque* getValue(const char* name) const;
    // The line load read the tag's name on, and the line of its value at
    // index, counted as in syntax errors (from the start of the region for
    // an embedded file); 0 when the tag or value is absent or was set by a
    // program.
    long getTagLine(const char* name) const;
    long getValueLine(const char* name, unsigned index) const;

    void setTagValue(const char* name, const SString& value);
    void appendTagValue(const char* name, const SString& value);
    void setBoolTagValue(const char* name, bool value);
    void removeValue(const char* name);
    // Sets JVM_HOME, JVM_FILE and JVM_TEMP of a generated JVM descriptor.
    void setDynamicJVMTags(const SString& home, const SString& file, bool temp);

    // Creates or truncates `path` and writes every tag that has a value; an
    // unwritable path writes nothing and raises nothing. A symbolic link at
    // `path` is never written through. Returns 0 when the whole file was
    // written and closed, else the errno of the failure (ELOOP for a link),
    // for callers that must not hand on a file that is incomplete.
    int write(const SString& path) const;
    // The text write puts into a file.
    SString toText() const;

    // The tags in file order.
    const TagFileEntryPtrDeque& tags() const { return m_tags; }

private:
    TagFileEntry* findEntry(const char* name) const;
    long findIndex(const char* name) const;
    void readLine(FILE* file, SString& line);
    void logSyntaxError(const SString& detail, const SString& fileName, long lineNumber);

    TagFileEntryPtrDeque m_tags;
    // Name lookup without a scan: large descriptor sets must not load in quadratic time.
    std::unordered_map<std::string, TagFileEntry*> m_byName;
    bool m_loaded = false;
    long m_lineNumber = 0;
    SString m_fileName;
};
