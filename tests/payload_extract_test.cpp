// The real launcher reading launcher files packed by mklauncher (or written
// deliberately malformed) and extracting them with -qf:extract.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "payload/launcher_file_fixture.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

const char* const unableToExtract = "Unable to extract embedded files from the launcher. ";
const char* const unableToLoad = "Unable to load the launcher file index. ";

class PayloadExtractTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::mkdir(out().c_str(), 0755), 0); }

    // The directory the launcher extracts into.
    std::string out() const { return dir.file("out"); }

    // Packs `arguments` (TYPE[:ID]=FILE) into dir/setup.bin with mklauncher.
    std::string pack(const std::vector<std::string>& arguments) {
        // The caller's TYPE[:ID]=FILE arguments follow the output and the stub, so every packed
        // file lands in dir/setup.bin after the launcher program.
        std::vector<std::string> argv{MKLAUNCHER_BINARY, "-o", dir.file("setup.bin"), "--launcher", launcherBinary()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessResult r = runProcess(argv);
        // EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
        // returns a value; a failed pack still returns the path, and the test then fails on what
        // the launcher does with it.
        EXPECT_EQ(r.status, 0) << r.err;
        return dir.file("setup.bin");
    }

    // Writes launcher file bytes as an executable dir/setup.bin.
    std::string writeLauncher(const std::string& content) {
        std::string path = dir.file("setup.bin");
        // Bytes are written exactly as given, so tests can hand the launcher index entries that
        // mklauncher itself would never produce, such as names with ".." or absolute paths.
        LauncherFileFixture::writeFile(path, content);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Runs a launcher file with arguments in the extraction directory.
    ProcessResult run(const std::string& launcher, const std::vector<std::string>& args) {
        std::vector<std::string> argv{launcher};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        // The launcher extracts into its working directory, which is why SetUp must create out
        // before any run.
        options.cwd = out();
        // A fixed locale keeps the message text, including strerror wording such as "Is a
        // directory", the same on every machine, since tests compare it byte for byte.
        options.setEnv.emplace("LANG", "C");
        // A TMPDIR of the test's own lets the write-error test prove that a failed run leaves
        // nothing in its temporary directory.
        options.setEnv.emplace("TMPDIR", tmp.path());
        return runProcess(argv, options);
    }

    TempDir dir;
    TempDir tmp;
};

TEST_F(PayloadExtractTest, ExtractWritesTheFourTagFilesAndAnInputTag) {
    std::string ins = dir.write("setup.ins", "INSTRUCTIONS:\n  FIND_JVM 1 1\n  LAUNCH @S2@ 0\n/:\n");
    std::string ls = dir.write("setup.ls", "DESC:  Example Installer\nCOMMAND:  @JVM_EXE@ -jar app.jar\n");
    std::string a = dir.write("a.jvm", "JVM_EXE:  bin/java\nDESC:  first\n");
    std::string b = dir.write("b.jvm", "JVM_EXE:  bin/java\nDESC:  second\n");
    // The files are given by full paths in dir, but input.tag must name only their base names, and
    // the two jvm files in the order they were packed.
    std::string launcher = pack({"instructions=" + ins, "launchscript=" + ls, "jvm=" + a, "jvm=" + b});
    ProcessResult r = run(launcher, {"-qf:extract"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* name : {"setup.ins", "setup.ls", "a.jvm", "b.jvm"})
        EXPECT_EQ(TempDir::read(out() + "/" + name), TempDir::read(dir.file(name))) << name;
    // Each tag file is listed under its type, several of one type as an indented list, and the tag
    // ends with "/:".
    EXPECT_EQ(TempDir::read(out() + "/input.tag"), "ACTION:  RUN_INSTRUCTIONS\n"
                                                   "INSTRUCTIONS:  setup.ins\n"
                                                   "LAUNCHSCRIPT:  setup.ls\n"
                                                   "JVM:\n"
                                                   "  a.jvm\n"
                                                   "  b.jvm\n"
                                                   "/:\n");
}

TEST_F(PayloadExtractTest, ExtractWritesRawFilesAndMakesOnlyTheJVMInstallerExecutable) {
    // The explicit length of 13 keeps the two NUL bytes and the 0377 byte in the content; without
    // it the string would end at the first NUL.
    std::string jar = dir.write("app.jar", std::string("PK\3\4\0\0\377binary", 13));
    std::string installer = dir.write("jre.bin", "#!/bin/sh\nexit 0\n");
    std::string verify = dir.write("Verify.class", "\xCA\xFE\xBA\xBE");
    std::string launcher = pack({"classpath=" + jar, "jvminstaller=" + installer, "verifyclass=" + verify});
    ProcessResult r = run(launcher, {"-qf:extract"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"app.jar", "jre.bin", "Verify.class"})
        EXPECT_EQ(TempDir::read(out() + "/" + name), TempDir::read(dir.file(name))) << name;
    struct stat st;
    ASSERT_EQ(::stat((out() + "/jre.bin").c_str(), &st), 0);
    // Only the jvminstaller gets the execute bits for user, group and others; the classpath jar
    // gets none.
    EXPECT_EQ(st.st_mode & 0111, 0111u);
    ASSERT_EQ(::stat((out() + "/app.jar").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
    // Raw files add no entries to input.tag: only the action line is written.
    EXPECT_EQ(TempDir::read(out() + "/input.tag"), "ACTION:  RUN_INSTRUCTIONS\n");
}

TEST_F(PayloadExtractTest, EachChunkOfExtractionIsOneProgressMark) {
    // 61440 bytes make one full chunk of 61439 and a second of 1 byte, hence two marks.
    std::string jar = dir.write("app.jar", std::string(61440, 'z'));
    ProcessResult r = run(pack({"classpath=" + jar}), {"-qf:extract"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Two chunks (61439 and 1 bytes), then the row ends when the progress is set to 100.
    EXPECT_EQ(r.out, "..\n");
}

// The position of `pid`'s descriptor open on `path`, or -1 while it has none.
long long positionOfOpenFile(pid_t pid, const std::string& path) {
    // Linux only: each entry under /proc/PID/fd is a link to what the descriptor has open, and its
    // fdinfo file starts with "pos:" and the current offset. The link holds the resolved path, so
    // `path` must be resolved too. If the process is gone, opendir fails and the result is -1.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(fds.c_str());
    if (!d)
        return -1;
    long long position = -1;
    while (const struct dirent* e = ::readdir(d)) {
        char target[PATH_MAX];
        // readlink writes no terminating NUL, so its returned length bounds the compared string.
        ssize_t n = ::readlink((fds + "/" + e->d_name).c_str(), target, sizeof target);
        if (n <= 0 || std::string(target, static_cast<std::size_t>(n)) != path)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e->d_name);
        std::string key;
        // If the fdinfo cannot be parsed, position is reset and the search moves on to the next
        // descriptor.
        if (info >> key >> position && key == "pos:")
            break;
        position = -1;
    }
    ::closedir(d);
    return position;
}

TEST_F(PayloadExtractTest, ASignalWhileAFileIsWrittenLeavesOnlyTheNewBytesWrittenInIt) {
    // Ended half way, a run must leave what emptying the file first would
    // have: the start of the new content, never new bytes followed by old
    // ones, which would look complete, and no blocks taken for the rest.
    const std::size_t newSize = 64u << 20;
    // Both cases must end the same way: a file that never had old bytes, and one whose old content
    // is longer than the new, where stale 'o' bytes after the new 'n' bytes would show that it was
    // not emptied first.
    struct Case {
        const char* what;
        std::size_t oldSize; // of the file already there; 0: none
    } cases[] = {
        {"a longer file written over", newSize + (newSize >> 1)},
        {"a new file", 0},
    };
    // 64 MiB takes long enough to copy that the launcher can usually be stopped part way through.
    std::string jar = dir.write("app.jar", std::string(newSize, 'n'));
    std::string launcher = pack({"classpath=" + jar});
    char real[PATH_MAX];
    // /proc reports the resolved path, so a temporary directory reached through a symbolic link
    // would never match without realpath.
    ASSERT_NE(::realpath(out().c_str(), real), nullptr);
    const std::string target = std::string(real) + "/app.jar";

    for (const Case& c : cases) {
        // The launcher is stopped as soon as it has begun to write and ended
        // while it is stopped; a run that got through first is tried again.
        bool caughtHalfWay = false;
        for (int attempt = 0; attempt < 20 && !caughtHalfWay; ++attempt) {
            ::unlink(target.c_str());
            if (c.oldSize > 0)
                dir.write("out/app.jar", std::string(c.oldSize, 'o'));
            // Buffered test output is flushed before fork so the child cannot write it a second
            // time.
            std::fflush(nullptr);
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // The child's marks and messages are discarded so they do not mix into the test's
                // own output.
                int devNull = ::open("/dev/null", O_WRONLY);
                ::dup2(devNull, 1);
                ::dup2(devNull, 2);
                if (::chdir(real) != 0)
                    ::_exit(126);
                ::setenv("LANG", "C", 1);
                ::setenv("TMPDIR", tmp.path().c_str(), 1);
                char* const argv[] = {const_cast<char*>(launcher.c_str()), const_cast<char*>("-qf:extract"), nullptr};
                execProgram(launcher.c_str(), argv);
                ::_exit(127);
            }
            long long position = -1;
            int status = 0;
            bool ended = false;
            // Busy polling: the launcher is stopped the first time it has the target open at a
            // non-zero offset. If instead waitpid reaps it, the run finished first and the attempt
            // is repeated.
            while (!ended) {
                position = positionOfOpenFile(pid, target);
                if (position > 0) {
                    ::kill(pid, SIGSTOP);
                    break;
                }
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
            }
            if (ended)
                continue;
            // Stopped: where it is now is as far as the new bytes can reach.
            ::waitpid(pid, &status, WUNTRACED);
            position = positionOfOpenFile(pid, target);
            // An offset strictly between 0 and newSize means the copy was stopped part way
            // through.
            caughtHalfWay = position > 0 && position < static_cast<long long>(newSize);
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGCONT);
            // The wait is repeated when a signal interrupts it, until the child is reaped.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            std::string left = TempDir::read(target);
            // Any byte other than 'n' means old content survived behind the new bytes.
            EXPECT_EQ(left.find_first_not_of('n'), std::string::npos) << c.what << ", attempt " << attempt;
            if (caughtHalfWay) {
                // The launcher must exit with status 128+SIGTERM (143) rather than be killed by
                // the signal.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << c.what << ": " << status;
                // Nothing may lie beyond the point where the copy was stopped.
                EXPECT_LE(static_cast<long long>(left.size()), position) << c.what;
                struct stat st;
                ASSERT_EQ(::stat(target.c_str(), &st), 0);
                // st_blocks counts 512-byte units. The space taken may exceed the content by at
                // most 1 MiB, so neither the old file's blocks nor space for the full 64 MiB
                // remain allocated.
                EXPECT_LE(static_cast<long long>(st.st_blocks) * 512, static_cast<long long>(left.size()) + (1 << 20))
                    << c.what;
            } else {
                // A run that ended before it was caught must have written the whole new content.
                EXPECT_EQ(left.size(), newSize) << c.what << ", attempt " << attempt;
            }
        }
        EXPECT_TRUE(caughtHalfWay) << c.what << ": the launcher was never caught half way through writing";
    }
}

TEST_F(PayloadExtractTest, BareLauncherExtractsOnlyAnInputTag) {
    // The launcher program alone carries no payload, yet extraction still succeeds.
    ProcessResult r = run(launcherBinary(), {"-qf:extract"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TempDir::read(out() + "/input.tag"), "ACTION:  RUN_INSTRUCTIONS\n");
}

TEST_F(PayloadExtractTest, DamagedDownloadIsReportedAndEndsWithStatusOne) {
    std::string jar = dir.write("app.jar", std::string(1000, 'j'));
    std::string launcher = pack({"classpath=" + jar});
    const std::string whole = TempDir::read(launcher);
    // Dropping the last byte leaves the trailer no longer at the end of the file.
    ASSERT_EQ(::truncate(launcher.c_str(), static_cast<off_t>(whole.size() - 1)), 0);
    // The message counts the bytes after the program: here the 1000-byte jar, plus the index and
    // trailer, minus the byte cut off.
    const std::size_t program = TempDir::read(launcherBinary()).size();
    ProcessResult r = run(launcher, {"-qf:extract"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(unableToLoad) + "The launcher file is incomplete or damaged: " +
                         std::to_string(whole.size() - 1 - program) +
                         " bytes follow the program, but they do not end with a file index trailer.\n");
    EXPECT_EQ(TempDir::read(out() + "/input.tag"), "");
}

TEST_F(PayloadExtractTest, TruncatedAtEveryByteOfTheIndexAndTrailerNeverCrashes) {
    std::string ins = dir.write("setup.ins", "INSTRUCTIONS:  SET S1 = x\n");
    std::string jvm = dir.write("a.jvm", "JVM_EXE:  bin/java\n");
    std::string launcher = pack({"instructions=" + ins, "jvm=" + jvm});
    const std::string whole = TempDir::read(launcher);
    const std::size_t program = TempDir::read(launcherBinary()).size();
    // The index is taken to start right after the program and the two files, which mklauncher
    // stores back to back.
    const std::size_t indexOffset = program + TempDir::read(ins).size() + TempDir::read(jvm).size();
    // The same file is cut one byte shorter on each pass, from the last byte down to the index
    // start, so every length of a partial index or trailer is tried. indexOffset is above zero, so
    // the unsigned counter cannot wrap.
    for (std::size_t cut = whole.size() - 1; cut >= indexOffset; --cut) {
        ASSERT_EQ(::truncate(launcher.c_str(), static_cast<off_t>(cut)), 0);
        ProcessResult r = run(launcher, {"-qf:extract"});
        EXPECT_EQ(r.status, 1) << "cut at " << cut;
        EXPECT_EQ(r.err, std::string(unableToLoad) + "The launcher file is incomplete or damaged: " +
                             std::to_string(cut - program) +
                             " bytes follow the program, but they do not end with a file index trailer.\n")
            << "cut at " << cut;
    }
    // A plain run loads the file too, and ends the same orderly way.
    ProcessResult r = run(launcher, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("incomplete or damaged"), std::string::npos) << r.err;
}

TEST_F(PayloadExtractTest, NameWithDotDotIsRefusedAndNothingIsWrittenOutside) {
    // good.jar comes before ../evil.jar, so the refusal happens after the first file has already
    // been written.
    std::string launcher =
        writeLauncher(LauncherFileFixture::build({{3, 1, "good.jar", "good"}, {3, 2, "../evil.jar", "evil"}},
                                                 TempDir::read(launcherBinary())));
    ProcessResult r = run(launcher, {"-qf:extract"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(unableToExtract) +
                         "The file name ../evil.jar in the file index has a \"..\" component that leaves the target "
                         "directory; refusing to extract it.\n");
    // The earlier file stays, nothing lands in dir beside out, and no input.tag is written once
    // any file fails.
    EXPECT_EQ(TempDir::read(out() + "/good.jar"), "good");
    EXPECT_FALSE(::access(dir.file("evil.jar").c_str(), F_OK) == 0);
    EXPECT_FALSE(::access((out() + "/input.tag").c_str(), F_OK) == 0);
}

TEST_F(PayloadExtractTest, AbsoluteNameIsRefused) {
    std::string target = dir.file("absolute.jar");
    std::string launcher =
        writeLauncher(LauncherFileFixture::build({{3, 1, target, "evil"}}, TempDir::read(launcherBinary())));
    ProcessResult r = run(launcher, {"-qf:extract"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(unableToExtract) + "The file name " + target +
                         " in the file index is an absolute path; refusing to extract it.\n");
    EXPECT_FALSE(::access(target.c_str(), F_OK) == 0);
}

TEST_F(PayloadExtractTest, SymbolicLinkAtATargetIsNeverWrittenThrough) {
    std::string victim = dir.write("victim", "precious");
    // Before extraction, out/app.jar already exists as a link to a file outside out.
    ASSERT_EQ(::symlink(victim.c_str(), (out() + "/app.jar").c_str()), 0);
    std::string jar = dir.write("app.jar", "payload");
    ProcessResult r = run(pack({"classpath=" + jar}), {"-qf:extract"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(unableToExtract) + "Unable to create file app.jar: it is a symbolic link, which "
                                                    "extraction never writes through.\n");
    // The link's target must keep its content.
    EXPECT_EQ(TempDir::read(victim), "precious");
}

TEST_F(PayloadExtractTest, WriteErrorGivesTheDiskSpaceMessageAndStatusOne) {
    // A file size limit makes the copy fail the way a full disk does; the
    // launcher inherits it (and the ignored SIGXFSZ) through the shell's exec.
    std::string jar = dir.write("app.jar", std::string(300000, 'w'));
    std::string launcher = pack({"classpath=" + jar});
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
    // process. The 100-block limit is far below the 300000-byte jar, whatever the block size. $0
    // is the launcher path given after the script.
    ProcessResult r = run("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 100 && exec \"$0\" -qf:extract", launcher});
    EXPECT_EQ(r.status, 1);
    // The number printed is EFBIG's value, the error that the size limit produced.
    EXPECT_EQ(r.err, std::string(unableToExtract) + "Error writing file = " + std::to_string(EFBIG) +
                         " There may not be enough temporary disk space. Try using -qf:tempdir to use a temporary "
                         "directory on a partition with more disk space.\n");
    EXPECT_FALSE(::access((out() + "/input.tag").c_str(), F_OK) == 0);
    // Nothing of the run is left in its temporary directory.
    EXPECT_EQ(::rmdir(tmp.path().c_str()), 0) << "temporary directory not empty";
    ::mkdir(tmp.path().c_str(), 0700);
}

}  // namespace
