#pragma once
// The file search: reports every file whose path ends with one of the given
// trailing path names (whole components) to a listener, leaving out the
// temporary directory, "/var/tmp/" and kernel pseudo file systems.

#include "base/sstring.h"
#include "base/string_deque.h"
#include "platform/file_navigator.h"

class FileFindListener;

class FindFiles : public FileNavigator {
public:
    // `fileNames` is not copied: the caller keeps it alive during the walks.
    // The temporary directory to leave out is taken now.
    FindFiles(const StringDeque& fileNames, FileFindListener& listener);

    // For each name in order: a path longer than the name that ends with it,
    // with "/" just before, is reported. True once the listener asked to stop.
    bool processFile(const SString& path) override;
    // True for the temporary directory and "/var/tmp/" (compared with a
    // separator appended).
    bool skipDirectory(const SString& path) override;

protected:
    // True on the kernel's pseudo file systems (PseudoFileSystem).
    bool skipFileSystem(int directoryFd, const SString& path) override;

private:
    const StringDeque& m_fileNames;
    FileFindListener& m_listener;
    SString m_skipTempDir;
};
