// A console installer on a real JVM, started by the launcher from an
// interactive bash on a pseudo-terminal, driven with the keys a user types:
// Ctrl-Z stops the whole job and fg continues it where it was, still reading
// from the terminal; Ctrl-C ends the installer and the run, which cleans up
// and reports the interrupt as a shell would (130).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "endings_pty_shell.h"
#include "hardening_workspace.h"
#include "testing/temp_dir.h"

namespace {

class EndingsTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef CONSOLE_INSTALLER_JAR
        GTEST_SKIP() << "the console installer was not built: no javac or jar";
#else
        std::string jdk = HardeningWorkspace::firstJdk();
        if (jdk.empty())
            GTEST_SKIP() << "no JDK under /usr/lib/jvm to run the console installer on";
        // The installer runs under a shell that goes on after it, as a launch
        // command without exec does.
        const TempDir& d = ws.dir();
        launcher = ws.pack("console.bin", {
            "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
            "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  " + jdk +
                                                      "/bin/java -cp %CP%() ConsoleInstaller; echo installer-ended\n"),
            "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n"),
            "classpath=" + std::string(CONSOLE_INSTALLER_JAR),
            "verifyclass=" + std::string(VERIFY_CLASS_FILE),
        });
#endif
    }

    // The command line that starts the launcher at the prompt, with a log
    // that failure messages show.
    std::string commandLine() const { return launcher + " -qf:log " + log(); }
    std::string log() const { return ws.dir().file("run.log"); }

    std::map<std::string, std::string> environment() const { return {{"LANG", "C"}, {"TMPDIR", ws.tmp()}}; }

    HardeningWorkspace ws;
    std::string launcher;
};

// The line typed at the prompt right after Ctrl-Z must reach the shell, not
// a thread of the installer's JVM that had not stopped yet when the command's
// shell reported its stop (on a loaded machine one run in ten lost it so
// until the launcher waited for the whole group to stop).
TEST_F(EndingsTerminalTest, CtrlZStopsTheConsoleInstallerAndFgContinuesIt) {
    PtyShell shell(environment());
    if (!shell.started())
        GTEST_SKIP() << shell.why();
    shell.type(commandLine() + "\n");
    ASSERT_TRUE(shell.waitFor("name? ")) << shell.pending();

    shell.type("\x1a");
    ASSERT_TRUE(shell.waitFor("Stopped")) << shell.pending();
    ASSERT_TRUE(shell.waitFor(PtyShell::prompt())) << shell.pending();
    // The shell has the terminal back and knows the launcher as its job; the
    // run is only paused, its class path still in place.
    EXPECT_EQ(shell.run("jobs"), "[1]+  Stopped                 " + commandLine() + "\r\n")
        << TempDir::read(log());
    EXPECT_EQ(HardeningWorkspace::entries(ws.tmp()).size(), 1u);

    // fg shows the job's command line; the installer, still waiting for its
    // answer, gets it from the terminal.
    shell.type("fg\n");
    ASSERT_TRUE(shell.waitFor(commandLine() + "\r\n")) << shell.pending();
    shell.type("Ada\n");
    ASSERT_TRUE(shell.waitFor("got Ada\r\ninstaller-ended\r\n")) << shell.pending();
    ASSERT_TRUE(shell.waitFor(PtyShell::prompt())) << shell.pending();
    EXPECT_EQ(shell.lastStatus(), 0);
    EXPECT_EQ(shell.run("jobs"), "");
    EXPECT_EQ(HardeningWorkspace::join(HardeningWorkspace::entries(ws.tmp())), "");
}

TEST_F(EndingsTerminalTest, CtrlCEndsTheConsoleInstallerAndTheRun) {
    PtyShell shell(environment());
    if (!shell.started())
        GTEST_SKIP() << shell.why();
    shell.type(commandLine() + "\n");
    ASSERT_TRUE(shell.waitFor("name? ")) << shell.pending();

    shell.type("\x03");
    std::string shown;
    ASSERT_TRUE(shell.waitFor(PtyShell::prompt(), &shown)) << shell.pending();
    EXPECT_EQ(shown.find("got"), std::string::npos) << shown;
    EXPECT_EQ(shell.lastStatus(), 130);
    EXPECT_EQ(shell.run("jobs"), "");
    EXPECT_EQ(HardeningWorkspace::join(HardeningWorkspace::entries(ws.tmp())), "");
}

} // namespace
