// PlatformImpl: running a command in a child process.

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/launcher_exception.h"
#include "base/unique_fd.h"
#include "platform/platform_impl.h"
#include "platform/termination_signal_block.h"
#include "platform/termination_signals.h"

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

// Waits for the child to end and collects it. The child stays the one a
// termination signal is passed on to until the moment it is collected.
int waitForChild(pid_t pid) {
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            int error = errno;
            TerminationSignalBlock block;
            TerminationSignals::setWaitedChild(0);
            throw systemError("Error waiting for child process: ", error);
        }
    }
    TerminationSignalBlock block;
    int status = 0;
    pid_t collected;
    while ((collected = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    TerminationSignals::setWaitedChild(0);
    if (collected < 0)
        throw systemError("Error waiting for child process: ", errno);
    return exitStatusOf(status);
}

// Reads both pipes as they become readable until both reach their end, so a
// child that fills one pipe while the other is still open never blocks.
void drainPipes(int outFd, int errFd, SString* out, SString* err) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    SString* targets[2] = {out, err};
    int open = 2;
    char chunk[kChunkSize];
    while (open > 0) {
        int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw systemError("Error waiting for child process: ", errno);
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            PlatformImpl::advanceUIProgress(1);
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

    // Text the launcher has printed must come before the child's.
    std::fflush(nullptr);

    pid_t pid;
    {
        // A termination signal arriving now waits until the child is known,
        // so it is passed on to the child and the child is waited for.
        TerminationSignalBlock block;
        pid = fork();
        if (pid == 0) {
            TerminationSignals::resetInChild(block.previousMask());
            runChild(command.c_str(), workingDir.c_str(), outWrite.get(), errWrite.get());
        }
        if (pid < 0)
            throw systemError("Error forking new process: ", errno);
        TerminationSignals::setWaitedChild(pid);
    }

    if (capture) {
        outWrite.reset();
        errWrite.reset();
        try {
            drainPipes(outRead.get(), errRead.get(), out, err);
        } catch (...) {
            TerminationSignalBlock block;
            TerminationSignals::setWaitedChild(0);
            throw;
        }
    }
    return waitForChild(pid);
}
