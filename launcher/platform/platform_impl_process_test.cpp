// Running commands in child processes through PlatformImpl::executeProcess.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/launcher_exception.h"
#include "platform/console_output.h"
#include "platform/platform_impl.h"
#include "platform/ui_work_scope.h"
#include "testing/stdout_capture.h"
#include "testing/temp_dir.h"

namespace {
// Uses lstat, so a dangling symbolic link still counts as present; only a failed lstat gives
// false.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Resolves symbolic links and relative parts into a PATH_MAX buffer and gives an empty string when
// realpath fails, so a bad path makes the comparison fail instead of crashing.
std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? buffer : "";
}
} // namespace

// PlatformImpl keeps its state in globals, so every test starts and ends with a reset; otherwise
// visibility, progress counters and the temp directory setting would carry into the next test.
class PlatformImplProcessTest : public ::testing::Test {
protected:
    // Hiding the UI stops the progress marks from reaching standard output, but the tests below
    // show the reads are still counted in ui_progress.
    void SetUp() override {
        PlatformImpl::resetForTesting();
        // Progress marks per chunk would otherwise land on the test's output.
        PlatformImpl::hideUI(0);
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    // Passes false for the console flag and true for capture; with capture on, the child's
    // standard output and standard error are appended to out and err. An empty dir leaves the
    // child in the launcher's current directory.
    int run(const std::string& command, SString* out, SString* err, const std::string& dir = "") {
        return PlatformImpl::executeProcess(SString(command), SString(dir), false, true, out, err);
    }

    // A fresh temporary directory per test, used for marker files and as a working directory.
    TempDir m_dir;
};

// The strings are appended to, not replaced, so the text they held stays in front of the child's
// output.
TEST_F(PlatformImplProcessTest, CapturesBothStreamsAfterWhatTheStringsHeld) {
    SString out("before:");
    SString err("errors:");
    EXPECT_EQ(run("echo a; echo b >&2", &out, &err), 0);
    EXPECT_EQ(out.str(), "before:a\n");
    EXPECT_EQ(err.str(), "errors:b\n");
}

TEST_F(PlatformImplProcessTest, ReturnsTheCommandsExitStatus) {
    struct Row {
        const char* command;
        int status;
    };
    // The status of a shell ended by a signal is 128 plus the signal number, 143 for SIGTERM here;
    // 127 comes from the shell itself, not from the launcher.
    const Row rows[] = {
        {"exit 3", 3},               // plain exit status, no error
        {"true", 0},                 // success
        {"exit 255", 255},           // the largest status
        {"kill -TERM $$", 128 + 15}, // ended by a signal
        {"no-such-command-here", 127}, // the shell's own status for an unknown command
    };
    // Each command runs twice, once capturing and once with capture off and null strings, so both
    // paths must report the same status.
    for (const Row& row : rows) {
        SString out, err;
        EXPECT_EQ(run(row.command, &out, &err), row.status) << row.command;
        EXPECT_EQ(PlatformImpl::executeProcess(row.command, "", false, false, nullptr, nullptr), row.status)
            << row.command << " without capture";
    }
}

TEST_F(PlatformImplProcessTest, MuchStandardErrorBeforeAnyStandardOutputIsCapturedInFull) {
    // Far more than a pipe holds, written before anything goes to standard output.
    SString out, err;
    // The test only finishes if standard error is drained while standard output is still silent; a
    // reader waiting on standard output alone would leave the child blocked on a full pipe.
    EXPECT_EQ(run("head -c 1000000 /dev/zero | tr '\\0' e >&2; echo done", &out, &err), 0);
    EXPECT_EQ(out.str(), "done\n");
    EXPECT_EQ(err.str(), std::string(1000000, 'e'));
}

TEST_F(PlatformImplProcessTest, BothStreamsFullAtOnceAreCapturedInFull) {
    SString out, err;
    // Both streams carry about 100 KB, interleaved line by line, so both pipes fill during the run
    // and neither can be left unread.
    std::string command = "i=0; while [ $i -lt 2000 ]; do "
                          "echo out-line-$i-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; "
                          "echo err-line-$i-yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy >&2; "
                          "i=$((i+1)); done";
    EXPECT_EQ(run(command, &out, &err), 0);
    std::string expectedOut, expectedErr;
    for (int i = 0; i < 2000; ++i) {
        // Rebuilt with the child's format: for i = 0 the line is "out-line-0-" plus 40 x and a
        // newline, 52 bytes.
        expectedOut += "out-line-" + std::to_string(i) + "-" + std::string(40, 'x') + "\n";
        expectedErr += "err-line-" + std::to_string(i) + "-" + std::string(40, 'y') + "\n";
    }
    EXPECT_EQ(out.str(), expectedOut);
    EXPECT_EQ(err.str(), expectedErr);
}

TEST_F(PlatformImplProcessTest, NullStringsDrainAndDropTheOutput) {
    std::string marker = m_dir.file("finished");
    // With null strings the output is read and dropped; the marker is touched only after 500000
    // bytes on each stream, so its presence proves the child was never left blocked.
    EXPECT_EQ(run("head -c 500000 /dev/zero | tr '\\0' o; head -c 500000 /dev/zero | tr '\\0' e >&2; touch " +
                      marker,
                  nullptr, nullptr),
              0);
    EXPECT_TRUE(exists(marker));
}

TEST_F(PlatformImplProcessTest, RunsInTheGivenWorkingDirectory) {
    SString out, err;
    // pwd -P prints the physical path, so the expectation resolves the temporary directory the
    // same way, in case its path runs through a symbolic link.
    EXPECT_EQ(run("pwd -P", &out, &err, m_dir.path()), 0);
    EXPECT_EQ(out.str(), realPath(m_dir.path()) + "\n");

    SString here;
    // An empty directory keeps the child in the launcher's own current directory.
    EXPECT_EQ(run("pwd -P", &here, &err, ""), 0);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(here.str(), realPath(cwd) + "\n");
}

TEST_F(PlatformImplProcessTest, AMissingWorkingDirectoryEndsTheChildWithoutRunningTheCommand) {
    std::string marker = m_dir.file("ran");
    SString out, err;
    // The child fails to change into a missing directory, writes the strerror text on its standard
    // error and exits with 255 before the command runs, so the marker must not exist.
    int status = run("touch " + marker, &out, &err, m_dir.file("missing"));
    EXPECT_EQ(status, 255);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Error setting working directory: No such file or directory\n");
    EXPECT_FALSE(exists(marker));
}

TEST_F(PlatformImplProcessTest, AFailureInsideTheChildNeverRemovesTheLaunchersFiles) {
    // The temp file and subdirectory are created under m_dir through PlatformImpl, then the child
    // fails with 255; both must still exist afterwards, so the child's failure path does not
    // remove the launcher's temporary files.
    PlatformImpl::setSystemTempDir(SString(m_dir.path()));
    SString file = PlatformImpl::createTempFile();
    SString dir = PlatformImpl::createTempSubDirectory();
    SString out, err;
    EXPECT_EQ(run("true", &out, &err, m_dir.file("missing")), 255);
    EXPECT_TRUE(exists(file.str()));
    EXPECT_TRUE(exists(dir.str()));
}

TEST_F(PlatformImplProcessTest, WithoutCaptureTheChildWritesToTheLaunchersOutput) {
    SString untouched("keep");
    std::string printed;
    int status;
    {
        StdoutCapture terminal;
        // This text sits in the stdio buffer; the expected order shows the launcher flushes it
        // before the child writes.
        std::printf("launcher text\n");
        // Capture is off, so the strings passed in stay "keep"; the child writes to the launcher's
        // own streams, and only standard output is captured, so "to error" does not appear in
        // printed.
        status = PlatformImpl::executeProcess("echo from child; echo to error >&2", "", false, false, &untouched,
                                              &untouched);
        printed = terminal.text();
    }
    EXPECT_EQ(status, 0);
    // The launcher's buffered text comes first.
    EXPECT_EQ(printed, "launcher text\nfrom child\n");
    EXPECT_EQ(untouched.str(), "keep");
}

TEST_F(PlatformImplProcessTest, ACommandOnTheTerminalStartsOnALineOfItsOwnAfterMarks) {
    PlatformImpl::showUI();
    std::string printed;
    {
        StdoutCapture terminal;
        // Nine marks leave an unfinished row, which is ended with a newline before the child's
        // first line.
        PlatformImpl::advanceUIProgress(9);
        PlatformImpl::executeProcess("echo Hello from the installer", "", false, false, nullptr, nullptr);
        printed = terminal.text();
    }
    EXPECT_EQ(printed, ".........\nHello from the installer\n");
}

TEST_F(PlatformImplProcessTest, ACommandOnTheTerminalStartsOnALineOfItsOwnAfterTheProgressLine) {
    PlatformImpl::showUI();
    // In terminal mode work is shown as one line that is redrawn after a carriage return and ends
    // with the erase-to-end sequence \033[K, instead of a row of marks.
    ConsoleOutput::resetForTesting(true);
    std::string printed;
    {
        StdoutCapture terminal;
        {
            UIWorkScope work(WORK_EXTRACTING, 100);
            // The scope closes before the command, so the line is complete at 100% when the child
            // starts writing.
            PlatformImpl::advanceUIWork(100);
        }
        PlatformImpl::executeProcess("echo Hello from the installer", "", false, false, nullptr, nullptr);
        printed = terminal.text();
    }
    ConsoleOutput::resetForTesting(false);
    EXPECT_EQ(printed.substr(printed.rfind('\r')),
              "\rExtracting files  [####################] 100%  100/100 B\033[K\nHello from the installer\n");
}

TEST_F(PlatformImplProcessTest, TheConsoleFlagChangesNothing) {
    SString out, err;
    // Passing true for the console flag gives the same captured output as false.
    EXPECT_EQ(PlatformImpl::executeProcess("echo x", "", true, true, &out, &err), 0);
    EXPECT_EQ(out.str(), "x\n");
}

TEST_F(PlatformImplProcessTest, AChunkIsTakenUpToItsFirstNulByte) {
    SString out, err;
    // printf sends "ab\0cd"; each chunk is appended up to its first NUL, so "cd" is lost.
    EXPECT_EQ(run("printf 'ab\\000cd'", &out, &err), 0);
    EXPECT_EQ(out.str(), "ab");
}

TEST_F(PlatformImplProcessTest, OneProgressUnitPerReadIncludingTheEnds) {
    SString out, err;
    // ui_progress is the shared counter; each read from a child stream adds one, and reaching the
    // end of each of the two streams is one read, giving 2.
    run("true", &out, &err);
    // Each stream's end is one read.
    EXPECT_EQ(ui_progress, 2);
    // The counter is not reset between runs: 2, plus one read of "a", plus the two end-of-stream
    // reads, gives 5.
    run("printf a", &out, &err);
    EXPECT_EQ(ui_progress, 5);
}

TEST_F(PlatformImplProcessTest, ProgressMarksAreShownWhileVisible) {
    // While the UI is visible each of the two end-of-stream reads prints a mark.
    PlatformImpl::showUI();
    std::string printed;
    {
        StdoutCapture terminal;
        SString out, err;
        run("true", &out, &err);
        printed = terminal.text();
    }
    EXPECT_EQ(printed, "..");
}

TEST_F(PlatformImplProcessTest, TheChildSeesTheLaunchersEnvironment) {
    // The variable is set in the launcher's own environment, which the child inherits; unsetenv
    // afterwards keeps it away from later tests.
    PlatformImpl::setEnvironmentVariable("LAUNCHER_TEST_CP", "a:b");
    SString out, err;
    EXPECT_EQ(run("echo \"$LAUNCHER_TEST_CP\"", &out, &err), 0);
    unsetenv("LAUNCHER_TEST_CP");
    EXPECT_EQ(out.str(), "a:b\n");
}

TEST_F(PlatformImplProcessTest, ReadFromFileReadsToTheEndInChunks) {
    std::string content(10000, 'z');
    // The newline halfway through shows that reading is not line by line: the whole 10000 bytes
    // arrive in 4096-byte chunks, and 0 is returned on success.
    content[5000] = '\n';
    std::string path = m_dir.write("data", content);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    SString text("head:");
    EXPECT_EQ(readFromFile(f, &text), 0u);
    std::fclose(f);
    EXPECT_EQ(text.str(), "head:" + content);
    // 4096 + 4096 + 1808 bytes, then the read that finds the end.
    EXPECT_EQ(ui_progress, 4);
}

TEST_F(PlatformImplProcessTest, ReadFromFileWithoutAStringDrainsTheStream) {
    std::string path = m_dir.write("data", "abc");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // With a null string the stream is still read to its end, which fgetc then confirms; "abc" is
    // one read plus the read that finds the end, so ui_progress is 2.
    EXPECT_EQ(readFromFile(f, nullptr), 0u);
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
    EXPECT_EQ(ui_progress, 2);
}

TEST_F(PlatformImplProcessTest, ReadFromFileKeepsEachChunkUpToItsNulByte) {
    // The first 4096-byte chunk is "ab", NUL, "cd" and 4091 x; only "ab" survives. The second
    // chunk holds the remaining 5005 - 4096 = 909 x whole.
    std::string content = std::string("ab\0cd", 5) + std::string(5000, 'x');
    std::string path = m_dir.write("data", content);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    SString text;
    readFromFile(f, &text);
    std::fclose(f);
    // The first chunk ends at its NUL byte; the second chunk is whole.
    EXPECT_EQ(text.str(), "ab" + std::string(5005 - 4096, 'x'));
}
