#include "private_passwd_file.h"

#include "private_mount_namespace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSystemPasswdFile = "/etc/passwd";
const char* const kSystemLockFile = "/etc/.pwd.lock";

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool sameFile(const char* a, const char* b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

PrivatePasswdFile::PrivatePasswdFile(const std::string& contents, bool readOnly)
    : m_passwdPath(m_dir.writeFile("passwd", contents)),
      m_lockPath(m_dir.writeFile("pwd.lock", "")),
      m_readOnly(readOnly)
{
    ::chmod(m_passwdPath.c_str(), 0644);
    ::chmod(m_lockPath.c_str(), 0600);
}

ChildProcess::Preparation PrivatePasswdFile::preparation() const
{
    const std::string passwdPath = m_passwdPath;
    const std::string lockPath = m_lockPath;
    const bool readOnly = m_readOnly;
    return [passwdPath, lockPath, readOnly]() -> std::string {
        const std::string problem = PrivateMountNamespace::enter();
        if (!problem.empty()) {
            return problem;
        }
        if (::mount(passwdPath.c_str(), kSystemPasswdFile, nullptr, MS_BIND, nullptr) != 0) {
            return failure("bind-mounting the test password file");
        }
        if (readOnly && ::mount(nullptr, kSystemPasswdFile, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                nullptr) != 0) {
            return failure("making the test password file read-only");
        }
        // The lock file is the machine's too: give the child one of its own.
        if (::access(kSystemLockFile, F_OK) == 0 &&
            ::mount(lockPath.c_str(), kSystemLockFile, nullptr, MS_BIND, nullptr) != 0) {
            return failure("bind-mounting the test lock file");
        }
        if (!sameFile(kSystemPasswdFile, passwdPath.c_str())) {
            return "/etc/passwd is not the test password file after the bind mount";
        }
        return std::string();
    };
}

std::string PrivatePasswdFile::contents() const
{
    std::ifstream in(m_passwdPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& PrivatePasswdFile::lockPath() const
{
    return m_lockPath;
}
