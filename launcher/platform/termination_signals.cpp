#include "platform/termination_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/job_control.h"
#include "platform/platform_impl.h"

namespace {
// Each a request to end, never a fault; see the header.
const int kFixedSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
const int kMaxSignals = 128;

// The handled signals: the fixed ones, then the real-time ones, whose range
// the C library decides at run time (it keeps the lowest for itself).
int g_signals[kMaxSignals];
int g_signalCount = 0;
struct sigaction g_previous[kMaxSignals];
bool g_handled[kMaxSignals];
bool g_installed = false;
bool g_exitHookRegistered = false;
int g_previousSubreaper = 0;
// Only the launcher process itself cleans up; a forked child never does.
volatile pid_t g_launcherPid = 0;
volatile sig_atomic_t g_waitedChild = 0;
// Read by the handler at any point between two stores: lock-free atomics
// are never seen half written, nor their stores out of order.
std::atomic<int> g_fileBeingWritten{-1};
std::atomic<long> g_lengthWritten{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free,
              "the termination handler reads the file being written");
// Set by the first termination signal; a further one finds the run ending.
volatile sig_atomic_t g_ending = 0;

void collectSignals() {
    if (g_signalCount > 0)
        return;
    for (int signal : kFixedSignals)
        g_signals[g_signalCount++] = signal;
    for (int signal = SIGRTMIN; signal <= SIGRTMAX && g_signalCount < kMaxSignals; ++signal)
        g_signals[g_signalCount++] = signal;
}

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

sigset_t TerminationSignals::signalSet() {
    collectSignals();
    sigset_t set;
    sigemptyset(&set);
    for (int i = 0; i < g_signalCount; ++i)
        sigaddset(&set, g_signals[i]);
    return set;
}

int TerminationSignals::forwardedSignal(int signal) {
    return signal == SIGINT || signal == SIGHUP || signal == SIGTERM ? signal : SIGTERM;
}

void TerminationSignals::install() {
    if (g_installed)
        return;
    collectSignals();
    g_launcherPid = getpid();
    g_ending = 0;

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &TerminationSignals::handle;
    action.sa_mask = signalSet();
    action.sa_flags = SA_SIGINFO;
    for (int i = 0; i < g_signalCount; ++i) {
        sigaction(g_signals[i], nullptr, &g_previous[i]);
        // Started with the signal ignored (nohup, a background job): keep it so.
        g_handled[i] = g_previous[i].sa_handler != SIG_IGN;
        if (g_handled[i])
            sigaction(g_signals[i], &action, nullptr);
    }

    // A launcher started with SIGCHLD ignored could never collect its children.
    struct sigaction child;
    sigaction(SIGCHLD, nullptr, &child);
    if (child.sa_handler == SIG_IGN) {
        child.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child, nullptr);
    }
    // What a command leaves running when its shell ends comes to the launcher
    // instead of init, so the handler can wait for the whole group.
    prctl(PR_GET_CHILD_SUBREAPER, &g_previousSubreaper);
    prctl(PR_SET_CHILD_SUBREAPER, 1);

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
    for (int i = 0; i < g_signalCount; ++i)
        if (g_handled[i])
            sigaction(g_signals[i], &g_previous[i], nullptr);
    prctl(PR_SET_CHILD_SUBREAPER, g_previousSubreaper);
    g_installed = false;
}

bool TerminationSignals::installed() { return g_installed; }

void TerminationSignals::resetInChild(const sigset_t& mask) {
    if (g_installed) {
        for (int i = 0; i < g_signalCount; ++i)
            if (g_handled[i])
                sigaction(g_signals[i], &g_previous[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void TerminationSignals::setWaitedChild(pid_t pid) { g_waitedChild = pid; }

pid_t TerminationSignals::waitedChild() { return g_waitedChild; }

void TerminationSignals::setFileBeingWritten(int fd, long length) {
    // The handler must never pair a file with a length meant for another.
    g_fileBeingWritten = -1;
    g_lengthWritten = length;
    g_fileBeingWritten = fd;
}

void TerminationSignals::setLengthWritten(long length) { g_lengthWritten = length; }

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

void TerminationSignals::handle(int signal, siginfo_t*, void*) {
    if (getpid() != g_launcherPid)
        _exit(128 + signal);

    pid_t group = g_waitedChild;
    if (g_ending) {
        // A further signal while the run waits for its command to end: the
        // command has had its chance, it ends now.
        if (group > 0)
            kill(-group, SIGKILL);
        return;
    }
    g_ending = 1;

    int written = g_fileBeingWritten;
    if (written >= 0) {
        int ignored = ftruncate(written, g_lengthWritten);
        (void)ignored;
    }

    if (group > 0) {
        // The command's group lies outside the launcher's own, so no signal
        // from the terminal or from a kill of the launcher reaches it by
        // itself. A stopped command must run to see the signal.
        kill(-group, forwardedSignal(signal));
        kill(-group, SIGCONT);
        // Meanwhile a further signal may come in; it ends the command at once.
        sigset_t handled = signalSet();
        sigset_t previous;
        sigprocmask(SIG_UNBLOCK, &handled, &previous);
        // The command decides how it ends, and the launcher stays until every
        // process of its group has; those whose parent ended first have come
        // to the launcher, which reaps them.
        int status;
        while (waitpid(-group, &status, 0) > 0 || errno == EINTR) {
        }
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        JobControl::reclaimTerminal();
    }

    // Same order as the normal cleanup: files first, then directory trees.
    for (const SString& path : PlatformImpl::m_sdqCreatedFiles)
        removeTree(path.c_str());
    for (const SString& path : PlatformImpl::m_sdqCreatedDrs)
        removeTree(path.c_str());
    _exit(128 + signal);
}
