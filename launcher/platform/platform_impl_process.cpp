// PlatformImpl: running a command in a child process.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/launcher_exception.h"
#include "base/unique_fd.h"
#include "platform/job_control.h"
#include "platform/platform_impl.h"
#include "platform/termination_signal_block.h"
#include "platform/termination_signals.h"
#include "platform/ui_work_scope.h"

namespace {
const std::size_t kChunkSize = 4096;
const int kChildFailure = 255;

LauncherException systemError(const char* prefix, int error) {
    return LauncherException(SString(prefix) + std::strerror(error));
}

// A chunk is taken as text: its bytes up to the first NUL byte, or all of them.
void appendChunk(SString* text, const char* chunk, std::size_t count) {
    if (text == nullptr)
        return;
    const void* nul = std::memchr(chunk, '\0', count);
    std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - chunk) : count;
    text->append(chunk, static_cast<unsigned>(length));
}

// A close-on-exec pipe whose ends are both above the standard descriptors,
// so that redirecting 1 and 2 in the child can never overwrite one of them.
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    for (int& fd : fds) {
        if (fd <= STDERR_FILENO) {
            int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            int error = errno;
            close(fd);
            if (moved < 0) {
                close(fds[0] == fd ? fds[1] : fds[0]);
                errno = error;
                return false;
            }
            fd = moved;
        }
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

// Reports a failure of the child's own set-up on its standard error and ends
// the child at once: nothing of the launcher (exception handling, cleanup of
// the temporary files the launcher still uses) may run in it.
[[noreturn]] void failInChild(const char* prefix) {
    const char* reason = std::strerror(errno);
    const char newline = '\n';
    ssize_t ignored = ::write(STDERR_FILENO, prefix, std::strlen(prefix));
    ignored = ::write(STDERR_FILENO, reason, std::strlen(reason));
    ignored = ::write(STDERR_FILENO, &newline, 1);
    (void)ignored;
    _exit(kChildFailure);
}

[[noreturn]] void runChild(const char* command, const char* workingDir, int outFd, int errFd) {
    if (outFd >= 0) {
        // The pipe ends are above 2 and close-on-exec; their copies on 1 and 2 are not.
        if (dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
            failInChild("Error capturing stdout or stderr in new process: ");
    }
    if (*workingDir != '\0' && chdir(workingDir) != 0)
        failInChild("Error setting working directory: ");
    // The shell becomes the child itself, so its exit status is the command's.
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    failInChild("Error running /bin/sh: ");
}

int exitStatusOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kChildFailure;
}

// Holds SIGCHLD back for the life of the object: it is let in only while the
// launcher waits for output (ppoll), so no stop report of the command can
// slip in between a check and the wait.
class ChildSignalHold {
public:
    ChildSignalHold() {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        sigprocmask(SIG_BLOCK, &child, &m_previous);
        m_waiting = m_previous;
        sigdelset(&m_waiting, SIGCHLD);
    }
    ~ChildSignalHold() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    ChildSignalHold(const ChildSignalHold&) = delete;
    ChildSignalHold& operator=(const ChildSignalHold&) = delete;

    // The mask before the object: what the command starts with.
    const sigset_t& previous() const { return m_previous; }
    // The mask to wait with.
    const sigset_t& waiting() const { return m_waiting; }

private:
    sigset_t m_previous;
    sigset_t m_waiting;
};

// Hands every stop of the command reported so far to the job control.
void passOnStops(pid_t pid, JobControl& job) {
    for (;;) {
        siginfo_t info;
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG) != 0 || info.si_pid != pid)
            return;
        job.stopped(info.si_status);
    }
}

