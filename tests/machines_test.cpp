// What differs between builds of the launcher, run on whichever launcher
// program the tests are given (LAUNCHER_UNDER_TEST: this build's, the
// LAUNCHER_PORTABLE flavour's, or another machine's under qemu-user): the
// program finds its own file when started through PATH, a termination signal
// ends a run, its command and its temporary files as on this machine, and an
// installer packed for the platform runs on this machine's JVM.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hardening_workspace.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {
class MachinesTest : public ::testing::Test {
protected:
    // A launcher file whose run launches `command` through the embedded
    // descriptor, without a JVM.
    std::string packLaunching(const std::string& command) {
        const TempDir& d = ws.dir();
        return ws.pack("setup.bin", {
            "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
            "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  " + command + "\n"),
            "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n"),
            "classpath=" + d.write("app.jar", std::string("PK\x03\x04", 4) + std::string(3000, 'j')),
            "verifyclass=" + d.write("JVMVerify.class", std::string("\xca\xfe\xba\xbe", 4) + std::string(600, 'v')),
        });
    }

    static bool running(pid_t pid) {
        // A process already ended but not yet reaped by its new parent counts as gone.
        std::string stat = TempDir::read("/proc/" + std::to_string(pid) + "/stat");
        std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }

    HardeningWorkspace ws;
};

#ifdef HELLO_JAR
TEST_F(MachinesTest, AnInstallerPackedForThePlatformRunsOnTheMachinesJVM) {
    // The platform of a build for another machine, whose stub the toolkit
    // carries; else this build's launcher program.
    const char* platform = std::getenv("LAUNCHER_PLATFORM_UNDER_TEST");
    std::vector<std::string> stub = platform && *platform ? std::vector<std::string>{"--target", platform}
                                                          : std::vector<std::string>{"--launcher", launcherBinary()};
    std::string setup = ws.dir().file("setup.bin");
    // The example installer's own files; its descriptor takes any JVM, and
    // mklauncher adds the toolkit's verify class.
    const std::string sources = HELLO_SOURCES;
    std::vector<std::string> argv{MKLAUNCHER_BINARY,
                                  "-o",
                                  setup,
                                  "instructions=" + sources + "/instructions.tag",
                                  "launchscript=" + sources + "/launch.tag",
                                  "jvm=" + sources + "/jvm-any.tag",
                                  "classpath=" + std::string(HELLO_JAR)};
    argv.insert(argv.end(), stub.begin(), stub.end());
    ProcessResult packed = runProcess(argv);
    ASSERT_EQ(packed.status, 0) << packed.err;
    if (platform && *platform) {
        ProcessResult listed = runProcess({MKLAUNCHER_BINARY, "--list", setup});
        EXPECT_EQ(listed.out.rfind("platform: " + std::string(platform) + " (", 0), 0u) << listed.out;
    }

    std::string dest = ws.dir().file("dest");
    ASSERT_EQ(::mkdir(dest.c_str(), 0755), 0);
    ProcessResult r = ws.run(setup, {"one two", "--dest", dest});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  [0] one two\n"), std::string::npos) << r.out;
    EXPECT_EQ(TempDir::read(dest + "/hello-installed.txt").rfind("Installed by the example installer on Java ", 0), 0u);
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
}
#endif

TEST_F(MachinesTest, StartedThroughPathTheLauncherReadsItsOwnFile) {
    const TempDir& d = ws.dir();
    std::string launcher = packLaunching("/bin/echo launched");
    ASSERT_EQ(::mkdir(d.file("bin").c_str(), 0755), 0);
    ASSERT_EQ(::rename(launcher.c_str(), d.file("bin/setup.bin").c_str()), 0);
    ProcessOptions options;
    // The name alone, as a shell passes it when PATH found the file; the
    // working directory holds no file of that name.
    options.argv0 = "setup.bin";
    options.setEnv["PATH"] = d.file("nothing-here") + ":" + d.file("bin") + ":/usr/bin:/bin";
    ProcessResult r = ws.run(d.file("bin/setup.bin"), {"-qf:extract"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::read(ws.work() + "/app.jar"), TempDir::read(d.file("app.jar")));
    EXPECT_EQ(TempDir::read(ws.work() + "/setup.ins"), TempDir::read(d.file("setup.ins")));
}

TEST_F(MachinesTest, TerminationSignalEndsTheRunItsCommandAndItsTemporaryFiles) {
    const TempDir& d = ws.dir();
    std::string mark = d.file("command-pid");
    std::string script = d.write("command.sh", "echo $$ > '" + mark + ".new' && mv '" + mark + ".new' '" + mark +
                                                   "'\nexec sleep 60\n");
    // The class path keeps the extracted jar in the temporary directory while the command runs.
    std::string launcher = packLaunching("/bin/sh " + script + " %CP%()");

    std::string tmp = ws.tmp();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::chdir(ws.work().c_str()) != 0)
            ::_exit(125);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::setenv("LANG", "C", 1);
        char* argv[] = {const_cast<char*>(launcher.c_str()), nullptr};
        execProgram(launcher.c_str(), argv);
        ::_exit(127);
    }
    for (int i = 0; i < 3000 && !HardeningWorkspace::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool started = HardeningWorkspace::exists(mark);
    EXPECT_TRUE(started) << "the launched command never started";
    EXPECT_FALSE(HardeningWorkspace::entries(tmp).empty()) << "the run's temporary files are missing";
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << "wait status " << status;
    EXPECT_TRUE(HardeningWorkspace::entries(tmp).empty());
    if (started) {
        pid_t command = static_cast<pid_t>(std::stol(TempDir::read(mark)));
        bool gone = false;
        for (int i = 0; i < 500 && !gone; ++i) {
            gone = !running(command);
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(gone) << "the launched command " << command << " still runs";
        if (!gone)
            ::kill(command, SIGKILL);
    }
}
} // namespace
