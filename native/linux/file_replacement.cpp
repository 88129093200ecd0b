#include "file_replacement.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char* const kSecurityContext = "security.selinux";

// Copies the SELinux context of from to to. A file system without extended
// attributes, or a file without a context, leaves nothing to copy.
bool copySecurityContext(int from, int to)
{
    const ssize_t size = ::fgetxattr(from, kSecurityContext, nullptr, 0);
    if (size < 0) {
        return errno == ENODATA || errno == ENOTSUP;
    }
    std::unique_ptr<char[]> context(new char[size > 0 ? size : 1]);
    const ssize_t length = ::fgetxattr(from, kSecurityContext, context.get(), static_cast<size_t>(size));
    if (length < 0) {
        return false;
    }
    return ::fsetxattr(to, kSecurityContext, context.get(), static_cast<size_t>(length), 0) == 0;
}

bool fits(int written, size_t capacity)
{
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

} // namespace

FileReplacement::FileReplacement(const char* directory, const char* name)
    : m_created(false)
{
    // An over-long path leaves the names empty: create() then fails.
    m_copy[0] = '\0';
    if (!fits(std::snprintf(m_directory, sizeof m_directory, "%s", directory), sizeof m_directory) ||
        !fits(std::snprintf(m_target, sizeof m_target, "%s/%s", directory, name), sizeof m_target) ||
        !fits(std::snprintf(m_copy, sizeof m_copy, "%s/.%s.XXXXXX", directory, name), sizeof m_copy)) {
        m_copy[0] = '\0';
    }
}

FileReplacement::~FileReplacement()
{
    // The caller reads errno after a failure, and that is when this runs.
    const int error = errno;
    m_fd.reset();
    if (m_created) {
        ::unlink(m_copy);
    }
    errno = error;
}

bool FileReplacement::create()
{
    if (m_copy[0] == '\0') {
        errno = ENAMETOOLONG;
        return false;
    }
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600: an entry that
    // someone placed under the chosen name, link or not, makes it pick another.
    m_fd = FileDescriptor(::mkostemp(m_copy, O_CLOEXEC | O_NOFOLLOW));
    if (m_fd.get() < 0) {
        return false;
    }
    m_created = true;
    return true;
}

bool FileReplacement::write(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd.get(), data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool FileReplacement::replace(int originalFd, const struct stat& original)
{
    // The owner first: changing it may clear set-id bits that fchmod then sets.
    if (::fchown(m_fd.get(), original.st_uid, original.st_gid) != 0 ||
        ::fchmod(m_fd.get(), original.st_mode & 07777) != 0 || !copySecurityContext(originalFd, m_fd.get())) {
        return false;
    }
    // Renamed before its data is on disk, the file could come back empty
    // after a crash.
    if (::fsync(m_fd.get()) != 0 || m_fd.close() != 0) {
        return false;
    }
    if (::rename(m_copy, m_target) != 0) {
        return false;
    }
    m_created = false;
    // The new name is in place either way; syncing the directory only makes
    // it survive a crash, and the file itself is already complete.
    FileDescriptor directory(::open(m_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        (void)::fsync(directory.get());
    }
    return true;
}
