/*
 * Puts the calling process into a mount namespace of its own whose mounts stay private, and checks
 * in advance whether that can be done. unavailableReason tests this by running enter in a forked
 * child, so the caller's own namespace is left as it was. enter first unshares the namespace, then
 * marks every mount under / private, in that order.
 */
#include "private_mount_namespace.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

std::string PrivateMountNamespace::unavailableReason()
{
    if (::geteuid() != 0) {
        return "needs root for a private mount namespace";
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::string("fork: ") + std::strerror(errno);
    }
    if (pid == 0) {
        // _exit ends the copied process without running the parent's atexit handlers or flushing
        // its stdio buffers a second time.
        _exit(enter().empty() ? 0 : 1);
    }
    int status = 0;
    // Retries only when a signal interrupts the wait; the child's exit code carries the result of
    // enter.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "cannot make a private mount namespace (unshare -m) on this machine";
    }
    return std::string();
}

std::string PrivateMountNamespace::enter()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    }
    // Without this, mounts made below could show up in the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("making / private: ") + std::strerror(errno);
    }
    return std::string();
}
