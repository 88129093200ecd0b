#ifndef NATIVE_TEST_TMPFS_MOUNT_H
#define NATIVE_TEST_TMPFS_MOUNT_H

#include "file_descriptor.h"

#include <cstddef>
#include <string>

// A small tmpfs on a directory for the life of the object, seen only by this
// process and the children it starts meanwhile: the process moves into a
// private mount namespace, and back into its own when the object goes. The
// process must have a single thread (a test program does).
class TmpfsMount {
public:
    // Mounts a tmpfs of bytes (a multiple of the page size) on directory.
    // Throws std::runtime_error when that cannot be done.
    TmpfsMount(const std::string& directory, size_t bytes);
    // Unmounts it and returns to the original mount namespace.
    ~TmpfsMount();

    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Fills the file system with a file named filler until only bytesLeft (a
    // multiple of the page size) stay free. Throws std::runtime_error when
    // that cannot be done.
    void fill(const std::string& filler, size_t bytesLeft) const;

private:
    std::string m_directory;
    FileDescriptor m_originalNamespace;
};

#endif
