/*
 * Mounts a size-limited tmpfs that only this process and its later children see. It does this by
 * moving into a private mount namespace while keeping a descriptor to the namespace it left. The
 * destructor detaches the mount and rejoins that namespace through setns. fill exhausts the tmpfs,
 * then shortens its file to leave an exact amount free.
 */
#include "tmpfs_mount.h"

#include "private_mount_namespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::runtime_error failure(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

TmpfsMount::TmpfsMount(const std::string& directory, size_t bytes)
    : m_directory(directory),
      m_originalNamespace(::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC))
{
    if (m_originalNamespace.get() < 0) {
        throw failure("opening /proc/self/ns/mnt");
    }
    const std::string problem = PrivateMountNamespace::enter();
    if (!problem.empty()) {
        throw std::runtime_error(problem);
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        const std::runtime_error error = failure("mounting a tmpfs on " + directory);
        (void)::setns(m_originalNamespace.get(), CLONE_NEWNS);
        throw error;
    }
}

TmpfsMount::~TmpfsMount()
{
    // Should returning fail, the directory must still be free to remove.
    (void)::umount2(m_directory.c_str(), MNT_DETACH);
    (void)::setns(m_originalNamespace.get(), CLONE_NEWNS);
}

void TmpfsMount::fill(const std::string& filler, size_t bytesLeft) const
{
    const std::string path = m_directory + "/" + filler;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        throw failure("creating " + path);
    }
    const std::string block(65536, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t written = ::write(fd.get(), block.data(), block.size());
        // The loop ends only on ENOSPC; a short write still adds its real count to size.
        if (written < 0 && errno == ENOSPC) {
            break;
        }
        if (written < 0) {
            throw failure("filling " + path);
        }
        size += written;
    }
    // A tmpfs gives back the pages of a shortened file at once.
    if (static_cast<size_t>(size) < bytesLeft || ::ftruncate(fd.get(), size - static_cast<off_t>(bytesLeft)) != 0) {
        throw failure("leaving room on " + m_directory);
    }
}
