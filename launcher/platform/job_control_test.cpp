// Commands in process groups of their own, and the terminal handed to them
// and taken back: probes run PlatformImpl::executeProcess in forked children,
// some in a session of their own on a pseudo-terminal made for the test.

#include "platform/job_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform_impl.h"
#include "testing/forked_child.h"
#include "testing/temp_dir.h"

namespace {
// The fields of /proc/<pid>/stat after the command name.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    return fields;
}

char stateOf(pid_t pid) {
    std::vector<std::string> fields = statFields(pid);
    return fields.empty() ? '?' : fields[0][0];
}

bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 30000; ++i) {
        if (condition())
            return true;
        usleep(1000);
    }
    return false;
}

// The number after "name=" in a report line.
int field(const std::string& line, const std::string& name) {
    std::size_t at = line.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 1));
}

// A command's report: its process group and the terminal's foreground group
// (as the kernel shows them in /proc), with the command's own pid.
const char kReport[] = "set -- $(sed 's/.*) //' /proc/$$/stat); echo \"pid=$$ pgrp=$3 foreground=$6\"";
} // namespace

class JobControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    // Runs `body` in a forked child that leads a new session whose
    // controlling terminal is a new pseudo-terminal; returns what it returns.
    // `typed` is what the user has typed on the terminal meanwhile.
    ForkedResult onTerminal(const std::function<std::string()>& body, const std::string& typed = "") {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            ForkedResult failed;
            failed.text = "no pseudo-terminal";
            return failed;
        }
        std::string slave = ptsname(master);
        if (!typed.empty() && write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
            close(master);
            ForkedResult failed;
            failed.text = "cannot type on the pseudo-terminal";
            return failed;
        }
        ForkedResult result = runInForkedChild([&]() -> std::string {
            close(master);
            if (setsid() < 0)
                return "setsid failed";
            int terminal = open(slave.c_str(), O_RDWR);
            if (terminal < 0 || tcgetpgrp(terminal) != getpgrp())
                return "no controlling terminal";
            close(terminal);
            return body();
        });
        close(master);
        return result;
    }

    TempDir m_dir;
};

TEST_F(JobControlTest, TheCommandLeadsAProcessGroupOfItsOwn) {
    for (bool capture : {true, false}) {
        std::string report = m_dir.file("report");
        SString out;
        PlatformImpl::executeProcess(SString(std::string(kReport) + " > " + report), "", false, capture, &out,
                                     nullptr);
        std::string text = TempDir::read(report);
        EXPECT_EQ(field(text, "pgrp"), field(text, "pid")) << text;
        EXPECT_NE(field(text, "pgrp"), getpgrp()) << text;
    }
}

TEST_F(JobControlTest, OnTheTerminalACommandWorkingThereHoldsItUntilItEnds) {
    std::string report = m_dir.file("report");
    ForkedResult result = onTerminal([&]() -> std::string {
        int terminal = open("/dev/tty", O_RDWR);
        std::string seen;
        // Its output not captured, the command works on the terminal.
        PlatformImpl::executeProcess(SString(std::string(kReport) + " > " + report), "", false, false, nullptr,
                                     nullptr);
        seen += tcgetpgrp(terminal) == getpgrp() ? "given back; " : "kept; ";
        // A captured command leaves it with the launcher.
        PlatformImpl::executeProcess(SString(std::string(kReport) + " >> " + report), "", false, true, nullptr,
                                     nullptr);
        seen += tcgetpgrp(terminal) == getpgrp() ? "still ours" : "lost";
        return seen;
    });
    ASSERT_EQ(result.status, 0) << result.text;
    EXPECT_EQ(result.text, "given back; still ours");
    std::istringstream lines(TempDir::read(report));
    std::string console, captured;
    std::getline(lines, console);
    std::getline(lines, captured);
    EXPECT_EQ(field(console, "foreground"), field(console, "pgrp")) << console;
    EXPECT_NE(field(captured, "foreground"), field(captured, "pgrp")) << captured;
}

TEST_F(JobControlTest, ACapturedCommandThatReadsTheTerminalGetsIt) {
    // In the background it would stop on SIGTTIN for good; it gets the
    // terminal instead, as the launcher has it to give, and reads what was typed.
    ForkedResult result = onTerminal(
        [&]() -> std::string {
            int terminal = open("/dev/tty", O_RDWR);
            SString out;
            PlatformImpl::executeProcess(SString("read line < /dev/tty; echo \"got $line\"; " + std::string(kReport)),
                                         "", false, true, &out, nullptr);
            return out.str() + (tcgetpgrp(terminal) == getpgrp() ? "given back" : "kept");
        },
        "typed\n");
    ASSERT_EQ(result.status, 0) << result.text;
    std::istringstream lines(result.text);
    std::string got, report, after;
    std::getline(lines, got);
    std::getline(lines, report);
    std::getline(lines, after);
    EXPECT_EQ(got, "got typed");
    EXPECT_EQ(field(report, "foreground"), field(report, "pgrp")) << report;
    EXPECT_EQ(after, "given back");
}

TEST_F(JobControlTest, WithoutATerminalAStoppedCommandIsLeftToWhoeverStoppedIt) {
    std::string pidFile = m_dir.file("command.pid");
    std::string resumed = m_dir.file("resumed");
    std::fflush(nullptr);
    pid_t probe = fork();
    if (probe == 0) {
        // No controlling terminal: a session of its own.
        setsid();
        PlatformImpl::executeProcess(SString("echo $$ > " + pidFile + ".new; mv " + pidFile + ".new " + pidFile +
                                             "; kill -STOP $$; touch " + resumed),
                                     "", false, true, nullptr, nullptr);
        _exit(0);
    }
    ASSERT_TRUE(waitFor([&] { return !TempDir::read(pidFile).empty(); }));
    pid_t command = std::stoi(TempDir::read(pidFile));
    ASSERT_TRUE(waitFor([&] { return stateOf(command) == 'T'; }));
    // The launcher stays as it was: waiting, not stopped.
    EXPECT_NE(stateOf(probe), 'T');

    ASSERT_EQ(kill(command, SIGCONT), 0);

    int status = 0;
    while (waitpid(probe, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempDir::read(resumed), "");
    EXPECT_TRUE(std::ifstream(resumed).good());
}

TEST_F(JobControlTest, AStopOfTheCommandInAJobThatCannotStopContinuesTheCommand) {
    // A session leader's own group is orphaned: the system never stops it
    // from the terminal, so the command must not wait for that.
    std::string resumed = m_dir.file("resumed");
    ForkedResult result = onTerminal([&]() -> std::string {
        int terminal = open("/dev/tty", O_RDWR);
        int status = PlatformImpl::executeProcess(SString("kill -TSTP $$; touch " + resumed), "", false, false,
                                                  nullptr, nullptr);
        return std::to_string(status) + (tcgetpgrp(terminal) == getpgrp() ? " given back" : " kept");
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.text, "0 given back");
    EXPECT_TRUE(std::ifstream(resumed).good());
}
