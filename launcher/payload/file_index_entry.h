#pragma once
// One entry of the launcher file's index, with its loading and extraction.

#include <cstdio>
#include <memory>

#include "base/generic_deque.h"
#include "base/sstring.h"
#include "tagfile/tag_file.h"

enum FileType {
    FILE_TYPE_INSTRUCTIONS = 0,
    FILE_TYPE_JVM = 1,
    FILE_TYPE_LAUNCH_SCRIPT = 2,
    FILE_TYPE_CLASSPATH = 3,
    FILE_TYPE_JVM_INSTALLER = 4,
    FILE_TYPE_VERIFY_CLASS = 5,
};

class FileIndexEntry {
public:
    FileIndexEntry() = default;

    // Reads one entry at the stream's position.
    void load(FILE* file);
    // Parses the entry's data as a tag file when its type is 0, 1 or 2.
    void loadTagFile(FILE* file);
    // Writes the entry's data, read from the launcher file it came from, into
    // `directory` (empty: the current directory) under the entry's name;
    // returns the path written.
    SString extract(const SString& directory) const;
    // The message of a failed write with errno `error`, naming the remedy.
    static SString writeErrorMessage(int error);

    int getFileType() const { return m_fileType; }
    long getFileId() const { return m_fileId; }
    long getLength() const { return m_length; }
    long getOffset() const { return m_offset; }
    const SString& getFileName() const { return m_fileName; }
    TagFile* getTagFile() const { return m_tagFile.get(); }

    int m_fileType = 0;
    std::unique_ptr<TagFile> m_tagFile;
    long m_fileId = -1;
    long m_length = 0;
    long m_offset = 0;
    SString m_fileName;
    // The launcher file whose index held the entry: extraction reads from it.
    SString m_launcherFileName;
};

using FileIndexEntryPtrDeque = GenericDeque<FileIndexEntry>;

// Reads up to `count` bytes; returns how many were read.
unsigned getBytes(FILE* file, char* buffer, unsigned count);
// One big-endian 32-bit value; throws `errorMessage` when fewer than 4 bytes remain.
long loadLongValue(FILE* file, const char* errorMessage);
// One big-endian 16-bit value; throws `errorMessage` when fewer than 2 bytes remain.
short loadShortValue(FILE* file, const char* errorMessage);
