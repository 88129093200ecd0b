/*
 * Builds a replacement /etc inside a temporary directory and hands out a child preparation that
 * mounts it over /etc. The directory holds the test's password file, an empty lock file and one
 * symbolic link for each other entry of the machine's /etc. The layout is <dir>/fs/etc, with
 * <dir>/machine-etc as an empty mount point where the child bind-mounts the machine's /etc so the
 * links can reach it. For Kind::OnSmallTmpfs a tmpfs goes on <dir>/fs before fs/etc is made, so
 * the password file lands on it. The test process reads and replaces the file through path(),
 * while the child sees it as /etc/passwd.
 */
#include "private_passwd_file.h"

#include "file_checks.h"
#include "private_mount_namespace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSystemEtc = "/etc";
const char* const kSystemPasswdFile = "/etc/passwd";
const char* const kPasswdName = "passwd";
const char* const kLockName = ".pwd.lock";
// 1 << 20 bytes, that is 1 MiB, for the Kind::OnSmallTmpfs file system.
const size_t kTmpfsBytes = 1 << 20;

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool sameFile(const char* a, const char* b)
{
    struct stat sa;
    struct stat sb;
    // The same device and inode mean the same file, even when it is reached through a different
    // path or a bind mount; a failed stat counts as a different file.
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The private /etc's stand-in for the entry name of the machine's /etc: a
// link with the same text for a link (a relative one resolves the same way,
// as the directory is seen as /etc), else a link to the entry where the
// child sees the machine's /etc.
std::string linkTarget(const std::string& name, const std::string& machineEtc)
{
    const std::string path = std::string(kSystemEtc) + "/" + name;
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating null, and a length equal to the buffer may be cut short, so
    // only a shorter result is used; a non-link makes readlink fail and falls through, so an entry
    // "hosts" becomes <dir>/machine-etc/hosts.
    if (length > 0 && static_cast<size_t>(length) < sizeof target) {
        return std::string(target, static_cast<size_t>(length));
    }
    return machineEtc + "/" + name;
}

void makeDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0) {
        throw std::runtime_error(failure("mkdir " + path));
    }
}

// Relative to the TempDir, so m_etc is <dir>/fs/etc and lies on the tmpfs when one is mounted on
// <dir>/fs.
const char* const kEtcInDirectory = "fs/etc";

// Writes name (relative to the test's /etc) with contents and mode.
void writeEtcFile(const TempDir& dir, const std::string& name, const std::string& contents, mode_t mode)
{
    const std::string path = dir.writeFile(std::string(kEtcInDirectory) + "/" + name, contents);
    if (::chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error(failure("chmod " + path));
    }
}

std::string machineEtcOf(const TempDir& dir)
{
    return dir.file("machine-etc");
}

} // namespace

// m_etc can be built from m_dir here because m_dir is declared first and is therefore constructed
// first.
PrivatePasswdFile::PrivatePasswdFile(const std::string& contents, Kind kind)
    : m_etc(m_dir.file(kEtcInDirectory)),
      m_kind(kind)
{
    const std::string fileSystem = m_dir.file("fs");
    makeDirectory(fileSystem);
    makeDirectory(machineEtcOf(m_dir));
    if (kind == Kind::OnSmallTmpfs) {
        // Mounted before fs/etc is created, so etc is made inside the tmpfs rather than hidden
        // underneath it.
        m_tmpfs.reset(new TmpfsMount(fileSystem, kTmpfsBytes));
    }
    makeDirectory(m_etc);
    writeEtcFile(m_dir, kPasswdName, contents, 0644);
    writeEtcFile(m_dir, kLockName, "", 0600);

    DIR* directory = ::opendir(kSystemEtc);
    if (directory == nullptr) {
        throw std::runtime_error(failure("opendir /etc"));
    }
    // The listing is taken once; entries added later to the machine's /etc get no link.
    while (const struct dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        // passwd and .pwd.lock are the test's own files, so they must not be covered by links.
        if (name == "." || name == ".." || name == kPasswdName || name == kLockName) {
            continue;
        }
        const std::string link = m_etc + "/" + name;
        if (::symlink(linkTarget(name, machineEtcOf(m_dir)).c_str(), link.c_str()) != 0) {
            // errno is read into the message before closedir can change it.
            const std::string problem = failure("symlink " + link);
            ::closedir(directory);
            throw std::runtime_error(problem);
        }
    }
    ::closedir(directory);
}

ChildProcess::Preparation PrivatePasswdFile::preparation() const
{
    // The values are copied into the lambda so it does not refer to this object when it runs in
    // the child.
    const std::string etc = m_etc;
    const std::string passwdPath = path();
    const std::string machineEtc = machineEtcOf(m_dir);
    const bool readOnly = m_kind == Kind::ReadOnly;
    return [etc, passwdPath, machineEtc, readOnly]() -> std::string {
        const std::string problem = PrivateMountNamespace::enter();
        if (!problem.empty()) {
            return problem;
        }
        // Recursive: files that a container mounts into /etc come along.
        if (::mount(kSystemEtc, machineEtc.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            return failure("bind-mounting the machine's /etc aside");
        }
        // Not recursive: only the test directory itself becomes /etc.
        if (::mount(etc.c_str(), kSystemEtc, nullptr, MS_BIND, nullptr) != 0) {
            return failure("bind-mounting the test /etc");
        }
        // A bind mount only becomes read-only on a remount, so the file is first bound onto itself
        // and that single-file mount is then remounted read-only.
        if (readOnly && (::mount(kSystemPasswdFile, kSystemPasswdFile, nullptr, MS_BIND, nullptr) != 0 ||
                         ::mount(nullptr, kSystemPasswdFile, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                 nullptr) != 0)) {
            return failure("making the test password file read-only");
        }
        // Confirms that the mounts really took effect, comparing device and inode rather than
        // paths.
        if (!sameFile(kSystemPasswdFile, passwdPath.c_str())) {
            return "/etc/passwd is not the test password file after the bind mount";
        }
        return std::string();
    };
}

void PrivatePasswdFile::fillFileSystem(size_t bytesLeft) const
{
    if (!m_tmpfs) {
        // Other kinds have no tmpfs of their own to fill.
        throw std::logic_error("only a password file on a tmpfs of its own can fill it");
    }
    m_tmpfs->fill("filler", bytesLeft);
}

void PrivatePasswdFile::replace(const std::string& contents) const
{
    const std::string replacement = m_etc + "/passwd.replacement";
    writeEtcFile(m_dir, "passwd.replacement", contents, 0644);
    // Both names are in m_etc, so rename replaces the file in one step, and a reader sees either
    // the old contents or the new.
    if (std::rename(replacement.c_str(), path().c_str()) != 0) {
        throw std::runtime_error(failure("renaming " + replacement));
    }
}

std::string PrivatePasswdFile::contents() const
{
    return readFile(path());
}

std::string PrivatePasswdFile::path() const
{
    return m_etc + "/" + kPasswdName;
}

std::string PrivatePasswdFile::lockPath() const
{
    return m_etc + "/" + kLockName;
}

std::vector<std::string> PrivatePasswdFile::ownEntries() const
{
    std::vector<std::string> names;
    for (const std::string& name : entriesOf(m_etc)) {
        // lstat does not follow links, so the links to the machine's /etc are left out while the
        // test's own files and the child's files are kept.
        if (!S_ISLNK(lstatOf(m_etc + "/" + name).st_mode)) {
            names.push_back(name);
        }
    }
    return names;
}
