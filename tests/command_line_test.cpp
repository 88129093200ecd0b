// The command line of the real launcher binary.
#include <gtest/gtest.h>

#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {
// Fixture giving each test a fresh temporary directory that serves as working directory, TMPDIR
// and home of every file the test writes or reads.
class CommandLineTest : public ::testing::Test {
protected:
    // Puts the launcher binary in front of `args`, so callers pass only options. A cwd the caller
    // set is kept, and an empty one falls back to the test directory.
    ProcessResult run(const std::vector<std::string>& args, ProcessOptions options = {}) {
        std::vector<std::string> argv{launcherBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        if (options.cwd.empty())
            options.cwd = dir.path();
        // emplace leaves an existing key alone, so a LANG or TMPDIR the caller already set wins
        // over these defaults. LANG=C fixes the language of the messages compared below.
        options.setEnv.emplace("LANG", "C");
        options.setEnv.emplace("TMPDIR", dir.path());
        return runProcess(argv, options);
    }

    // Lives for the whole test, so paths from dir.file and dir.write stay valid across the several
    // runs one test makes.
    TempDir dir;
};
} // namespace

TEST_F(CommandLineTest, VersionPrintsAndRunsNothing) {
    ProcessResult r = run({"-qf:version"});
    EXPECT_EQ(r.out, "1.51\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CommandLineTest, SilentBeforeVersionPrintsNothing) {
    // Silence hides the version line but leaves the status at 0.
    ProcessResult r = run({"-qf:silent", "-qf:version"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // Silence applies from where it stands.
    EXPECT_EQ(run({"-qf:version", "-qf:silent"}).out, "1.51\n");
}

TEST_F(CommandLineTest, InputOptionWithoutValueShowsTheMessageAndRunsNothing) {
    // The message names '-in' rather than '-qf:in', and the status is 0 although nothing runs.
    ProcessResult r = run({"-qf:in"});
    EXPECT_EQ(r.out, "An input file name must follow the '-in' command line option.\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CommandLineTest, LogOptionWithoutValueShowsTheMessageAndGoesOn) {
    // A log option with no value does not stop earlier options: the version line is printed first,
    // then the message.
    ProcessResult r = run({"-qf:version", "-qf:log"});
    EXPECT_EQ(r.out, "1.51\nA log file name must be specified after the -log option on the command line.\n");
}

TEST_F(CommandLineTest, MissingInputFileIsShownOnceAndEndsWithStatusOne) {
    std::string log = dir.file("run.log");
    // -qf:log comes before -qf:in, so the load failure reaches the log. The console text joins
    // "Could not load the input file." and the detail with no space, while the log gets a
    // separator line and the detail after "ERROR: ".
    ProcessResult r = run({"-qf:log", log, "-qf:in", dir.file("missing.tag")});
    EXPECT_EQ(r.out, "Could not load the input file.Unable to open input file specified on the command line "
                     "after the -in option. " +
                         dir.file("missing.tag") + ": No such file or directory\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(TempDir::read(log), "------------------\n"
                                  "ERROR: Unable to open input file specified on the command line after the -in "
                                  "option. " +
                                      dir.file("missing.tag") + ": No such file or directory\n");
}

TEST_F(CommandLineTest, InvalidActionIsShownAndEndsWithStatusOne) {
    std::string input = dir.write("in.tag", "ACTION: DANCE\n");
    ProcessResult r = run({"-qf:in", input});
    EXPECT_EQ(r.out, "Invalid action in input file: DANCE\n");
    EXPECT_EQ(r.status, 1);
}

// Both the command line and the input file's LOGFILE name the same log, yet each run adds exactly
// one separator and one loading line, so two runs give that pair twice.
TEST_F(CommandLineTest, TwoRunsLogIntoOneFileWithOneSeparatorEach) {
    std::string log = dir.file("shared.log");
    std::string input = dir.write("in.tag", "LOGFILE: " + log + "\nACTION: RUN_INSTRUCTIONS\n");
    for (int i = 0; i < 2; ++i) {
        ProcessResult r = run({"-qf:log", log, "-qf:in", input});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    // Shadows run() inside this test; it holds the text one run leaves in the log.
    std::string run = "------------------\nLoading input file " + input + "\n";
    EXPECT_EQ(TempDir::read(log), run + run);
}

TEST_F(CommandLineTest, InputFileWithoutLogfileSwitchesOffAnEarlierLog) {
    std::string log = dir.file("early.log");
    std::string input = dir.write("in.tag", "ACTION: RUN_INSTRUCTIONS\n");
    ProcessResult r = run({"-qf:log", log, "-qf:in", input});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Only the line written before the input file was read reaches the log.
    EXPECT_EQ(TempDir::read(log), "------------------\nLoading input file " + input + "\n");
}

TEST_F(CommandLineTest, VerifyActionWithOnePathNamesTheMissingKeyAndTheFileAndFails) {
    std::string log = dir.file("v.log");
    // Only VERIFY_JVM_FILE is given, so the check for VERIFY_JVM_HOME fails after LOGFILE has
    // taken effect.
    std::string input = dir.write("in.tag", "LOGFILE: " + log + "\nACTION: VERIFY_JVM\nVERIFY_JVM_FILE: x\n");
    ProcessResult r = run({"-qf:in", input});
    const std::string missing = "The input file " + input +
                                " has no VERIFY_JVM_HOME: the VERIFY_JVM action needs VERIFY_JVM_FILE and "
                                "VERIFY_JVM_HOME.";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, missing + "\n");
    EXPECT_EQ(r.status, 1);
    // The log is searched rather than compared whole, because the run writes more lines than the
    // two checked.
    std::string logged = TempDir::read(log);
    EXPECT_NE(logged.find("ERROR: TO execute the VERIFY_JVM action, you must also provide values in the "
                          "input file for VERIFY_JVM_FILE and VERIFY_JVM_HOME.\n"),
              std::string::npos);
    EXPECT_NE(logged.find("ERROR: " + missing + "\n"), std::string::npos) << logged;
}

TEST_F(CommandLineTest, InstallActionWithoutItsProgramNamesTheMissingKeyAndRunsNothing) {
    std::string input = dir.write("in.tag", "ACTION: INSTALL_JVM\nINSTALL_JVM_DEST: " + dir.file("jdk") + "\n");
    ProcessResult r = run({"-qf:in", input});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The input file " + input +
                         " has no INSTALL_JVM_EXE: the INSTALL_JVM action needs INSTALL_JVM_EXE and "
                         "INSTALL_JVM_DEST.\n");
    EXPECT_EQ(r.status, 1);
    // -qf:silent keeps the message off the console, not the status.
    ProcessResult silent = run({"-qf:silent", "-qf:in", input});
    EXPECT_EQ(silent.out + silent.err, "");
    EXPECT_EQ(silent.status, 1);
}

TEST_F(CommandLineTest, HelpListsTheOptionsAndExitStatusesAndRunsNothing) {
    ProcessResult r = run({"-qf:help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Only the first line, up to the first newline, is compared exactly.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Usage: launcher [-qf:OPTION ...] [ARGUMENT ...]");
    // Each entry starts with a newline and ends with a space, so it matches an option only at the
    // start of a help line followed by its description.
    for (const char* line : {"\n  -qf:log FILE ", "\n  -qf:tempdir DIR ", "\n  -qf:silent ", "\n  -qf:javahome DIR ", "\n  -qf:jvms ", "\n  -qf:alljvms ",
                             "\n  -qf:javaconsole ", "\n  -qf:extract ", "\n  -qf:in FILE ", "\n  -qf:version ",
                             "\n  -qf:help ", "\nExit status:\n", "\n  128+N              signal N ended the run\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // A bare launcher carries nothing to run; with -qf:help it does not even look.
    EXPECT_EQ(r.out.find("Unable"), std::string::npos);
    // Silence placed before -qf:help suppresses the whole text.
    EXPECT_EQ(run({"-qf:silent", "-qf:help"}).out, "");
    // The other arguments are still read: a later -qf:version prints too.
    EXPECT_EQ(run({"-qf:help", "-qf:version"}).out, r.out + "1.51\n");
}

TEST_F(CommandLineTest, TempdirAsLastArgumentIsDroppedSilently) {
    // Unlike -qf:log, a -qf:tempdir with no value prints no message and leaves the status at 0.
    ProcessResult r = run({"-qf:version", "-qf:tempdir"});
    EXPECT_EQ(r.out, "1.51\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CommandLineTest, TitleEscapesAreWrittenInTheUsersEncoding) {
    std::string input = dir.write("in.tag", "ACTION: RUN_INSTRUCTIONS\nSHOW_PROGRESS: 1\nUI_TITLE: Caf\\u00e9 Setup\n");
    ProcessOptions options;
    options.setEnv.emplace("LC_ALL", "C.UTF-8");
    // run() still fills in cwd, LANG and TMPDIR around the LC_ALL set here.
    ProcessResult r = run({"-qf:in", input}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    // The title, then the line that ends the progress row when the run completes.
    EXPECT_EQ(r.out, "Caf\xc3\xa9 Setup\n\n");
}
