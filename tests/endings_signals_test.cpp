// A run of the real launcher ended by a signal sent to the launcher alone (as
// kill PID sends it) while it waits for a launch command that does not exec:
// the shell of the command runs a second shell, which becomes a long sleep.
// However the run ends, the launcher exits with 128 + the signal, its
// temporary directory is gone and no process of the run is left running. A
// signal that was ignored when the launcher started stays ignored.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hardening_workspace.h"
#include "testing/subreaper_scope.h"
#include "testing/temp_dir.h"

namespace {

class EndingsSignalsTest : public ::testing::Test {
protected:
    std::string started() const { return ws.dir().file("started"); }
    std::string go() const { return ws.dir().file("go"); }
    std::string output() const { return ws.dir().file("output"); }

    // A launcher whose launch extracts a class path archive into a temporary
    // directory of its own and then runs `command` through the shell.
    std::string packLauncher(const std::string& command) const {
        const TempDir& d = ws.dir();
        return ws.pack("setup.bin", {
            "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
            "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  " + command + "\n"),
            "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n"),
            "classpath=" + d.write("app.jar", "app"),
            "verifyclass=" + d.write("JVMVerify.class", "class"),
        });
    }

    // Starts `launcher` in a session of its own, output to a file, with every
    // signal at its default action and none blocked, whatever the test runner
    // left, except `ignored` (0: none), which it starts with ignored.
    pid_t start(const std::string& launcher, int ignored = 0) const {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            for (int s = 1; s < NSIG; ++s)
                ::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ws.enterRunInChild(output());
            ::execl(launcher.c_str(), launcher.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    // Waits until the command has made `path` (a safety net, not a measure).
    static bool appears(const std::string& path) {
        for (int i = 0; i < 6000 && !HardeningWorkspace::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return HardeningWorkspace::exists(path);
    }

    static int waitFor(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    HardeningWorkspace ws;
};

struct SignalCase {
    int signal;
    const char* name;
};

TEST_F(EndingsSignalsTest, ASignalToTheLauncherAloneEndsTheWholeRunAndLeavesNothing) {
    // The inner shell writes the mark and becomes the sleep: once the mark
    // is there, the outer shell waits for a grandchild of the launcher.
    std::string launcher =
        packLauncher("/bin/sh -c ': > \"" + started() + "\"; exec sleep 30'; echo done %CP%()");
    const SignalCase cases[] = {
        {SIGTERM, "SIGTERM"}, // kill's own: the request to end
        {SIGHUP, "SIGHUP"},   // the terminal hung up
        {SIGINT, "SIGINT"},   // an interrupt sent to the launcher, not to its job
        {SIGQUIT, "SIGQUIT"}, // asks a JVM for a thread dump: the command gets SIGTERM instead
        {SIGPIPE, "SIGPIPE"}, // its reader went away (launcher | head -1)
        {SIGUSR1, "SIGUSR1"}, // the rest of the signals whose default action ends a process
        {SIGALRM, "SIGALRM"},
        {SIGXCPU, "SIGXCPU"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SubreaperScope reaper;
        ::unlink(started().c_str());
        pid_t pid = start(launcher);
        ASSERT_TRUE(appears(started())) << "the command never started: " << TempDir::read(output());
        ASSERT_EQ(HardeningWorkspace::entries(ws.tmp()).size(), 1u) << "no temporary directory of the run";
        ::kill(pid, c.signal);
        int status = waitFor(pid);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << TempDir::read(output());
        EXPECT_EQ(TempDir::read(output()).find("done"), std::string::npos) << "the command went on";
        EXPECT_EQ(HardeningWorkspace::join(HardeningWorkspace::entries(ws.tmp())), "");
        EXPECT_EQ(SubreaperScope::survivors(), 0) << "a process of the run outlived the launcher";
        ws.clearTmp();
    }
}

TEST_F(EndingsSignalsTest, AnInterruptIgnoredAtTheStartStaysIgnored) {
    // A background job of a script starts with SIGINT ignored; the interrupt
    // key of the script's terminal must not end it.
    std::string launcher = packLauncher(": > \"" + started() + "\"; while [ ! -e \"" + go() +
                                        "\" ]; do sleep 0.05; done; echo done");
    SubreaperScope reaper;
    pid_t pid = start(launcher, SIGINT);
    ASSERT_TRUE(appears(started())) << TempDir::read(output());
    ::kill(pid, SIGINT);
    // Handled, the interrupt would end the run long before the command,
    // which looks for the go-ahead at most every 50 ms, has seen it.
    ws.dir().write("go", "");
    int status = waitFor(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << ": " << TempDir::read(output());
    EXPECT_NE(TempDir::read(output()).find("done\n"), std::string::npos) << TempDir::read(output());
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
    EXPECT_EQ(SubreaperScope::survivors(), 0);
}

} // namespace
