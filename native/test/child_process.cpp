/*
 * Starts a program with fork and execve, sending its standard output and standard error into one
 * pipe, and collects everything it writes. The constructor makes a close-on-exec pipe and builds
 * the argument and environment arrays before forking. The child then redirects its standard
 * streams, runs the optional preparation and execs, while the parent keeps only the read end.
 * finish drains the pipe to end of file, reaps the child and clears the pid, so the destructor
 * kills and reaps only a child that finish has not reaped.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the null-terminated array execve expects. The pointers point into texts, so texts must
// outlive the result unchanged.
std::vector<char*> pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (const std::string& text : texts) {
        result.push_back(const_cast<char*>(text.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

// Writes until everything is out, stopping quietly at an error or a zero return, since its only
// callers are about to call _exit.
void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// A child killed by SIGKILL (9) gives 137; a status that shows neither an exit nor a signal gives
// -1.
int exitCodeOf(int status)
{
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const Preparation& prepare)
    : m_pid(-1)
{
    int fds[2];
    // With O_CLOEXEC the original pipe ends close at exec. The copies dup2 makes on 1 and 2 do not
    // carry the flag, so the program keeps only those.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    // The wrappers close both ends if a throw leaves the constructor.
    FileDescriptor readEnd(fds[0]);
    FileDescriptor writeEnd(fds[1]);
    // Built before fork: the child only execs.
    std::vector<char*> args = pointers(argv);
    std::vector<char*> env = pointers(environment);

    m_pid = ::fork();
    if (m_pid < 0) {
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    if (m_pid == 0) {
        // Standard input comes from /dev/null, so the program can never wait on input.
        const int nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nullInput < 0 || ::dup2(nullInput, 0) < 0 || ::dup2(writeEnd.get(), 1) < 0 ||
            ::dup2(writeEnd.get(), 2) < 0) {
            _exit(kExecFailed);
        }
        if (prepare) {
            const std::string problem = prepare();
            if (!problem.empty()) {
                // Written to fd 2, which is now the pipe, so the text appears in the parent's
                // collected output.
                writeAll(2, "child preparation failed: " + problem + "\n");
                _exit(kPreparationFailed);
            }
        }
        ::execve(args[0], args.data(), env.data());
        writeAll(2, std::string("exec failed: ") + std::strerror(errno) + "\n");
        _exit(kExecFailed);
    }
    // writeEnd closes when the constructor returns, leaving the child as the only writer, so
    // finish sees end of file once the child and its descendants close the pipe.
    m_output = std::move(readEnd);
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        // Retries only when interrupted by a signal.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

pid_t ChildProcess::pid() const
{
    return m_pid;
}

ChildProcess::Result ChildProcess::finish()
{
    Result result{-1, std::string()};
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_output.get(), buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    // The read end is closed before waiting, since the output has been drained.
    m_output.reset();
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // The pid is cleared only when this child was actually reaped; otherwise exitCode stays -1 and
    // the destructor still kills and reaps it.
    if (waited == m_pid) {
        result.exitCode = exitCodeOf(status);
        m_pid = -1;
    }
    return result;
}
