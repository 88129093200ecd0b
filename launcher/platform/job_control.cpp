#include "platform/job_control.h"

#include <dirent.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// The state letter and process group of /proc/<pid>[/task/<tid>]/stat
// relative to `dirFd`; false when it cannot be read (the task is gone).
bool readStat(int dirFd, const char* path, char& state, long& group) {
    int fd = openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char line[512];
    ssize_t count = read(fd, line, sizeof line - 1);
    close(fd);
    if (count <= 0)
        return false;
    line[count] = '\0';
    // The command name in parentheses may hold anything, parentheses too.
    const char* end = std::strrchr(line, ')');
    long parent = 0;
    return end != nullptr && std::sscanf(end + 1, " %c %ld %ld", &state, &parent, &group) == 3;
}

bool isStoppedState(char state) { return state == 'T' || state == 't' || state == 'Z' || state == 'X'; }

// Whether a thread of a process of `group` still runs. Without /proc nothing
// is known, and nothing is waited for.
bool groupStillRuns(pid_t group) {
    int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return false;
    DIR* proc = fdopendir(procFd);
    if (proc == nullptr) {
        close(procFd);
        return false;
    }
    bool runs = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_type != DT_DIR || entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[sizeof entry->d_name + 8];
        char state;
        long processGroup;
        std::snprintf(path, sizeof path, "%s/stat", entry->d_name);
        if (!readStat(procFd, path, state, processGroup) || processGroup != group)
            continue;
        std::snprintf(path, sizeof path, "%s/task", entry->d_name);
        int taskFd = openat(procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* tasks = taskFd < 0 ? nullptr : fdopendir(taskFd);
        if (tasks == nullptr) {
            if (taskFd >= 0)
                close(taskFd);
            runs = runs || !isStoppedState(state);
            continue;
        }
        while (dirent* task = readdir(tasks)) {
            if (task->d_name[0] < '1' || task->d_name[0] > '9')
                continue;
            char taskPath[sizeof task->d_name + 8];
            std::snprintf(taskPath, sizeof taskPath, "%s/stat", task->d_name);
            long taskGroup;
            if (readStat(taskFd, taskPath, state, taskGroup) && !isStoppedState(state))
                runs = true;
        }
        closedir(tasks);
    }
    closedir(proc);
    return runs;
}

// A stop reaches every process of the command's group at once, but each
// thread of each process stops in its own time, and the command's shell
// reports first. A JVM thread that reads the terminal and runs late would
// take the line typed at the user's shell prompt, had the launcher's job
// been reported stopped already. Waits up to about a second.
void waitUntilGroupStopped(pid_t group) {
    const struct timespec pause = {0, 5 * 1000 * 1000};
    for (int i = 0; i < 200 && groupStillRuns(group); ++i)
        nanosleep(&pause, nullptr);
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
    waitUntilGroupStopped(m_pid);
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
