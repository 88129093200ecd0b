// Interrupting a launcher run: every test runs a small launcher-like program
// (a forked copy of the test process using the platform layer) that creates
// temporary files and directories, and ends it with a signal.

#include "platform/termination_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform_impl.h"
#include "platform/termination_signal_block.h"
#include "testing/forked_child.h"
#include "testing/temp_dir.h"

namespace {
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Names in `dir` that begin with the temporary prefix.
std::vector<std::string> temporaryEntries(const std::string& dir) {
    std::vector<std::string> found;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return found;
    while (const struct dirent* e = readdir(d))
        if (std::string(e->d_name).compare(0, 3, "qfj") == 0)
            found.push_back(e->d_name);
    closedir(d);
    return found;
}

// Waits (without a time limit of its own beyond a generous safety net) until
// the probe has reached the point the test is about.
bool waitForFile(const std::string& path) {
    for (int i = 0; i < 60000; ++i) {
        if (exists(path))
            return true;
        usleep(1000);
    }
    return false;
}

int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
}
} // namespace

class TerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0); }

    // Forks the probe: it takes the private directory as its temporary
    // directory, installs the handlers, creates temporary files and
    // directories with content, then runs `scenario`. Returns its process id.
    pid_t startProbe(const std::function<void()>& scenario, const std::function<void()>& beforeInstall = {}) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid != 0)
            return pid;
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
        PlatformImpl::setSystemTempDir(SString(m_dir.path()));
        if (beforeInstall)
            beforeInstall();
        PlatformImpl::installSignalHandlers();
        try {
            SString file = PlatformImpl::createTempFile();
            std::ofstream(file.str()) << "data";
            SString dir = PlatformImpl::createTempSubDirectory();
            mkdir((dir.str() + "/classes").c_str(), 0755);
            std::ofstream(dir.str() + "/classes/Verify.class") << "class";
            symlink("/etc", (dir.str() + "/etc-link").c_str());
            PlatformImpl::createTempSubDirectory();
            scenario();
        } catch (...) {
            _exit(98);
        }
        _exit(99);
    }

    int waitForProbe(pid_t pid) {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        return statusOf(raw);
    }

    std::string file(const std::string& name) const { return m_dir.file(name); }

    TempDir m_dir;
};

