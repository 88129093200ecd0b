#ifndef NATIVE_TEST_PRIVATE_PASSWD_FILE_H
#define NATIVE_TEST_PRIVATE_PASSWD_FILE_H

#include "child_process.h"
#include "temp_dir.h"

#include <string>

// A password file of the test's own that a child process sees as
// /etc/passwd: the child moves into a private mount namespace and
// bind-mounts the file (and a private lock file) over the system's, so the
// machine's own files are never written.
class PrivatePasswdFile {
public:
    // A temporary password file holding contents; readOnly makes the bind
    // mount read-only, so that even root cannot append.
    PrivatePasswdFile(const std::string& contents, bool readOnly);

    // The child preparation that puts the file in place and checks that
    // /etc/passwd is now this file before the child goes on.
    ChildProcess::Preparation preparation() const;

    // The file's current contents.
    std::string contents() const;

    // The lock file that the child sees as /etc/.pwd.lock (bound only when
    // the machine has that file).
    const std::string& lockPath() const;

private:
    TempDir m_dir;
    std::string m_passwdPath;
    std::string m_lockPath;
    bool m_readOnly;
};

#endif
