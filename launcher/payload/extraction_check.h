#pragma once
// The checks made before embedded files are written: that they fit into the
// free space of the file system they go to, and, for a program, that it can
// run there. A check that fails ends the extraction before anything is
// written; running out of space during the write stays the write's error.

#include <vector>

#include "base/sstring.h"
#include "platform/file_system_info.h"

class EmbeddedFiles;
class FileIndexEntry;

class ExtractionCheck {
public:
    using Entries = std::vector<const FileIndexEntry*>;

    // Every entry of `files` (null entries left out), in index order.
    static Entries allEntries(const EmbeddedFiles& files);
    // The entries of `files` of one file type, in index order.
    static Entries entriesOfType(const EmbeddedFiles& files, int fileType);

    // The room the entries take on `fs`, written into a new directory: each
    // in whole blocks.
    static unsigned long long roomNeeded(const Entries& entries, const FileSystemInfo& fs);
    // The same written into the existing `directory` (empty: the current
    // one) under their names: less what each regular file that a write
    // replaces takes now.
    static unsigned long long roomNeededIn(const Entries& entries, const SString& directory, const FileSystemInfo& fs);

    // Throws LauncherException (console text: where, how much is needed, how
    // much is free, and the remedy) when the entries do not fit into the
    // free space of `directory` (empty: the current directory, which the
    // message names by its absolute path).
    static void requireRoom(const Entries& entries, const SString& directory, FileSystemInfo::Remedy remedy);

    // A new temporary subdirectory for the entries, made only once they are
    // known to fit into the temporary directory's free space.
    static SString makeTempDirectoryFor(const Entries& entries);
    // The same for a program that is run where it is written (and may
    // install more programs there): first the temporary directory is made
    // one where programs can run
    // (PlatformImpl::requireProgramsInTempDirectory).
    static SString makeTempDirectoryForProgram(const FileIndexEntry& program);
};
