/*
 * Tests for Launcher's numbered string and numeric variables and for its log file. They cover the
 * bounds checks that throw LauncherException, the separator line written before the first line
 * that reaches a file, and the WARNING and ERROR prefixes. They also cover the refusal of log
 * names that are symbolic links, FIFOs or directories, or, when run as root, files of another user
 * or with a second hard link. Every test runs between two calls of Launcher::resetForTesting so
 * static state such as variables and the log name does not carry over, and refusal tests also
 * reset PlatformImpl and read the notice from captured standard output.
 */
#include "launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "platform/platform_impl.h"
#include "testing/scoped_env.h"
#include "testing/stdout_capture.h"
#include "testing/temp_dir.h"

namespace {
class LauncherTest : public ::testing::Test {
protected:
    // Resetting before and after means neither a previous test nor this one can leave a log name
    // or variable value behind.
    void SetUp() override { Launcher::resetForTesting(); }
    void TearDown() override { Launcher::resetForTesting(); }

    // Takes a plain function pointer, which the capture-less lambdas of the tests convert to; an
    // empty result means the call threw nothing, and exceptions of other types are not caught.
    static std::string errorOf(void (*f)()) {
        try {
            f();
        } catch (const LauncherException& e) {
            // Converted to std::string so the result compares directly with string literals in
            // EXPECT_EQ.
            return e.m_message.c_str();
        }
        return "";
    }

    // Each test gets its own TempDir; dir.file builds a path inside it and TempDir::read returns a
    // file's whole content.
    TempDir dir;
};
} // namespace

TEST_F(LauncherTest, StringVariablesAreOneToTen) {
    Launcher::setStringVariable(10, "ten");
    EXPECT_EQ(Launcher::getStringVariable(10), "ten");
    Launcher::setStringVariable(1, "one");
    EXPECT_EQ(Launcher::getStringVariable(1), "one");
    // Both 0 and 11 lie just outside the valid range of 1 to 10.
    EXPECT_EQ(errorOf([] { Launcher::getStringVariable(0); }), "Invalid string variable number: 0");
    EXPECT_EQ(errorOf([] { Launcher::setStringVariable(11, "x"); }), "Invalid string variable number: 11");
    EXPECT_FALSE(Launcher::isValidStringVariable(11));
}

TEST_F(LauncherTest, NumericVariablesAreOneToFive) {
    Launcher::setLongVariable(5, -7);
    EXPECT_EQ(Launcher::getLongVariable(5), -7);
    EXPECT_EQ(errorOf([] { Launcher::setLongVariable(6, 1); }), "Invalid numeric variable number: 6");
    EXPECT_EQ(errorOf([] { Launcher::getLongVariable(-1); }), "Invalid numeric variable number: -1");
    // After a reset, a numeric variable that was never set reads as 0.
    EXPECT_EQ(Launcher::getLongVariable(1), 0);
}

TEST_F(LauncherTest, RejectedVariableChangesNothing) {
    Launcher::setLongVariable(1, 3);
    // The rejected call must not touch other slots, so variable 1 still holds 3 afterwards.
    EXPECT_FALSE(errorOf([] { Launcher::setLongVariable(0, 9); }).empty());
    EXPECT_EQ(Launcher::getLongVariable(1), 3);
}

TEST_F(LauncherTest, LogLinesCarryTheirPrefixAfterOneSeparator) {
    std::string log = dir.file("run.log");
    Launcher::setLogFileName(log.c_str());
    Launcher::logMessage("plain", LOG_INFO);
    Launcher::logMessage(SString("careful"), LOG_WARNING);
    Launcher::logMessage("broken", LOG_ERROR);
    Launcher::logMessage("two\nlines", LOG_ERROR);
    // The separator appears once, before the first line; INFO lines have no prefix, and a message
    // with an embedded newline is written unchanged with a single trailing newline.
    EXPECT_EQ(TempDir::read(log), "------------------\n"
                                  "plain\n"
                                  "WARNING: careful\n"
                                  "ERROR: broken\n"
                                  "ERROR: two\nlines\n");
}

