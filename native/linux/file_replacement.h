#ifndef NATIVE_LINUX_FILE_REPLACEMENT_H
#define NATIVE_LINUX_FILE_REPLACEMENT_H

#include "file_descriptor.h"

#include <climits>
#include <cstddef>
#include <sys/stat.h>

// A new version of a file, written as a private copy in the file's own
// directory and renamed over the file only when complete: readers see the
// old file or the new one, never a part, and on any failure the file stays
// exactly as it was. Every call that fails returns false with errno set.
class FileReplacement {
public:
    // Prepares to replace name in directory; nothing is created yet.
    FileReplacement(const char* directory, const char* name);
    // Removes the copy unless it was put in place; errno is kept.
    ~FileReplacement();

    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the empty copy: a new directory entry of its own (never an
    // existing one, never through a symbolic link) with mode 0600.
    bool create();

    // Appends all of data to the copy.
    bool write(const char* data, size_t size);

    // Gives the copy the owner, group and permission bits of original and
    // the SELinux context of the file open as originalFd (when it has one),
    // forces it to disk and renames it over the file.
    bool replace(int originalFd, const struct stat& original);

private:
    char m_directory[PATH_MAX];
    char m_target[PATH_MAX];
    char m_copy[PATH_MAX];
    FileDescriptor m_fd;
    bool m_created;
};

#endif
