// SIGINT and SIGTERM at random points of a whole run of the example
// installer: the verify class extracted, a real JVM verified, the generated
// descriptor written, the class path archive extracted and the installer
// started on that JVM. Whenever the signal lands, the launcher must end with
// 128 + the signal number, leave nothing in its temporary directory, and
// leave no process of the run behind it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hardening_workspace.h"
#include "testing/subreaper_scope.h"
#include "testing/temp_dir.h"

namespace {

class HardeningSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef HELLO_SETUP
        GTEST_SKIP() << "the example installer (hello-setup.bin) was not built: no javac, jar or verify class";
#else
        jdk = HardeningWorkspace::firstJdk();
        if (jdk.empty())
            GTEST_SKIP() << "no JDK under /usr/lib/jvm to run the example installer on";
        ::mkdir(dest().c_str(), 0700);
#endif
    }

    std::string dest() const { return ws.dir().file("dest"); }
    std::string output() const { return ws.dir().file("output"); }

    // Starts the installer in a process group of its own, output to a file.
    pid_t start() const {
#ifdef HELLO_SETUP
        std::vector<std::string> argv{HELLO_SETUP, "-qf:javahome", jdk, "--dest", dest()};
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ws.enterRunInChild(output());
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // Set from both sides, so that the group exists before any signal.
        ::setpgid(pid, pid);
        return pid;
#else
        return -1;
#endif
    }

    static int waitFor(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    HardeningWorkspace ws;
    std::string jdk;
};

TEST_F(HardeningSignalsTest, SignalAtARandomPointEndsTheRunCleanly) {
    SubreaperScope reaper;

    // One whole run first: it must succeed, and its length sets the range of
    // the delays below.
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = start();
    int status = waitFor(pid);
    auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::read(output());
    ASSERT_TRUE(HardeningWorkspace::exists(dest() + "/hello-installed.txt")) << TempDir::read(output());
    ASSERT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
    ASSERT_EQ(SubreaperScope::survivors(), 0);

    const char* seedText = std::getenv("HARDENING_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, length.count() * 9 / 10);
    SCOPED_TRACE("HARDENING_SEED=" + std::to_string(seed) + ", whole run " + std::to_string(length.count()) + " us");

    const int wanted = 50;
    int interrupted = 0, defaultAction = 0, inInstaller = 0, finishedFirst = 0, endedAnyway = 0;
    for (int attempt = 0; interrupted < wanted && attempt < 3 * wanted; ++attempt) {
        ::unlink((dest() + "/hello-installed.txt").c_str());
        // SIGINT to the whole group, as a terminal's interrupt key sends it;
        // SIGTERM to the launcher alone, as kill sends it.
        const int signal = attempt % 2 == 0 ? SIGINT : SIGTERM;
        const long wait = delay(random);
        pid = start();
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        int early = 0;
        if (::waitpid(pid, &early, WNOHANG) == pid) {
            // Done before the signal: a run that does not count.
            ++finishedFirst;
            EXPECT_TRUE(WIFEXITED(early) && WEXITSTATUS(early) == 0) << TempDir::read(output());
            EXPECT_EQ(SubreaperScope::survivors(), 0);
            continue;
        }
        ::kill(signal == SIGINT ? -pid : pid, signal);
        status = waitFor(pid);
        ++interrupted;
        const std::string context = "signal " + std::to_string(signal) + " after " + std::to_string(wait) + " us";

        if (WIFSIGNALED(status) && WTERMSIG(status) == signal) {
            // Before main installed the handlers, or after exit removed
            // them: the default action ended it (a shell sees 128 + n too).
            ++defaultAction;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            // Only a run already ending when the signal came may do this.
            --interrupted;
            ++endedAnyway;
        } else {
            EXPECT_TRUE(WIFEXITED(status)) << context;
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << context << "\n" << TempDir::read(output());
        }
        if (TempDir::read(output()).find("Hello from the example installer") != std::string::npos)
            ++inInstaller;
        std::set<std::string> left = HardeningWorkspace::entries(ws.tmp());
        EXPECT_TRUE(left.empty()) << context << ": left " << HardeningWorkspace::join(left);
        // Whether the whole group got the interrupt or the launcher alone
        // the termination, no process of the run outlives the launcher.
        EXPECT_EQ(SubreaperScope::survivors(), 0) << context << ": a process of the run outlived the launcher";
        ws.clearTmp();
        if (HasFailure())
            break;
    }
    EXPECT_GE(interrupted, wanted) << "the runs kept finishing before the signal";
    // A signal sent to a live launcher ends it; status 0 is possible only in
    // the instant between the check above and the signal.
    EXPECT_LE(endedAnyway, 2) << "runs that ignored the signal and completed";
    std::printf("%d runs interrupted (%d by the default action, %d while the installer ran), %d finished before "
                "the signal, %d completed after it; whole run %ld us, seed %u\n",
                interrupted, defaultAction, inInstaller, finishedFirst, endedAnyway,
                static_cast<long>(length.count()), seed);
}

// SIGTERM to the launcher alone (kill PID) while it waits for a JVM that it
// verifies: the JVM started by the shell that runs the command must end with
// the launcher, not outlive it (with its verify class directory gone), as
// must an installer started by a launch command without "exec".
TEST_F(HardeningSignalsTest, TerminationOfTheLauncherAloneEndsTheCommandItRuns) {
    SubreaperScope reaper;
    const TempDir& d = ws.dir();
    // A stand-in JVM that announces itself and then takes its time.
    std::string home = d.file("slowjvm");
    ::mkdir(home.c_str(), 0755);
    ::mkdir((home + "/bin").c_str(), 0755);
    std::string mark = d.file("verifying");
    std::string java = d.write("slowjvm/bin/java", "#!/bin/sh\n: > '" + mark + "'\nexec sleep 30\n");
    ::chmod(java.c_str(), 0755);
    std::string launcher = ws.pack("setup.bin", {
        "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  FIND_JVM 0 0\n/:\n"),
        "jvm=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nJVM_PROPERTIES:  java.version=...\n"),
        "verifyclass=" + d.write("JVMVerify.class", "not really a class"),
    });

    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::setenv("TMPDIR", ws.tmp().c_str(), 1);
        ::execl(launcher.c_str(), launcher.c_str(), "-qf:silent", "-qf:javahome", home.c_str(), (char*)nullptr);
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    for (int i = 0; i < 1000 && !HardeningWorkspace::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(HardeningWorkspace::exists(mark)) << "the stand-in JVM never started";
    ::kill(pid, SIGTERM);
    int status = waitFor(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
    EXPECT_EQ(SubreaperScope::survivors(), 0) << "the verified JVM outlived the launcher";
}

}  // namespace
