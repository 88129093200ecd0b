#pragma once
// Walks a directory tree depth first with an explicit stack (no recursion, so
// any depth is fine), never following symbolic links to directories, and
// hands every other entry to processFile.

#include "base/sstring.h"
#include "base/string_deque.h"

class FileNavigator {
public:
    FileNavigator() = default;
    virtual ~FileNavigator() = default;
    FileNavigator(const FileNavigator&) = delete;
    FileNavigator& operator=(const FileNavigator&) = delete;

    // Walks the tree below `root` (the root itself may be a link to a
    // directory; nothing below it is followed). Subdirectories are visited
    // after the rest of their parent, the last one listed first. Directories
    // that cannot be read are passed over silently. Clears both lists first.
    // Returns true when processFile asked to stop.
    virtual bool process(const SString& root);
    // Called for each entry that is not a directory (links included); true stops the walk.
    virtual bool processFile(const SString& path) = 0;
    // Called for each directory before it is opened; true leaves it unread.
    virtual bool skipDirectory(const SString& path);

    // True when lstat succeeds and the entry is a directory (never for a link).
    static bool isDirectory(const char* path);

    // Every directory taken from the stack in the last walk, in that order.
    const StringDeque& visitedDirectories() const { return m_visitedDirectories; }

protected:
    // Called with every directory opened (as `directoryFd`, at `path`); true
    // leaves it unread. Base version: false.
    virtual bool skipFileSystem(int directoryFd, const SString& path);

    StringDeque m_visitedDirectories;
    StringDeque m_pendingDirectories;
};
