#include "endings_pty_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {
// How long the shell may stay silent before waitFor gives up: far beyond
// anything a step takes, so that a hang fails instead of blocking the suite.
const int kSilenceMilliseconds = 60000;
} // namespace

PtyShell::PtyShell(const std::map<std::string, std::string>& env) {
    if (::access("/bin/bash", X_OK) != 0) {
        m_why = "no /bin/bash";
        return;
    }
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_why = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return;
    }
    std::string slave = ::ptsname(m_master);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setsid();
        int terminal = ::open(slave.c_str(), O_RDWR);
        if (terminal < 0)
            ::_exit(126);
        ::dup2(terminal, 0);
        ::dup2(terminal, 1);
        ::dup2(terminal, 2);
        if (terminal > 2)
            ::close(terminal);
        // A test runner's ignored or blocked signals must not reach the shell.
        for (int s = 1; s < NSIG; ++s)
            ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& kv : env)
            ::setenv(kv.first.c_str(), kv.second.c_str(), 1);
        ::setenv("PS1", prompt(), 1);
        ::setenv("TERM", "dumb", 1);
        ::unsetenv("PROMPT_COMMAND");
        // Without line editing, the terminal shows exactly what is typed and printed.
        ::execl("/bin/bash", "bash", "--norc", "--noprofile", "--noediting", "-i", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) {
        m_why = std::string("fork: ") + std::strerror(errno);
        return;
    }
    m_started = waitFor(prompt());
    if (!m_started)
        m_why = "bash showed no prompt: " + m_pending;
}

PtyShell::~PtyShell() {
    if (m_master >= 0)
        ::close(m_master);
    if (m_pid > 0) {
        int status;
        // The hang-up ends an interactive bash; one that lingers is ended.
        for (int i = 0; i < 500 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            ::usleep(10000);
        if (::kill(m_pid, SIGKILL) == 0)
            ::waitpid(m_pid, &status, 0);
    }
}

void PtyShell::type(const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
        ssize_t n = ::write(m_master, keys.data() + done, keys.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

bool PtyShell::waitFor(const std::string& text, std::string* before) {
    for (;;) {
        std::size_t at = m_pending.find(text);
        if (at != std::string::npos) {
            if (before != nullptr)
                *before = m_pending.substr(0, at);
            m_pending.erase(0, at + text.size());
            return true;
        }
        struct pollfd p = {m_master, POLLIN, 0};
        int ready = ::poll(&p, 1, kSilenceMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string PtyShell::run(const std::string& command) {
    // The markers are quoted in two pieces, so that the terminal's echo of
    // the command line never shows them whole.
    type("printf '%s\\n' 'output-''begins'; " + command + "; printf '%s\\n' 'output-''ends'\n");
    std::string output;
    if (!waitFor("output-begins\r\n") || !waitFor("output-ends\r\n", &output) || !waitFor(prompt()))
        return "(no output: " + m_pending + ")";
    return output;
}

int PtyShell::lastStatus() {
    // Quoted in two pieces, as in run().
    type("printf '%s\\n' \"exit-\"\"status $?\"\n");
    std::string status;
    if (!waitFor("exit-status ") || !waitFor("\r\n", &status) || !waitFor(prompt()))
        return -1;
    return std::atoi(status.c_str());
}
