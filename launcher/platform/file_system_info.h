#pragma once
// What the file system that holds a directory offers the files written there:
// free space, block size, and whether programs may run from it.

#include <sys/statvfs.h>

#include "base/sstring.h"

class FileSystemInfo {
public:
    // Where to write instead, as the message of requireRoom says it.
    enum Remedy {
        REMEDY_TEMP_DIRECTORY,    // -qf:tempdir and a directory with more free space
        REMEDY_CURRENT_DIRECTORY, // another current directory for -qf:extract
    };

    // statvfs of `directory` (empty: the current directory). When that fails
    // nothing is known, and the answers below are the ones that let writing go
    // ahead: the write itself then reports what goes wrong.
    explicit FileSystemInfo(const SString& directory);

    bool known() const { return m_known; }
    // Bytes that may still be written there: the blocks available to
    // unprivileged users. Root's reserve is left out: it is there to keep the
    // system running, and a file system may hold it back from root as well.
    unsigned long long freeBytes() const;
    // The room a file of `size` bytes takes there: whole blocks.
    unsigned long long roomFor(unsigned long long size) const;
    // The allocation unit; 1 when unknown.
    unsigned long long blockSize() const;
    // False on a file system mounted noexec.
    bool allowsPrograms() const;

    // Throws LauncherException when `needed` bytes exceed freeBytes(), with
    // the console text that names `shownDirectory`, both amounts and the
    // remedy. Nothing when the space is unknown.
    void requireRoom(unsigned long long needed, const SString& shownDirectory, Remedy remedy) const;

private:
    bool m_known = false;
    struct statvfs m_stat;
};
