#pragma once
// What a signal that asks the launcher to end does to a run: the command
// being waited for is ended (its whole process group) and waited for, every
// registered temporary file and directory is removed, and the process exits
// with 128 + signal.
//
// The signals handled so are every one whose default action ends the process
// and that comes as a request from outside: SIGHUP, SIGINT, SIGQUIT,
// SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM,
// SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR and the real-time signals. Faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) keep their
// default action: after one, the launcher's memory (the cleanup lists among
// it) cannot be trusted, and removing paths read from it as root could
// remove the wrong ones; the core dump stays for diagnosis.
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
    // Installs the handler for each of the signals above that is not
    // ignored; an ignored one stays ignored (a background job of a script
    // starts with SIGINT and SIGQUIT ignored). Makes sure children can be
    // waited for (SIGCHLD not ignored), and makes the launcher the reaper of
    // the processes its commands leave behind, so that it can wait for all
    // of them. Idempotent.
    static void install();
    // Puts back the dispositions found by install(). Runs at exit by itself,
    // before the cleanup lists are destroyed.
    static void uninstall();
    static bool installed();
    // In a freshly forked child, before it does anything else: the launcher's
    // handling must never run there (it would remove files the launcher still
    // uses). Restores the dispositions found by install() and the signal mask.
    static void resetInChild(const sigset_t& mask);
    // The command that a termination signal ends and waits for: the leader
    // of its own process group; 0 for none. Call with the signals held back.
    static void setWaitedChild(pid_t pid);
    static pid_t waitedChild();
    // The file being written (a new one, or an existing one written over in
    // place), which a termination signal cuts to its first `length` bytes,
    // the new content known to be complete: an interrupted write leaves no
    // old bytes after the new ones, and no blocks taken ahead for the rest.
    // -1 for none. Neither call takes the descriptor.
    static void setFileBeingWritten(int fd, long length);
    static void setLengthWritten(long length);
    // The signals handled, as a set.
    static sigset_t signalSet();
    // What the command's process group gets when the launcher ends on
    // `signal`: SIGINT, SIGHUP and SIGTERM pass on as they are; every other
    // one becomes SIGTERM, the request to end that every program honours
    // (SIGQUIT asks a JVM for a thread dump, SIGPIPE and the others mean
    // something else again to the command).
    static int forwardedSignal(int signal);
    // Removes a file, a symbolic link or a directory tree using
    // async-signal-safe calls only; failures are passed over.
    static void removeTree(const char* path);

private:
    static void handle(int signal, siginfo_t* info, void* context);
};