// Waits for the child to end and collects it; stops on the way go to the job
// control. The child stays the one a termination signal is passed on to
// until the moment it is collected. Returns the raw wait status and whether
// the child held the terminal when it ended.
int waitForChild(pid_t pid, JobControl& job, bool& heldTerminal) {
    siginfo_t info;
    for (;;) {
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            TerminationSignalBlock block;
            TerminationSignals::setWaitedChild(0);
            throw systemError("Error waiting for child process: ", error);
        }
        if (info.si_code != CLD_STOPPED && info.si_code != CLD_TRAPPED)
            break;
        passOnStops(pid, job);
    }
    heldTerminal = job.ended();
    TerminationSignalBlock block;
    int status = 0;
    pid_t collected;
    while ((collected = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    TerminationSignals::setWaitedChild(0);
    if (collected < 0)
        throw systemError("Error waiting for child process: ", errno);
    return status;
}

// Reads both pipes as they become readable until both reach their end, so a
// child that fills one pipe while the other is still open never blocks. A
// stop of the command interrupts the wait (SIGCHLD) and goes to the job
// control.
void drainPipes(int outFd, int errFd, SString* out, SString* err, pid_t pid, JobControl& job,
                const sigset_t& waitMask) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    SString* targets[2] = {out, err};
    int open = 2;
    char chunk[kChunkSize];
    while (open > 0) {
        int ready = ppoll(fds, 2, nullptr, &waitMask);
        if (ready < 0) {
            if (errno != EINTR)
                throw systemError("Error waiting for child process: ", errno);
            passOnStops(pid, job);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            PlatformImpl::advanceUIProgress(1);
            PlatformImpl::advanceUIWork(count > 0 ? count : 0);
            if (count > 0) {
                appendChunk(targets[i], chunk, static_cast<std::size_t>(count));
            } else {
                // End of file, or a read error that ends the stream all the same.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}
} // namespace

unsigned readFromFile(FILE* stream, SString* text) {
    char chunk[kChunkSize];
    std::size_t count;
    do {
        count = std::fread(chunk, 1, sizeof chunk, stream);
        PlatformImpl::advanceUIProgress(1);
        appendChunk(text, chunk, count);
    } while (count > 0);
    return static_cast<unsigned>(count);
}

int PlatformImpl::executeProcess(const SString& command, const SString& workingDir, bool, bool capture,
                                 SString* out, SString* err) {
    UniqueFd outRead, outWrite, errRead, errWrite;
    if (capture && (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)))
        throw systemError("Couldn't create either stdout or stderr pipe: ", errno);

    // Text the launcher has printed must come before the child's, and a
    // command on the terminal starts on a line of its own.
    if (!capture)
        endUILine();
    std::fflush(nullptr);
    UIWorkScope work(capture ? WORK_CAPTURING : WORK_NONE, 0);

    ChildSignalHold childSignal;
    // A command whose output is not captured works on the terminal.
    JobControl job(!capture);
    pid_t pid;
    {
        // A termination signal arriving now waits until the child is known,
        // so it is passed on to the child and the child is waited for.
        TerminationSignalBlock block;
        pid = fork();
        if (pid == 0) {
            job.enterChild();
            TerminationSignals::resetInChild(childSignal.previous());
            runChild(command.c_str(), workingDir.c_str(), outWrite.get(), errWrite.get());
        }
        if (pid < 0)
            throw systemError("Error forking new process: ", errno);
        job.started(pid);
        TerminationSignals::setWaitedChild(pid);
    }

    if (capture) {
        outWrite.reset();
        errWrite.reset();
        try {
            drainPipes(outRead.get(), errRead.get(), out, err, pid, job, childSignal.waiting());
        } catch (...) {
            TerminationSignalBlock block;
            TerminationSignals::setWaitedChild(0);
            throw;
        }
    }
    bool heldTerminal = false;
    int status = waitForChild(pid, job, heldTerminal);
    // Ctrl-C or Ctrl-\ on the terminal reached only the command, which held
    // it. A command that died of it was interrupted by the user: the run ends
    // as though the launcher had received the signal, as a shell's does.
    if (heldTerminal && WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        raise(WTERMSIG(status));
    return exitStatusOf(status);
}
