// The mklauncher command: packing, listing and checking launcher files, and
// its exit status on every kind of failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/file_ptr.h"
#include "hardening_workspace.h"
#include "payload/launcher_file_fixture.h"
#include "target_platform.h"
#include "toolkit.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

class PayloadMklauncherTest : public ::testing::Test {
protected:
    // Runs mklauncher with dir as its working directory, so relative file arguments such as
    // setup.ins resolve there.
    ProcessResult mklauncher(const std::vector<std::string>& args) {
        std::vector<std::string> argv{MKLAUNCHER_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.cwd = dir.path();
        return runProcess(argv, options);
    }
    std::string output() const { return dir.file("setup.bin"); }
    // The first line of --list for the launcher built here.
    static std::string platformLine() {
        // Joins the current platform name with the description TargetPlatform::ofProgram reads
        // from the launcher binary.
        return "platform: " + TargetPlatform::current() + " (" + elfDescription() + ")\n";
    }
    static std::string elfDescription() {
        std::string description;
        FilePtr file(std::fopen(LAUNCHER_BINARY, "rb"));
        TargetPlatform::ofProgram(file.get(), description);
        return description;
    }
    // The build tree's toolkit, beside the directory of mklauncher.
    static std::string toolkitDirectory() { return Toolkit(MKLAUNCHER_BINARY).directory(); }
    // The platforms whose stubs the build tree holds, as the directory lists
    // them: make test adds the builds for other machines to this one's.
    static std::string stubPlatforms() {
        std::string list;
        // Names are joined with ", " in listing order, the form the missing-stub message is
        // compared against.
        for (const std::string& name : HardeningWorkspace::entries(toolkitDirectory() + "/stubs"))
            list += (list.empty() ? "" : ", ") + name;
        return list;
    }

    TempDir dir;
};

TEST_F(PayloadMklauncherTest, HelpDescribesTheUsage) {
    ProcessResult r = mklauncher({"--help"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 returns 0 only when the output begins with the usage text, so text
    // after it may vary.
    EXPECT_EQ(r.out.rfind("Usage:\n  mklauncher -o OUTPUT --jar JAR --main CLASS --java VERSION [OPTION ...]\n"
                          "  mklauncher -o OUTPUT [OPTION ...] TYPE[:ID]=FILE ...\n",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(PayloadMklauncherTest, PackedFileListsChecksAndRuns) {
    dir.write("setup.ins", "INSTRUCTIONS:  SET S1 = x\n");
    dir.write("app.jar", "0123456789");
    ProcessResult packed =
        mklauncher({"-o", output(), "--launcher", launcherBinary(), "instructions:5=setup.ins", "classpath=app.jar"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, "");
    struct stat st;
    ASSERT_EQ(::stat(output().c_str(), &st), 0);
    // The packed output gets the owner's execute bit, so it can be run directly below.
    EXPECT_EQ(st.st_mode & 0100, 0100u);

    // The files follow the program directly: setup.ins is 26 bytes at offset program, so app.jar
    // starts at program + 26.
    const long program = static_cast<long>(LauncherFileFixture::programBytes().size());
    ProcessResult list = mklauncher({"--list", output()});
    EXPECT_EQ(list.status, 0);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "%s"
                  "TYPE                     ID     LENGTH     OFFSET  NAME\n"
                  "0 instructions            5         26 %10ld  setup.ins\n"
                  "3 classpath               0         10 %10ld  app.jar\n",
                  platformLine().c_str(), program, program + 26);
    EXPECT_EQ(list.out, expected);

    ProcessResult check = mklauncher({"--check", output()});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, output() + ": OK, 2 files\n");

    // The packed file runs as a launcher, and its -qf:version output is the launcher's version.
    ProcessResult version = runProcess({output(), "-qf:version"});
    EXPECT_EQ(version.out, "1.51\n");
}

// Command-line mistakes exit with status 2, each message ending with the help hint.
TEST_F(PayloadMklauncherTest, WrongCommandLinesExitWithStatusTwo) {
    dir.write("a.jar", "a");
    const std::string hint = "\nTry 'mklauncher --help'.\n";
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        // nothing at all
        {{}, "mklauncher: nothing to do" + hint},
        // an option it does not know
        {{"--verbose"}, "mklauncher: unknown option --verbose" + hint},
        // packing without an output, a launcher or files
        {{"--launcher", launcherBinary(), "classpath=a.jar"}, "mklauncher: no output file given (-o OUTPUT)" + hint},
        // a platform without a stub
        {{"-o", "x.bin", "--target", "linux-none", "classpath=a.jar"},
         "mklauncher: no launcher stub for linux-none in " + toolkitDirectory() + "/stubs (there are: " +
             stubPlatforms() + "); give one with --launcher STUB" + hint},
        {{"-o", "x.bin", "--launcher", launcherBinary()}, "mklauncher: no files to pack (TYPE[:ID]=FILE)" + hint},
        // an option value missing at the end
        {{"-o"}, "mklauncher: -o needs a value" + hint},
        // a malformed file argument
        {{"-o", "x.bin", "--launcher", launcherBinary(), "archive=a.jar"},
         "mklauncher: unknown file type \"archive\" in \"archive=a.jar\": expected instructions, jvm, launchscript, "
         "classpath, jvminstaller, verifyclass or 0-5" + hint},
        // --list and --check take one file
        {{"--list"}, "mklauncher: --list takes exactly one launcher file" + hint},
        {{"--check", "a", "b"}, "mklauncher: --check takes exactly one launcher file" + hint},
    };
    for (const Row& row : rows) {
        ProcessResult r = mklauncher(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, row.err);
    }
    // None of the failing rows may leave an output file behind.
    EXPECT_FALSE(::access(dir.file("x.bin").c_str(), F_OK) == 0);
}

// Failures while working exit with status 1 and carry no help hint, unlike the status-2 errors.
TEST_F(PayloadMklauncherTest, FailuresExitWithStatusOneAndAClearMessage) {
    std::string bare = dir.write("bare.bin", LauncherFileFixture::programBytes());
    // The program followed by 4 bytes of junk, the 4 the damage message reports.
    std::string damaged = dir.write("damaged.bin", LauncherFileFixture::programBytes() + "junk");
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        // a file to pack that is not there
        {{"-o", output(), "--launcher", launcherBinary(), "classpath=missing.jar"},
         "mklauncher: cannot open missing.jar: No such file or directory\n"},
        // checking a bare launcher or a damaged file
        {{"--check", bare}, bare + ": no payload: the file does not end with the launcher identification value\n"},
        {{"--check", damaged}, damaged + ": The launcher file is incomplete or damaged: 4 bytes follow the program, "
                                         "but they do not end with a file index trailer.\n"},
        // listing a damaged or missing file
        {{"--list", damaged}, "mklauncher: The launcher file is incomplete or damaged: 4 bytes follow the program, "
                              "but they do not end with a file index trailer.\n"},
        {{"--list", dir.file("none.bin")}, "mklauncher: cannot open " + dir.file("none.bin") +
                                               ": No such file or directory\n"},
    };
    for (const Row& row : rows) {
        ProcessResult r = mklauncher(row.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, row.err);
    }
    // A file to pack that cannot be opened leaves no output at all.
    EXPECT_FALSE(::access(output().c_str(), F_OK) == 0);
}

// --list of a bare launcher succeeds with status 0, whereas --check of the same file fails.
TEST_F(PayloadMklauncherTest, ListOfABareLauncherSaysItHasNoPayload) {
    std::string bare = dir.write("bare.bin", LauncherFileFixture::programBytes());
    ProcessResult r = mklauncher({"--list", bare});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, platformLine() + bare + " carries no payload\n");
}

}  // namespace
