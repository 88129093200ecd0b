// What a real extraction shows on the console: through a pipe the rows of
// progress marks tooling and logs have always read, on a terminal one line
// redrawn in place that reaches 100%, and in both a line break before an
// error message. A JVM search's line counts the JVMs it started.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "payload/launcher_file_fixture.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

struct TerminalResult {
    std::string screen; // everything the terminal received
    int status = -1;
};

// Runs `argv` in `cwd` with standard input, output and error on a pseudo-
// terminal of its own, the environment of the test plus `env` (an empty
// value removes the variable).
TerminalResult runOnTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                             const std::map<std::string, std::string>& env) {
    TerminalResult result;
    struct winsize size = {24, 120, 0, 0};
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        result.screen = std::string("forkpty failed: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        for (const auto& e : env) {
            if (e.second.empty())
                ::unsetenv(e.first.c_str());
            else
                ::setenv(e.first.c_str(), e.second.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execProgram(args[0], args.data());
        ::_exit(127);
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            result.screen.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // EIO: the child and everything it started have closed the terminal.
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(master);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }

const long kBigSize = 5L * 1024 * 1024;

class ProgressConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(out().c_str(), 0755), 0);
        std::string big(static_cast<std::size_t>(kBigSize), '\0');
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 31 + i / 4093);
        // 5 MiB are 86 units of 61439 bytes, the one byte after them a unit
        // of its own: 87 marks.
        launcher = dir.file("setup.bin");
        LauncherFileFixture::writeFile(launcher, LauncherFileFixture::build({{3, 1, "big.jar", big}, {3, 2, "blocked.jar", "x"}}));
        ::chmod(launcher.c_str(), 0755);
    }

    std::string out() const { return dir.file("out"); }

    // -qf:extract through a pipe, standard error into the same pipe as
    // standard output: what a log or a tool reading both sees, in order.
    ProcessResult extractThroughAPipe(const std::vector<std::string>& options = {}) {
        std::string command = "exec \"$0\"";
        for (const std::string& o : options)
            command += " " + o;
        command += " -qf:extract";
        ProcessOptions po;
        po.cwd = out();
        po.setEnv.emplace("LANG", "C");
        po.setEnv.emplace("TMPDIR", tmp.path());
        po.setEnv.emplace("TERM", "xterm");
        return runProcess({"/bin/sh", "-c", command + " 2>&1", launcher}, po);
    }

    TerminalResult extractOnATerminal(const std::string& term, const std::vector<std::string>& options = {}) {
        // Options apply in order: they come before the extraction.
        std::vector<std::string> argv{launcher};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("-qf:extract");
        return runOnTerminal(argv, out(), {{"LANG", "C"}, {"TMPDIR", tmp.path()}, {"TERM", term}});
    }

    // Makes the second file impossible to write: a directory has its name.
    void blockTheSecondFile() { ASSERT_EQ(::mkdir((out() + "/blocked.jar").c_str(), 0755), 0); }

    TempDir dir;
    TempDir tmp;
    std::string launcher;
};

const char* const kBlockedError = "Unable to extract embedded files from the launcher. Unable to create file "
                                  "blocked.jar: Is a directory";

TEST_F(ProgressConsoleTest, ThroughAPipeExtractionPrintsRowsOfSeventyMarksAsBefore) {
    ProcessResult r = extractThroughAPipe();
    EXPECT_EQ(r.status, 0);
    // Completing at 100 adds no line break once a row of 70 was ended: the
    // output ends inside the second row, as it always has.
    EXPECT_EQ(r.out, dots(70) + "\n" + dots(17));
    EXPECT_EQ(TempDir::read(out() + "/blocked.jar"), "x");
}

TEST_F(ProgressConsoleTest, OnATerminalExtractionRedrawsOneLineThatReaches100Percent) {
    TerminalResult r = extractOnATerminal("xterm");
    EXPECT_EQ(r.status, 0);
    // One line, ended once, at the end of the run.
    ASSERT_GE(r.screen.size(), 2u);
    EXPECT_EQ(r.screen.find("\r\n"), r.screen.size() - 2) << r.screen;
    EXPECT_EQ(r.screen.find(".."), std::string::npos) << "a row of marks: " << r.screen;
    // Every redraw goes back to the start of the line and names the work.
    std::string line = r.screen.substr(0, r.screen.size() - 2);
    std::size_t redraws = 0;
    for (std::size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 1)) {
        EXPECT_EQ(line.compare(at, 18, "\rExtracting files "), 0) << line.substr(at);
        ++redraws;
    }
    EXPECT_GE(redraws, 2u);
    EXPECT_EQ(line.substr(line.rfind('\r')), "\rExtracting files  [####################] 100%  5.0/5.0 MiB\033[K");
    EXPECT_EQ(TempDir::read(out() + "/big.jar").size(), static_cast<std::size_t>(kBigSize));
}

