#include "private_passwd_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kSystemPasswdFile = "/etc/passwd";
const char* const kSystemLockFile = "/etc/.pwd.lock";

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Leaves this process in a mount namespace of its own whose mounts do not
// propagate back to the machine's.
std::string enterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        return failure("unshare(CLONE_NEWNS)");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return failure("making / private");
    }
    return std::string();
}

bool sameFile(const char* a, const char* b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

std::string PrivatePasswdFile::unavailableReason()
{
    if (::geteuid() != 0) {
        return "needs root to bind-mount a password file over /etc/passwd";
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return failure("fork");
    }
    if (pid == 0) {
        _exit(enterPrivateMountNamespace().empty() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "cannot make a private mount namespace (unshare -m) on this machine";
    }
    return std::string();
}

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
        const std::string problem = enterPrivateMountNamespace();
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
