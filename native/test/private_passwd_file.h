#ifndef NATIVE_TEST_PRIVATE_PASSWD_FILE_H
#define NATIVE_TEST_PRIVATE_PASSWD_FILE_H

#include "child_process.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A password file of the test's own that a child process sees as
// /etc/passwd. The child moves into a private mount namespace in which a
// directory of the test's own is /etc: it holds the password file, a lock
// file and, for every other entry of the machine's /etc, a symbolic link to
// it (the child sees the machine's /etc at a private path), so programs find
// their configuration as usual. Files may be created and renamed in that
// /etc like in the real one; the machine's own files are never written.
class PrivatePasswdFile {
public:
    enum class Kind {
        // An ordinary file in a writable directory.
        Writable,
        // The file is on a read-only mount: not even root may write it.
        ReadOnly,
        // The directory is a tmpfs of its own, see fillFileSystem. The test
        // process then works in a private mount namespace while the object
        // lives (see TmpfsMount).
        OnSmallTmpfs,
    };

    // Makes the directory with a password file holding contents (mode 0644)
    // and an empty lock file.
    PrivatePasswdFile(const std::string& contents, Kind kind);

    // The child preparation that puts the directory in place as /etc and
    // checks that /etc/passwd is now this file before the child goes on.
    ChildProcess::Preparation preparation() const;

    // With Kind::OnSmallTmpfs, fills the file system until only bytesLeft
    // (a multiple of the page size) stay free.
    void fillFileSystem(size_t bytesLeft) const;

    // Puts a new password file in place the way account tools do: written
    // beside the file and renamed over it.
    void replace(const std::string& contents) const;

    // The password file's current contents.
    std::string contents() const;

    // The password file and the lock file, as the test sees them.
    std::string path() const;
    std::string lockPath() const;

    // The names in the directory other than the links to the machine's
    // /etc, sorted: what the test made and whatever a child left there.
    std::vector<std::string> ownEntries() const;

private:
    TempDir m_dir;
    std::unique_ptr<TmpfsMount> m_tmpfs;
    std::string m_etc;
    Kind m_kind;
};

#endif