TEST_F(ProgressConsoleTest, OnADumbTerminalOrWithoutTERMTheMarksStay) {
    // The terminal turns each line end into \r\n; nothing else differs from the pipe.
    for (const char* term : {"dumb", ""}) {
        for (const char* name : {"/big.jar", "/blocked.jar", "/input.tag"})
            ::unlink((out() + name).c_str());
        TerminalResult r = extractOnATerminal(term);
        EXPECT_EQ(r.status, 0) << term;
        EXPECT_EQ(r.screen, dots(70) + "\r\n" + dots(17)) << term;
    }
}

TEST_F(ProgressConsoleTest, SilentExtractionShowsNothingOnATerminal) {
    TerminalResult r = extractOnATerminal("xterm", {"-qf:silent"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, "");
}

TEST_F(ProgressConsoleTest, ThroughAPipeAnErrorFollowsTheRowOfMarksOnALineOfItsOwn) {
    blockTheSecondFile();
    ProcessResult r = extractThroughAPipe();
    EXPECT_EQ(r.status, 1);
    // The second file's one unit is never reached.
    EXPECT_EQ(r.out, dots(70) + "\n" + dots(16) + "\n" + kBlockedError + "\n");
}

TEST_F(ProgressConsoleTest, OnATerminalAnErrorFollowsTheProgressLineOnALineOfItsOwn) {
    blockTheSecondFile();
    TerminalResult r = extractOnATerminal("xterm");
    EXPECT_EQ(r.status, 1);
    std::size_t end = r.screen.find("\r\n");
    ASSERT_NE(end, std::string::npos) << r.screen;
    std::string line = r.screen.substr(0, end);
    EXPECT_EQ(line.substr(line.rfind('\r')), "\rExtracting files  [###################-]  99%  5.0/5.0 MiB\033[K");
    EXPECT_EQ(r.screen.substr(end), std::string("\r\n") + kBlockedError + "\r\n");
}

// A JVM search of the machine's first JVM (under /usr/lib/jvm) through an
// input file that asks for the console.
class ProgressConsoleSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef VERIFY_CLASS_FILE
        GTEST_SKIP() << "the verify class is not built in this configuration";
#else
        std::vector<std::string> homes;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", ec)) {
            if (::access((entry.path().string() + "/bin/java").c_str(), X_OK) == 0)
                homes.push_back(entry.path().string());
        }
        if (homes.empty())
            GTEST_SKIP() << "no JVM under /usr/lib/jvm";
        std::sort(homes.begin(), homes.end());
        jvm = homes.front();
        std::filesystem::create_directories(dir.file("classes"));
        std::filesystem::copy_file(VERIFY_CLASS_FILE, dir.file("classes/JVMVerify.class"));
        // The first hint is missing: nothing starts for it.
        const std::string descriptor =
            dir.write("any.jvm", "DESC: Any\nJVM_EXE: bin/java\nCLASSPATH: \"-classpath \"\nCLASSPATH_SEPARATOR: :\n"
                                 "JVM_PROPERTIES: java.version=...\nPATH_HINT:\n  " + dir.file("missing") + "\n  " +
                                     jvm + "\n/:\n");
        input = dir.write("in.tag", "LOGFILE: " + dir.file("run.log") + "\nACTION: SEARCH\nSHOW_PROGRESS: 1\nJVM: " +
                                        descriptor + "\nVERIFY_CLASS_DIR: \"\"\"" + dir.file("classes") +
                                        "\"\"\"\nVERIFY_CLASS_NAME: JVMVerify\n");
#endif
    }

    TempDir dir;
    TempDir tmp;
    std::string jvm;
    std::string input;
};

TEST_F(ProgressConsoleSearchTest, OnATerminalTheSearchCountsTheJVMsTriedAndTheResultFollowsOnItsOwnLine) {
    TerminalResult r = runOnTerminal({launcherBinary(), "-qf:in", input}, dir.path(),
                                     {{"LANG", "C"}, {"TMPDIR", tmp.path()}, {"TERM", "xterm"}});
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find("\rSearching for Java(tm) Virtual Machine... 0 JVMs tried\033[K"), std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find("\rSearching for Java(tm) Virtual Machine... 1 JVMs tried\033[K\r\n1\r\n" + jvm + "\r\n"),
              std::string::npos)
        << r.screen;
    EXPECT_EQ(r.screen.find("2 JVMs tried"), std::string::npos) << r.screen;
}

TEST_F(ProgressConsoleSearchTest, ThroughAPipeTheSearchShowsNoCount) {
    ProcessOptions po;
    po.cwd = dir.path();
    po.setEnv.emplace("LANG", "C");
    po.setEnv.emplace("TMPDIR", tmp.path());
    po.setEnv.emplace("TERM", "xterm");
    ProcessResult r = runProcess({launcherBinary(), "-qf:in", input}, po);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("JVMs tried"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nSearching for Any\n1\n" + jvm + "\n"), std::string::npos) << r.out;
}

} // namespace
