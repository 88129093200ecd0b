/*
 * Gathers file index entries from an EmbeddedFiles source, adds up the room they would take on a
 * file system in whole blocks, and stops the extraction through FileSystemInfo::requireRoom when
 * the free space is too small. allEntries and entriesOfType choose the entries. roomNeeded counts
 * them for a new directory, while roomNeededIn also subtracts what a regular file of the same name
 * already holds in the target. requireRoom and makeTempDirectoryFor run the check before any
 * directory or file is created, so a refusal leaves the target as it was.
 */
#include "payload/extraction_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "base/text_helpers.h"
#include "payload/embedded_files.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"

namespace {
// With a null buffer and size 0, getcwd lets the C library allocate a buffer of the length needed,
// and std::free releases it. If the call fails, "." stands in for the directory.
SString currentDirectory() {
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? SString(cwd.get()) : SString(".");
}

// The room a regular file at `path` takes now; the extraction writes into its
// blocks and frees those past the new end. Links and other kinds are never
// written through.
unsigned long long roomTakenBy(const SString& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    // st_blocks is counted in 512-byte units whatever the file system's block size is, so the
    // product is the bytes allocated now. For example, a 1-byte file on a file system with
    // 4096-byte blocks has st_blocks 8, which gives 4096.
    return static_cast<unsigned long long>(st.st_blocks) * 512ULL;
}

unsigned long long roomFor(const FileIndexEntry& entry, const FileSystemInfo& fs) {
    // A negative length is refused by the extraction itself.
    return fs.roomFor(entry.getLength() > 0 ? static_cast<unsigned long long>(entry.getLength()) : 0);
}
} // namespace

ExtractionCheck::Entries ExtractionCheck::allEntries(const EmbeddedFiles& files) {
    Entries entries;
    // getFileAt may return null for a position. Skipping those keeps nulls out of the result, so
    // the loops that follow dereference each entry without a check.
    for (long i = 0; i < files.getFileCount(); ++i)
        if (const FileIndexEntry* entry = files.getFileAt(i))
            entries.push_back(entry);
    return entries;
}

ExtractionCheck::Entries ExtractionCheck::entriesOfType(const EmbeddedFiles& files, int fileType) {
    Entries entries;
    // Filters the result of allEntries, so null entries are already gone and index order is kept.
    for (const FileIndexEntry* entry : allEntries(files))
        if (entry->getFileType() == fileType)
            entries.push_back(entry);
    return entries;
}

unsigned long long ExtractionCheck::roomNeeded(const Entries& entries, const FileSystemInfo& fs) {
    unsigned long long needed = 0;
    for (const FileIndexEntry* entry : entries)
        needed += roomFor(*entry, fs);
    return needed;
}

unsigned long long ExtractionCheck::roomNeededIn(const Entries& entries, const SString& directory,
                                                 const FileSystemInfo& fs) {
    unsigned long long needed = 0;
    for (const FileIndexEntry* entry : entries) {
        SString path = directory;
        appendPathSeparator(path);
        path += entry->getFileName();
        unsigned long long room = roomFor(*entry, fs);
        unsigned long long freed = roomTakenBy(path);
        // The clamp keeps the unsigned subtraction from wrapping when the old file is larger. An
        // entry of 5 blocks over an existing 3-block file adds 2 blocks; a 1-byte entry over a
        // 2-block file adds 0.
        needed += room > freed ? room - freed : 0;
    }
    return needed;
}

void ExtractionCheck::requireRoom(const Entries& entries, const SString& directory, FileSystemInfo::Remedy remedy) {
    FileSystemInfo fs(directory);
    // The FileSystemInfo is built from the directory as given, even when empty, while the message
    // names the absolute current directory.
    fs.requireRoom(roomNeededIn(entries, directory, fs), directory.empty() ? currentDirectory() : directory, remedy);
}

SString ExtractionCheck::makeTempDirectoryFor(const Entries& entries) {
    SString tempDir = PlatformImpl::getSystemTempDirectory();
    FileSystemInfo fs(tempDir);
    // The new directory takes a block of its own.
    fs.requireRoom(roomNeeded(entries, fs) + fs.blockSize(), tempDir, FileSystemInfo::REMEDY_TEMP_DIRECTORY);
    // Created only after requireRoom has returned, so a refusal leaves nothing new in the
    // temporary directory.
    return PlatformImpl::createTempSubDirectory();
}

SString ExtractionCheck::makeTempDirectoryForProgram(const FileIndexEntry& program) {
    // The check for programs comes before the room check; the test shows it refusing a noexec
    // mount with nothing written there.
    PlatformImpl::requireProgramsInTempDirectory();
    return makeTempDirectoryFor(Entries{&program});
}
