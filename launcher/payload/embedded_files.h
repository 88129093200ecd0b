#pragma once
// The launcher file a run works from, as the parts below the launcher see
// it: where it lies and the entries of its index. The launcher's input files
// implement it; a test names a launcher file of its own.

#include "base/sstring.h"

class FileIndexEntry;

class EmbeddedFiles {
public:
    virtual ~EmbeddedFiles() = default;

    // The absolute path of the launcher file; empty when there is none.
    virtual SString getLauncherFileName() const = 0;
    virtual long getFileCount() const = 0;
    // The entry at an index position, or null.
    virtual const FileIndexEntry* getFileAt(long index) const = 0;
};