TEST_F(TerminationSignalsTest, InterruptWhileWaitingForACommandEndsTheCommandAndRemovesEverything) {
    std::string ready = file("ready");
    std::string pidFile = file("child.pid");
    pid_t probe = startProbe([&] {
        PlatformImpl::executeProcess(SString("echo $$ > " + pidFile + "; touch " + ready + "; exec sleep 30"), "",
                                     false, false, nullptr, nullptr);
    });
    ASSERT_TRUE(waitForFile(ready));
    ASSERT_EQ(temporaryEntries(m_dir.path()).size(), 3u);
    pid_t command = std::stoi(readFile(pidFile));

    ASSERT_EQ(kill(probe, SIGINT), 0);

    EXPECT_EQ(waitForProbe(probe), 130);
    EXPECT_TRUE(temporaryEntries(m_dir.path()).empty());
    // The command was collected by the launcher, not left running.
    EXPECT_EQ(kill(command, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(exists("/etc/passwd"));
}

TEST_F(TerminationSignalsTest, TheCommandGetsTheSignalAndTheLauncherWaitsUntilItHasEnded) {
    // The command takes its time to end after the signal; its last act must
    // happen before the launcher is gone.
    std::string ready = file("ready");
    std::string last = file("last-words");
    for (bool capture : {false, true}) {
        unlink(ready.c_str());
        unlink(last.c_str());
        pid_t probe = startProbe([&] {
            std::string command = "trap 'sleep 0.3; echo interrupted > " + last + "; exit 7' INT; touch " + ready +
                                  "; while :; do sleep 0.05; done";
            SString out, err;
            PlatformImpl::executeProcess(SString(command), "", false, capture, &out, &err);
        });
        ASSERT_TRUE(waitForFile(ready));

        ASSERT_EQ(kill(probe, SIGINT), 0);

        EXPECT_EQ(waitForProbe(probe), 130) << "capture " << capture;
        EXPECT_EQ(readFile(last), "interrupted") << "capture " << capture;
        EXPECT_TRUE(temporaryEntries(m_dir.path()).empty()) << "capture " << capture;
    }
}

TEST_F(TerminationSignalsTest, EachSignalEndsAnIdleRunWithItsOwnStatus) {
    struct Row {
        int signal;
        int status;
    };
    const Row rows[] = {
        {SIGINT, 130},          // Ctrl-C
        {SIGTERM, 143},         // kill
        {SIGHUP, 129},          // the terminal went away
        {SIGQUIT, 131},         // Ctrl-\, or kill -QUIT
        {SIGPIPE, 141},         // the reader of the output went away
        {SIGUSR1, 138},         // kill -USR1
        {SIGUSR2, 140},         // kill -USR2
        {SIGALRM, 142},         // an alarm nobody set up
        {SIGVTALRM, 154},       // a virtual timer
        {SIGPROF, 155},         // a profiling timer
        {SIGXCPU, 152},         // the CPU time limit
        {SIGXFSZ, 153},         // the file size limit
        {SIGPOLL, 157},         // I/O possible
        {SIGSTKFLT, 144},       // coprocessor stack fault, sent by kill
        {SIGPWR, 158},          // power failure
        {SIGRTMIN, 128 + SIGRTMIN}, // the real-time signals
        {SIGRTMAX, 128 + SIGRTMAX},
    };
    std::string ready = file("ready");
    for (const Row& row : rows) {
        unlink(ready.c_str());
        pid_t probe = startProbe([&] {
            int fd = open(ready.c_str(), O_WRONLY | O_CREAT, 0644);
            close(fd);
            for (;;)
                pause();
        });
        ASSERT_TRUE(waitForFile(ready));
        ASSERT_EQ(kill(probe, row.signal), 0);
        EXPECT_EQ(waitForProbe(probe), row.status) << strsignal(row.signal);
        EXPECT_TRUE(temporaryEntries(m_dir.path()).empty()) << strsignal(row.signal);
    }
}

TEST_F(TerminationSignalsTest, AFileBeingWrittenIsCutToTheNewBytesKnownToBeWritten) {
    struct Row {
        const char* what;
        bool cleared;           // the write ended before the signal
        std::size_t sizeAfter;  // of the 100-byte file
    } rows[] = {
        {"during the write", false, 40},
        {"after the write ended", true, 100},
    };
    std::string ready = file("ready");
    std::string written = file("written.jar");
    for (const Row& row : rows) {
        unlink(ready.c_str());
        std::ofstream(written) << std::string(100, 'n');
        pid_t probe = startProbe([&] {
            int fd = open(written.c_str(), O_WRONLY | O_CLOEXEC);
            TerminationSignals::setFileBeingWritten(fd, 0);
            TerminationSignals::setLengthWritten(40);
            if (row.cleared)
                TerminationSignals::setFileBeingWritten(-1, 0);
            close(open(ready.c_str(), O_WRONLY | O_CREAT, 0644));
            for (;;)
                pause();
        });
        ASSERT_TRUE(waitForFile(ready));
        ASSERT_EQ(kill(probe, SIGTERM), 0);
        EXPECT_EQ(waitForProbe(probe), 143) << row.what;
        struct stat st;
        ASSERT_EQ(stat(written.c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), row.sizeAfter) << row.what;
    }
}

TEST_F(TerminationSignalsTest, FaultsKeepTheDispositionsTheyHad) {
    // After a fault the memory that holds the cleanup lists cannot be
    // trusted: no handler of the launcher's may act on it.
    ForkedResult result = runInForkedChild([]() -> std::string {
        const int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
        struct sigaction before[7];
        for (int i = 0; i < 7; ++i)
            sigaction(faults[i], nullptr, &before[i]);
        TerminationSignals::install();
        std::string changed;
        for (int i = 0; i < 7; ++i) {
            struct sigaction after;
            sigaction(faults[i], nullptr, &after);
            if (after.sa_handler != before[i].sa_handler)
                changed += std::string(strsignal(faults[i])) + " ";
        }
        TerminationSignals::uninstall();
        return changed;
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.text, "");
}

TEST_F(TerminationSignalsTest, TheCommandIsAskedToEndWithASignalItUnderstands) {
    struct Row {
        int received;
        int forwarded;
    };
    const Row rows[] = {
        {SIGINT, SIGINT},   // Ctrl-C stays Ctrl-C
        {SIGHUP, SIGHUP},   // so does a hang-up
        {SIGTERM, SIGTERM}, // and the request to end
        {SIGQUIT, SIGTERM}, // a JVM would only print a thread dump
        {SIGPIPE, SIGTERM}, // the command has an output of its own
        {SIGUSR1, SIGTERM}, // means whatever the command makes of it
        {SIGALRM, SIGTERM}, // the launcher's own alarm, not the command's
        {SIGRTMIN, SIGTERM},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TerminationSignals::forwardedSignal(row.received), row.forwarded) << strsignal(row.received);
}

TEST_F(TerminationSignalsTest, EverythingTheCommandStartedEndsWithTheLauncher) {
    // The shell of a compound command stays, and what it runs is its child;
    // the launcher alone is signalled, as kill does it.
    std::string innerPid = file("inner.pid");
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
        unlink(innerPid.c_str());
        pid_t probe = startProbe([&] {
            PlatformImpl::executeProcess(
                SString("sh -c 'echo $$ > " + innerPid + ".new; mv " + innerPid + ".new " + innerPid +
                        "; exec sleep 30'; echo done"),
                "", false, true, nullptr, nullptr);
        });
        ASSERT_TRUE(waitForFile(innerPid));
        pid_t inner = std::stoi(readFile(innerPid));

        ASSERT_EQ(kill(probe, signal), 0);

        EXPECT_EQ(waitForProbe(probe), 128 + signal) << strsignal(signal);
        // The launcher collected it before it ended.
        EXPECT_EQ(kill(inner, 0), -1) << strsignal(signal);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_TRUE(temporaryEntries(m_dir.path()).empty());
    }
}

TEST_F(TerminationSignalsTest, AFurtherSignalEndsACommandThatIgnoresTheFirst) {
    std::string ready = file("ready");
    pid_t probe = startProbe([&] {
        PlatformImpl::executeProcess(SString("trap '' TERM; touch " + ready + "; while :; do sleep 0.05; done"), "",
                                     false, false, nullptr, nullptr);
    });
    ASSERT_TRUE(waitForFile(ready));
    ASSERT_EQ(kill(probe, SIGTERM), 0);
    // The command goes on, and the launcher waits for it.
    usleep(300000);
    int raw = 0;
    EXPECT_EQ(waitpid(probe, &raw, WNOHANG), 0);
    EXPECT_EQ(temporaryEntries(m_dir.path()).size(), 3u);

    ASSERT_EQ(kill(probe, SIGTERM), 0);

    EXPECT_EQ(waitForProbe(probe), 143);
    EXPECT_TRUE(temporaryEntries(m_dir.path()).empty());
}

TEST_F(TerminationSignalsTest, WritingToAnOutputWhoseReaderHasGoneEndsTheRun) {
    // As `launcher | head -1`: the launcher's standard output is a pipe whose
    // reader goes away while a command runs, and the launcher writes a
    // progress mark for the command's next output.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string ready = file("ready");
    std::string go = file("go");
    std::string innerPid = file("inner.pid");
    pid_t probe = startProbe(
        [&] {
            close(fds[0]);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[1]);
            PlatformImpl::showUI();
            PlatformImpl::executeProcess(SString("echo $$ > " + innerPid + "; touch " + ready + "; while [ ! -e " +
                                                 go + " ]; do sleep 0.05; done; echo more; exec sleep 30"),
                                         "", false, true, nullptr, nullptr);
        },
        // The test runner may ignore SIGPIPE; a launcher started from a shell does not.
        [] { signal(SIGPIPE, SIG_DFL); });
    close(fds[1]);
    ASSERT_TRUE(waitForFile(ready));
    pid_t inner = std::stoi(readFile(innerPid));
    close(fds[0]);
    std::ofstream(go) << "go";

    EXPECT_EQ(waitForProbe(probe), 141);
    EXPECT_TRUE(temporaryEntries(m_dir.path()).empty());
    EXPECT_EQ(kill(inner, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(TerminationSignalsTest, NoTemporaryFileSurvivesAnInterruptAtAnyPointOfCreation) {
    // The probe creates and fills temporary files and directories as fast as
    // it can; the signal lands somewhere in the middle of that.
    std::string ready = file("ready");
    const int delaysMicroseconds[] = {0, 100, 1000, 3000, 10000};
    for (int delay : delaysMicroseconds) {
        unlink(ready.c_str());
        pid_t probe = startProbe([&] {
            int fd = open(ready.c_str(), O_WRONLY | O_CREAT, 0644);
            close(fd);
            for (;;) {
                SString f = PlatformImpl::createTempFile();
                std::ofstream(f.str()) << "x";
                SString d = PlatformImpl::createTempSubDirectory();
                mkdir((d.str() + "/sub").c_str(), 0700);
                std::ofstream(d.str() + "/sub/file") << "y";
            }
        });
        ASSERT_TRUE(waitForFile(ready));
        usleep(static_cast<useconds_t>(delay));
        ASSERT_EQ(kill(probe, SIGINT), 0);
        EXPECT_EQ(waitForProbe(probe), 130) << delay;
        EXPECT_EQ(temporaryEntries(m_dir.path()), std::vector<std::string>()) << delay;
    }
}

TEST_F(TerminationSignalsTest, AFileTakenOffTheListSurvivesAnInterrupt) {
    std::string ready = file("ready");
    std::string keptName = file("kept.name");
    pid_t probe = startProbe([&] {
        SString kept = PlatformImpl::createTempFile();
        PlatformImpl::removeFileFromCleanupList(kept);
        std::ofstream(keptName) << kept.str();
        int fd = open(ready.c_str(), O_WRONLY | O_CREAT, 0644);
        close(fd);
        for (;;)
            pause();
    });
    ASSERT_TRUE(waitForFile(ready));
    ASSERT_EQ(kill(probe, SIGINT), 0);
    EXPECT_EQ(waitForProbe(probe), 130);
    std::string kept = readFile(keptName);
    EXPECT_TRUE(exists(kept));
    EXPECT_EQ(temporaryEntries(m_dir.path()).size(), 1u);
    unlink(kept.c_str());
}

TEST_F(TerminationSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    std::string ready = file("ready");
    pid_t probe = startProbe(
        [&] {
            int fd = open(ready.c_str(), O_WRONLY | O_CREAT, 0644);
            close(fd);
            for (;;)
                pause();
        },
        [] { signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(waitForFile(ready));
    // An ignored signal is discarded when it is sent.
    ASSERT_EQ(kill(probe, SIGHUP), 0);
    ASSERT_EQ(kill(probe, SIGTERM), 0);
    EXPECT_EQ(waitForProbe(probe), 143);
    EXPECT_TRUE(temporaryEntries(m_dir.path()).empty());
}

TEST_F(TerminationSignalsTest, ACommandEndedByItsOwnSignalLeavesTheLauncherRunning) {
    std::string result = file("result");
    pid_t probe = startProbe([&] {
        SString out, err;
        int status = PlatformImpl::executeProcess("kill -INT $$", "", false, true, &out, &err);
        std::ofstream(result) << status;
        _exit(0);
    });
    EXPECT_EQ(waitForProbe(probe), 0);
    EXPECT_EQ(readFile(result), "130");
    // Nothing cleaned up: the launcher would go on using its files.
    EXPECT_EQ(temporaryEntries(m_dir.path()).size(), 3u);
}

TEST_F(TerminationSignalsTest, ABlockHoldsTheSignalBackUntilItEnds) {
    std::string during = file("during-block");
    pid_t probe = startProbe([&] {
        {
            TerminationSignalBlock block;
            raise(SIGINT);
            std::ofstream(during) << "still running";
        }
        std::ofstream(file("after-block")) << "not reached";
    });
    EXPECT_EQ(waitForProbe(probe), 130);
    EXPECT_EQ(readFile(during), "still running");
    EXPECT_FALSE(exists(file("after-block")));
    EXPECT_TRUE(temporaryEntries(m_dir.path()).empty());
}

TEST_F(TerminationSignalsTest, InstallingLeavesTheDispositionsUntouchedUntilUninstalled) {
    ForkedResult result = runInForkedChild([]() -> std::string {
        struct sigaction before;
        sigaction(SIGINT, nullptr, &before);
        TerminationSignals::install();
        TerminationSignals::install();
        struct sigaction during;
        sigaction(SIGINT, nullptr, &during);
        TerminationSignals::uninstall();
        struct sigaction after;
        sigaction(SIGINT, nullptr, &after);
        std::string text;
        text += before.sa_handler == SIG_DFL ? "default " : "other ";
        text += during.sa_handler != SIG_DFL ? "handled " : "default ";
        text += after.sa_handler == SIG_DFL ? "default" : "other";
        return text;
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.text, "default handled default");
}

TEST_F(TerminationSignalsTest, RemoveTreeTakesEverythingButNeverFollowsLinks) {
    std::string outside = file("outside");
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    std::ofstream(outside + "/keep") << "k";
    std::string root = file("tree");
    std::string deep = root;
    for (int i = 0; i < 30; ++i) {
        deep += "/level";
        ASSERT_EQ(system(("mkdir -p " + deep).c_str()), 0);
    }
    // More entries than one read of the directory returns.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(root + "/f" + std::to_string(i) + "-with-a-fairly-long-name") << i;
    std::ofstream(deep + "/bottom") << "b";
    ASSERT_EQ(symlink(outside.c_str(), (root + "/dirlink").c_str()), 0);
    ASSERT_EQ(mkfifo((deep + "/fifo").c_str(), 0600), 0);

    TerminationSignals::removeTree(root.c_str());

    EXPECT_FALSE(exists(root));
    EXPECT_TRUE(exists(outside + "/keep"));

    std::string link = file("link");
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    TerminationSignals::removeTree(link.c_str());
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(exists(outside + "/keep"));

    std::string plain = file("plain");
    std::ofstream(plain) << "p";
    TerminationSignals::removeTree(plain.c_str());
    TerminationSignals::removeTree(file("missing").c_str());
    EXPECT_FALSE(exists(plain));
}
