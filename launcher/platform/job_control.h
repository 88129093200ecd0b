#pragma once
// A command's place among the jobs of the launcher's terminal.
//
// Every command runs in a process group of its own, so that one signal to
// that group reaches everything the command started, however deep. On a
// terminal the launcher then does for that group what a shell does for its
// jobs: it hands the terminal over while the command works on it and takes
// it back afterwards, passes a stop of the command (Ctrl-Z, or reading the
// terminal from the background) on to its own job, and continues the
// command when it is continued itself. Seen from the user's shell, the
// launcher and its command stay one job.
//
// One object per command, from just before the fork until the command has
// been collected. The static members are async-signal-safe: the signal
// handlers use them.

#include <signal.h>
#include <sys/types.h>

#include "base/unique_fd.h"

class JobControl {
public:
    // Before the fork. `console`: the command works on the terminal (its
    // output is not captured), so it gets the terminal from the start when
    // the launcher holds it; a captured command gets it only once it tries
    // to read from or write to it. Installs the SIGCONT and SIGCHLD
    // handling that lasts until the object ends.
    explicit JobControl(bool console);
    // Gives the terminal back if the command still holds it, forgets the
    // command and puts back the SIGCONT and SIGCHLD handling found.
    ~JobControl();
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // In the forked child, first thing: the child leads a process group of
    // its own and, when it is to have the terminal, takes it; SIGCONT and
    // SIGCHLD get the handling the launcher found. Async-signal-safe.
    void enterChild() const;
    // In the parent right after the fork, with the termination signals held
    // back: the same from this side (whichever runs first, the group exists
    // before anything can signal it), and the command becomes the one the
    // SIGCONT handling continues.
    void started(pid_t pid);
    // The command stopped on `signal` (as waitid reports it). A command that
    // only wants the terminal gets it when the launcher has it; otherwise
    // the launcher takes the terminal back and stops its own job with the
    // same signal, and continues the command when it is continued. Without
    // a controlling terminal nothing happens: whoever stopped the command
    // continues it.
    void stopped(int signal);
    // The command has ended (not yet collected): takes the terminal back
    // when the command's group holds it (or an empty group does). True when
    // the command's group held it: the command was the terminal's
    // foreground job when it ended.
    bool ended();

    // The controlling terminal while a command runs; -1 for none.
    static int terminal();
    // For the termination handler: takes the terminal back from the
    // command's group, as ended() does.
    static void reclaimTerminal();

private:
    static void onContinue(int signal);
    static void onChild(int signal);

    UniqueFd m_terminal;
    bool m_console;
    bool m_giveTerminal;
    pid_t m_pid = 0;
    struct sigaction m_previousContinue;
    struct sigaction m_previousChild;
};
