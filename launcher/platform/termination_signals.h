#pragma once
// What SIGINT, SIGTERM and SIGHUP do to a launcher run: the child being
// waited for gets the signal and is waited for, every registered temporary
// file and directory is removed, and the process exits with 128 + signal.
//
// All of it happens inside the handler, with async-signal-safe calls only, so
// it holds at any point of a run, also while the launcher is busy in a long
// step that never looks at a flag. The cleanup lists are only ever changed
// with the signals held back (TerminationSignalBlock), so the handler always
// sees them whole.

#include <csignal>
#include <sys/types.h>

class TerminationSignals {
public:
    // Installs the handler for each of the three signals that is not ignored;
    // an ignored one stays ignored. Also makes sure children can be waited for
    // (SIGCHLD not ignored). Idempotent.
    static void install();
    // Puts back the dispositions found by install(). Runs at exit by itself,
    // before the cleanup lists are destroyed.
    static void uninstall();
    static bool installed();
    // In a freshly forked child, before it does anything else: the launcher's
    // handling must never run there (it would remove files the launcher still
    // uses). Restores the dispositions found by install() and the signal mask.
    static void resetInChild(const sigset_t& mask);
    // The child that a termination signal is passed on to and waited for;
    // 0 for none. Call with the signals held back.
    static void setWaitedChild(pid_t pid);
    static pid_t waitedChild();
    // Removes a file, a symbolic link or a directory tree using
    // async-signal-safe calls only; failures are passed over.
    static void removeTree(const char* path);

private:
    static void handle(int signal, siginfo_t* info, void* context);
};
