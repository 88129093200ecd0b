#include "platform/job_control.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log/log.h"

namespace {
// What the handlers need of the command that runs now.
volatile sig_atomic_t g_group = 0;
volatile sig_atomic_t g_terminal = -1;
volatile sig_atomic_t g_wantsTerminal = 0;
// How often the launcher has been continued; tells whether stopping its own
// job took effect.
volatile sig_atomic_t g_continued = 0;
// The launcher process: a forked child never acts on the handlers it inherited.
volatile sig_atomic_t g_owner = 0;

bool isTerminalStop(int signal) { return signal == SIGTTIN || signal == SIGTTOU; }

// A process outside the terminal's foreground group that changes the
// foreground group gets SIGTTOU unless it holds that signal back.
void setForeground(int terminal, pid_t group) {
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool launcherHasTerminal(int terminal) { return terminal >= 0 && tcgetpgrp(terminal) == getpgrp(); }

// Takes the terminal back when the command's group holds it, or when the
// group that holds it is gone (the command gave the terminal to jobs of its
// own, which have ended). A live group of someone else, such as the user's
// shell after `bg`, keeps it. True when the command's group held it.
bool reclaim(int terminal, pid_t group) {
    if (terminal < 0 || group <= 0)
        return false;
    int savedErrno = errno;
    pid_t foreground = tcgetpgrp(terminal);
    bool held = foreground == group;
    bool vacant = foreground == 0 || (foreground > 0 && foreground != getpgrp() && kill(-foreground, 0) != 0 &&
                                      errno == ESRCH);
    if (held || vacant)
        setForeground(terminal, getpgrp());
    errno = savedErrno;
    return held;
}

// Lets the command run again, on the terminal when it works there and the
// launcher has the terminal to give.
void resumeCommand() {
    pid_t group = g_group;
    if (group <= 0)
        return;
    if (g_wantsTerminal && launcherHasTerminal(g_terminal))
        setForeground(g_terminal, group);
    kill(-group, SIGCONT);
}
} // namespace

JobControl::JobControl(bool console)
    : m_terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)), m_console(console),
      m_giveTerminal(console && launcherHasTerminal(m_terminal.get())) {
    g_owner = getpid();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = &JobControl::onContinue;
    sigaction(SIGCONT, &action, &m_previousContinue);
    // Stop reports arrive as SIGCHLD; a handler (even one that does nothing)
    // makes the signal interrupt the wait for the command's output.
    action.sa_handler = &JobControl::onChild;
    sigaction(SIGCHLD, &action, &m_previousChild);
}

JobControl::~JobControl() {
    if (m_pid != 0)
        ended();
    sigaction(SIGCONT, &m_previousContinue, nullptr);
    sigaction(SIGCHLD, &m_previousChild, nullptr);
}

void JobControl::enterChild() const {
    setpgid(0, 0);
    if (m_giveTerminal)
        setForeground(m_terminal.get(), getpid());
    sigaction(SIGCONT, &m_previousContinue, nullptr);
    sigaction(SIGCHLD, &m_previousChild, nullptr);
}

void JobControl::started(pid_t pid) {
    // Fails once the child has run its program; it had made the group by then.
    setpgid(pid, pid);
    m_pid = pid;
    g_terminal = m_terminal.get();
    g_wantsTerminal = m_console;
    if (m_giveTerminal)
        setForeground(m_terminal.get(), pid);
    g_group = pid;
}

void JobControl::stopped(int signal) {
    if (isTerminalStop(signal))
        g_wantsTerminal = 1;
    if (!m_terminal)
        return;
    if (isTerminalStop(signal) && launcherHasTerminal(m_terminal.get())) {
        resumeCommand();
        return;
    }
    reclaim(m_terminal.get(), m_pid);
    sig_atomic_t continued = g_continued;
    // The whole job stops, as the terminal would have stopped it had the
    // command been part of it. The handler continues the command once the
    // launcher is continued.
    kill(0, signal);
    if (g_continued != continued)
        return;
    // The launcher's job did not stop: it ignores SIGTSTP, or it is an
    // orphaned group, which the system never stops from the terminal.
    if (signal == SIGTSTP) {
        resumeCommand();
    } else {
        Log::write("The command stopped to use the terminal, which the launcher cannot give it; it stays stopped "
                   "until the launcher is continued.",
                   LOG_WARNING);
    }
}

bool JobControl::ended() {
    bool held = reclaim(m_terminal.get(), m_pid);
    g_group = 0;
    g_wantsTerminal = 0;
    g_terminal = -1;
    m_pid = 0;
    return held;
}

int JobControl::terminal() { return g_terminal; }

void JobControl::reclaimTerminal() { reclaim(g_terminal, g_group); }

void JobControl::onContinue(int) {
    if (getpid() != g_owner)
        return;
    int savedErrno = errno;
    g_continued = g_continued + 1;
    resumeCommand();
    errno = savedErrno;
}

void JobControl::onChild(int) {}