TEST_F(LauncherTest, WithoutALogNameNothingIsWritten) {
    // Before any name is set, the message is dropped and does not use up the separator.
    Launcher::logMessage("nowhere", LOG_INFO);
    std::string log = dir.file("later.log");
    Launcher::setLogFileName(log.c_str());
    Launcher::logMessage("first", LOG_INFO);
    EXPECT_EQ(TempDir::read(log), "------------------\nfirst\n");
}

TEST_F(LauncherTest, UnwritableLogLosesLinesSilentlyAndSeparatorWaitsForTheFirstWrittenLine) {
    // The parent directories do not exist, so this line cannot be written; the separator is still
    // pending and goes to ok.log with "kept".
    Launcher::setLogFileName(dir.file("missing/dir/x.log").c_str());
    Launcher::logMessage("lost", LOG_INFO);
    std::string log = dir.file("ok.log");
    Launcher::setLogFileName(log.c_str());
    Launcher::logMessage("kept", LOG_INFO);
    EXPECT_EQ(TempDir::read(log), "------------------\nkept\n");
}

// --- Log names that are not used -------------------------------------------

namespace {
// Prefix and suffix of the notice expected on standard output, with the refused name placed
// between them.
const char kRefusalPrefix[] = "The log file ";
const char kRefusalSuffix[] = " is not used: it is a symbolic link, not a regular file, or belongs to another user.\n";

class LauncherLogRefusalTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        PlatformImpl::resetForTesting();
    }
    void TearDown() override {
        PlatformImpl::resetForTesting();
        LauncherTest::TearDown();
    }
    // Logs two lines to `name` and returns what the console showed.
    static std::string logTwoLines(const std::string& name) {
        // The capture spans both lines, so a notice repeated for the second line would show up in
        // the returned text.
        StdoutCapture console;
        Launcher::setLogFileName(name.c_str());
        Launcher::logMessage("first", LOG_INFO);
        Launcher::logMessage("second", LOG_WARNING);
        return console.text();
    }
    static std::string refusal(const std::string& name) { return kRefusalPrefix + name + kRefusalSuffix; }

    // LANG is set to C for the fixture's lifetime so the console text can match the fixed strings
    // above.
    ScopedEnv lang{"LANG", "C"};
};
} // namespace

