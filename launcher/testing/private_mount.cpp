/*
 * Creates mounts for tests inside a private mount namespace: each factory first moves the process
 * into its own namespace, then mounts and hands back a PrivateMount whose destructor detaches the
 * mount point again. On failure a factory returns null and fills error with the call, the path and
 * the strerror text.
 */
#include "testing/private_mount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {
std::string failure(const char* call, const std::string& path) {
    return std::string(call) + " " + path + ": " + std::strerror(errno);
}
} // namespace

// MNT_DETACH unmounts even while the mount point is in use; the result is ignored.
PrivateMount::~PrivateMount() { ::umount2(m_path.c_str(), MNT_DETACH); }

bool PrivateMount::enterPrivateNamespace(std::string& error) {
    // Once entering has succeeded, later calls return true without another unshare.
    static bool entered = false;
    if (entered)
        return true;
    if (::unshare(CLONE_NEWNS) != 0) {
        error = failure("unshare(CLONE_NEWNS)", "");
        return false;
    }
    // Mounts made from now on must not propagate back to the machine's namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = failure("mount --make-rprivate", "/");
        return false;
    }
    entered = true;
    return true;
}

std::unique_ptr<PrivateMount> PrivateMount::tmpfs(const std::string& path, const std::string& data,
                                                  unsigned long flags, std::string& error) {
    if (!enterPrivateNamespace(error))
        return nullptr;
    if (::mount("tmpfs", path.c_str(), "tmpfs", flags, data.c_str()) != 0) {
        error = failure("mount -t tmpfs", path);
        return nullptr;
    }
    return std::unique_ptr<PrivateMount>(new PrivateMount(path));
}

std::unique_ptr<PrivateMount> PrivateMount::noexecView(const std::string& path, std::string& error) {
    if (!enterPrivateNamespace(error))
        return nullptr;
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        error = failure("mount --bind", path);
        return nullptr;
    }
    // The owner exists before the remount, so a failed remount still detaches the bind mount when
    // mount goes out of scope.
    std::unique_ptr<PrivateMount> mount(new PrivateMount(path));
    // A bind mount's flags can only be changed by a remount; MS_REMOUNT with MS_BIND makes only
    // this mount point noexec.
    if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_NOEXEC, nullptr) != 0) {
        error = failure("mount -o remount,bind,noexec", path);
        return nullptr;
    }
    return mount;
}

std::unique_ptr<PrivateMount> PrivateMount::bind(const std::string& source, const std::string& target,
                                                 std::string& error) {
    if (!enterPrivateNamespace(error))
        return nullptr;
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        error = failure("mount --bind", source + " " + target);
        return nullptr;
    }
    return std::unique_ptr<PrivateMount>(new PrivateMount(target));
}
