// Fuzz target: a whole launcher file. The input is written as the launcher
// file and read the way a run reads it: the trailer, the file index (and, for
// files that start like an ELF program, the program's own headers), the
// embedded tag files and the launch components built from them. Then every
// entry is extracted into a private directory, and mklauncher's inspector
// lists and checks the same file.
//
// Faults: any crash or sanitizer report; an exception other than
// LauncherException; an extraction that reports success but wrote more bytes
// than the entry's data in the file, or left any file but the ones it
// reported writing.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "base/launcher_exception.h"
#include "fuzz_sandbox.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "launcher_inspector.h"
#include "payload/file_index_entry.h"

namespace {

// Bytes of the entry's data that the file holds: what a successful
// extraction must have written, no more and no less.
long availableBytes(const FileIndexEntry& entry, long fileSize) {
    if (entry.getOffset() >= fileSize)
        return 0;
    long rest = fileSize - entry.getOffset();
    return entry.getLength() < rest ? entry.getLength() : rest;
}

void fault(const char* what, const FileIndexEntry& entry) {
    std::fprintf(stderr, "file index fuzzer: %s (entry %s, offset %ld, length %ld)\n", what,
                 entry.getFileName().c_str(), entry.getOffset(), entry.getLength());
    std::abort();
}

// Every entry below the sandbox must be the launcher file, one of the
// directories made here, or a file an extraction reported writing.
void checkNothingElseWritten(const FuzzSandbox& sandbox, const std::set<std::string>& written) {
    const std::set<std::string> known = {sandbox.launcherFile(), sandbox.tempDir(), sandbox.file("out"),
                                         sandbox.file("out/sub")};
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(sandbox.path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        if (!known.count(path) && !written.count(path)) {
            std::fprintf(stderr, "file index fuzzer: extraction left %s\n", path.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox& sandbox = FuzzSandbox::instance();
    sandbox.resetLauncher();
    sandbox.writeFile("setup.bin", data, size);

    LauncherInputFiles& files = Launcher::inputFiles();
    try {
        files.load(true);
    } catch (const LauncherException&) {
        // Entries read before the fault stay in the index: extract them too.
    }

    // One existing subdirectory, so that names with a directory part can succeed.
    sandbox.emptyDirectory("out");
    sandbox.emptyDirectory("out/sub");
    const std::string out = sandbox.file("out");
    const long fileSize = static_cast<long>(size);
    std::set<std::string> written;
    for (long i = 0; i < files.getFileCount(); ++i) {
        const FileIndexEntry* entry = files.getFileAt(i);
        SString path;
        try {
            path = entry->extract(SString(out.c_str()));
        } catch (const LauncherException&) {
            continue;
        }
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            fault("extraction reported a file it did not write", *entry);
        if (st.st_size != availableBytes(*entry, fileSize))
            fault("extracted size differs from the entry's bytes in the file", *entry);
        if (path.str().compare(0, out.size() + 1, out + "/") != 0)
            fault("extracted outside the target directory", *entry);
        // "out/./a" and "out/a" are one file.
        written.insert(std::filesystem::path(path.str()).lexically_normal().string());
    }
    checkNothingElseWritten(sandbox, written);
    files.reset();

    // The packer's inspector reads the same layout on its own account.
    LauncherInspector inspector(sandbox.launcherFile());
    std::ostringstream listing, summary, problems;
    try {
        inspector.list(listing);
    } catch (const LauncherException&) {
    }
    try {
        inspector.check(summary, problems);
    } catch (const LauncherException&) {
    }
    return 0;
}
