#include "platform/termination_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_impl.h"
#include "platform/termination_signal_block.h"

namespace {
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct sigaction g_previous[kSignalCount];
bool g_handled[kSignalCount] = {false, false, false};
bool g_installed = false;
bool g_exitHookRegistered = false;
// Only the launcher process itself cleans up; a forked child never does.
volatile pid_t g_launcherPid = 0;
volatile sig_atomic_t g_waitedChild = 0;

// Deeper trees are left in place rather than risking the stack of a handler.
const int kMaxRemovalDepth = 200;

void emptyDirectory(int dirFd, int depth) {
    if (depth > kMaxRemovalDepth)
        return;
    // Entries removed while a directory is read may hide others from the same
    // pass; read it again until a pass removes nothing.
    bool removedSome = true;
    while (removedSome) {
        removedSome = false;
        if (lseek(dirFd, 0, SEEK_SET) != 0)
            return;
        alignas(8) char buffer[2048];
        for (;;) {
            long count = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            for (long offset = 0; offset < count;) {
                const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                if (entry->d_type != DT_DIR && unlinkat(dirFd, name, 0) == 0) {
                    removedSome = true;
                    continue;
                }
                int sub = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    continue;
                emptyDirectory(sub, depth + 1);
                close(sub);
                if (unlinkat(dirFd, name, AT_REMOVEDIR) == 0)
                    removedSome = true;
            }
        }
    }
}

void uninstallAtExit() { TerminationSignals::uninstall(); }
} // namespace

void TerminationSignals::install() {
    if (g_installed)
        return;
    g_launcherPid = getpid();

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &TerminationSignals::handle;
    action.sa_mask = TerminationSignalBlock::terminationSignals();
    action.sa_flags = SA_SIGINFO;
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], nullptr, &g_previous[i]);
        // Started with the signal ignored (nohup, a background job): keep it so.
        g_handled[i] = g_previous[i].sa_handler != SIG_IGN;
        if (g_handled[i])
            sigaction(kSignals[i], &action, nullptr);
    }

    // A launcher started with SIGCHLD ignored could never collect its children.
    struct sigaction child;
    sigaction(SIGCHLD, nullptr, &child);
    if (child.sa_handler == SIG_IGN) {
        child.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child, nullptr);
    }

    g_installed = true;
    // Exit hooks registered now run before the destructors of objects built
    // before main, so the handler never sees the cleanup lists destroyed.
    if (!g_exitHookRegistered) {
        g_exitHookRegistered = true;
        std::atexit(uninstallAtExit);
    }
}

void TerminationSignals::uninstall() {
    if (!g_installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        if (g_handled[i])
            sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool TerminationSignals::installed() { return g_installed; }

void TerminationSignals::resetInChild(const sigset_t& mask) {
    if (g_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            if (g_handled[i])
                sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void TerminationSignals::setWaitedChild(pid_t pid) { g_waitedChild = pid; }

pid_t TerminationSignals::waitedChild() { return g_waitedChild; }

void TerminationSignals::removeTree(const char* path) {
    if (unlink(path) == 0 || errno == ENOENT)
        return;
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    emptyDirectory(fd, 0);
    close(fd);
    rmdir(path);
}

void TerminationSignals::handle(int signal, siginfo_t* info, void*) {
    if (getpid() != g_launcherPid)
        _exit(128 + signal);

    pid_t child = g_waitedChild;
    if (child > 0) {
        // A signal from the terminal (Ctrl-C, hang-up) has reached the child
        // already, as it shares the launcher's process group; one sent to the
        // launcher alone is passed on. Either way the child decides how it
        // ends, and the launcher stays until it has.
        if (info == nullptr || info->si_code != SI_KERNEL)
            kill(child, signal);
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }

    // Same order as the normal cleanup: files first, then directory trees.
    for (const SString& path : PlatformImpl::m_sdqCreatedFiles)
        removeTree(path.c_str());
    for (const SString& path : PlatformImpl::m_sdqCreatedDrs)
        removeTree(path.c_str());
    _exit(128 + signal);
}