TEST_F(LauncherLogRefusalTest, ANameThatIsNotAPlainFileOfOneOwnIsRefusedOnceAndTheRunGoesOn) {
    const std::string victim = dir.write("victim", "keep me\n");
    struct Row {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const std::vector<Row> rows = {
        // a symbolic link to a file that exists
        {"link", [&](const std::string& at) { std::filesystem::create_symlink(victim, at); }},
        // a symbolic link to a name that does not exist yet (creating it would follow the link)
        {"dangling link", [&](const std::string& at) { std::filesystem::create_symlink(dir.file("created"), at); }},
        // a FIFO that nobody reads: opening it to write must not wait
        {"fifo", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        // a directory
        {"directory", [](const std::string& at) { std::filesystem::create_directory(at); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reset for each row so every name is a first attempt and prints its own notice.
        Launcher::resetForTesting();
        const std::string at = dir.file(std::string("log-") + row.what);
        row.plant(at);
        EXPECT_EQ(logTwoLines(at), refusal(at));
        // Nothing was written through the link: the target keeps its content, and the dangling
        // link's target is never created.
        EXPECT_EQ(TempDir::read(victim), "keep me\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("created")));
    }
}

TEST_F(LauncherLogRefusalTest, AFifoWithAReaderIsRefusedAndGetsNothing) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened non-blocking so the test does not wait for a writer, and its presence
    // means a writer's open would succeed.
    UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(logTwoLines(fifo), refusal(fifo));
    char byte;
    // A read of 0 bytes shows the launcher wrote nothing into the FIFO.
    EXPECT_EQ(read(reader.get(), &byte, 1), 0);
}

TEST_F(LauncherLogRefusalTest, ANewNameAfterARefusalIsUsed) {
    const std::string link = dir.file("link");
    std::filesystem::create_symlink(dir.file("elsewhere"), link);
    EXPECT_EQ(logTwoLines(link), refusal(link));
    const std::string log = dir.file("good.log");
    // A usable name produces no console output.
    EXPECT_EQ(logTwoLines(log), "");
    EXPECT_EQ(TempDir::read(log), "------------------\nfirst\nWARNING: second\n");
    // The same refused name set again is tried again, and refused again.
    EXPECT_EQ(logTwoLines(link), refusal(link));
}

TEST_F(LauncherLogRefusalTest, TheRefusalNamesTheFileWithoutItsControlCharacters) {
    const std::string link = dir.file("a\nb");
    std::filesystem::create_symlink(dir.file("elsewhere"), link);
    // The newline in the name is shown as a backslash followed by n, so the notice stays on one
    // line.
    EXPECT_EQ(logTwoLines(link), refusal(dir.file("a\\nb")));
}

TEST_F(LauncherLogRefusalTest, ANewLogIsCreatedForItsOwnerOnlyAndAnExistingOneIsAppendedTo) {
    const std::string log = dir.file("new.log");
    EXPECT_EQ(logTwoLines(log), "");
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    // Only the permission bits are compared; a newly created log must be exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // After the mode is widened and the state reset, the second run appends a new separator and
    // its lines, and leaves the mode as it found it.
    chmod(log.c_str(), 0644);
    Launcher::resetForTesting();
    EXPECT_EQ(logTwoLines(log), "");
    EXPECT_EQ(TempDir::read(log), "------------------\nfirst\nWARNING: second\n"
                                  "------------------\nfirst\nWARNING: second\n");
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(LauncherLogRefusalTest, AsRootAFileOfAnotherUserOrWithASecondNameIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the ownership rule applies to runs as root only";
    const std::string foreign = dir.write("foreign.log", "theirs\n");
    // The numeric id 4321 stands for a user other than root.
    ASSERT_EQ(chown(foreign.c_str(), 4321, 4321), 0);
    EXPECT_EQ(logTwoLines(foreign), refusal(foreign));
    EXPECT_EQ(TempDir::read(foreign), "theirs\n");

    const std::string target = dir.write("target", "root's own\n");
    const std::string linked = dir.file("linked.log");
    // The hard link gives the target a second name, so its link count is 2.
    ASSERT_EQ(link(target.c_str(), linked.c_str()), 0);
    EXPECT_EQ(logTwoLines(linked), refusal(linked));
    EXPECT_EQ(TempDir::read(target), "root's own\n");

    // In a sticky directory the system itself may deny opening another
    // user's link or file; that is a refusal too, not a lost line.
    const std::string sticky = dir.file("sticky");
    ASSERT_EQ(mkdir(sticky.c_str(), 01777), 0);
    // chmod repeats the mode because the umask may clear bits at mkdir, and the sticky bit must be
    // set.
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    const std::string theirLink = sticky + "/link.log";
    std::filesystem::create_symlink(target, theirLink);
    // lchown changes the owner of the link itself rather than of the file it points to.
    ASSERT_EQ(lchown(theirLink.c_str(), 4321, 4321), 0);
    const std::string theirFile = sticky + "/file.log";
    std::ofstream(theirFile) << "theirs\n";
    ASSERT_EQ(chown(theirFile.c_str(), 4321, 4321), 0);
    for (const std::string& name : {theirLink, theirFile}) {
        Launcher::resetForTesting();
        EXPECT_EQ(logTwoLines(name), refusal(name));
    }
    EXPECT_EQ(TempDir::read(target), "root's own\n");
    EXPECT_EQ(TempDir::read(theirFile), "theirs\n");
}
