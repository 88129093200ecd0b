// The console user interface of PlatformImpl.

#include "platform/platform_impl.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/console_output.h"
#include "platform/ui_work_scope.h"
#include "testing/stdin_feed.h"
#include "testing/stdout_capture.h"

namespace {

// A row of n progress marks.
std::string dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }
} // namespace

// PlatformImpl state is reset before and after each test so titles, counters and visibility don't
// carry over.
class PlatformImplConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformImpl::resetForTesting(); }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    // English texts, whatever the machine's language.
    ScopedEnv m_lang{"LANG", "C"};
    // LC_ALL and LC_CTYPE take precedence over LANG, so they are handled here too.
    ScopedEnv m_all{"LC_ALL", nullptr};
    ScopedEnv m_ctype{"LC_CTYPE", nullptr};
};

TEST_F(PlatformImplConsoleTest, SilentModePrintsNothingAndKeepsTheSubStatus) {
    // The title and sub-status are set before silent mode, so the expectations below show that
    // silent mode keeps them and ignores the later sub-status calls.
    PlatformImpl::setUITitle("Acme");
    PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, "X");
    PlatformImpl::setSilent(true);
    StdinFeed input("/opt/jvm\n");
    StdoutCapture out;

    // Statuses 0 to 4 cover every row of the status table tested below.
    for (int status = 0; status <= 4; ++status)
        PlatformImpl::setUIStatus(static_cast<UIStatus>(status));
    PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, "/opt/jdk");
    PlatformImpl::setUISubStatus(SUBSTATUS_NONE, "");
    PlatformImpl::advanceUIProgress(100);
    PlatformImpl::setUIProgress(300);
    PlatformImpl::showUIMessage("an error");
    PlatformImpl::setUITitle("Other");
    SString answer = PlatformImpl::promptJVMDestinationDirectory();
    PlatformImpl::showUI();

    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(answer, "");
    // The prompt did not read: the word is still waiting on standard input.
    EXPECT_EQ(getLine(), "/opt/jvm");
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SEARCHING);
    EXPECT_EQ(PlatformImpl::getUISubStatusData(), "X");
    // In silent mode progress is not even counted, unlike a hidden UI.
    EXPECT_EQ(ui_progress, 0);
    EXPECT_FALSE(PlatformImpl::isUIVisible());
}

// A hidden UI differs from silent mode: messages are still printed and progress is counted (75),
// but no row of marks is completed, so ui_progressBlock stays 0 and the title is not printed.
TEST_F(PlatformImplConsoleTest, HiddenUIPrintsOnlyMessagesButStillCountsProgress) {
    PlatformImpl::hideUI(0);
    StdoutCapture out;

    PlatformImpl::setUIStatus(STATUS_SEARCHING);
    PlatformImpl::setUISubStatus(SUBSTATUS_SCANNING, "");
    PlatformImpl::setUITitle("Acme");
    PlatformImpl::advanceUIProgress(75);
    PlatformImpl::showUIMessage("No matching JVM was found.");

    EXPECT_EQ(out.text(), "No matching JVM was found.\n");
    EXPECT_EQ(ui_progress, 75);
    EXPECT_EQ(ui_progressBlock, 0);
    EXPECT_FALSE(PlatformImpl::isUIVisible());
    PlatformImpl::showUI();
    EXPECT_TRUE(PlatformImpl::isUIVisible());
}

TEST_F(PlatformImplConsoleTest, StatusLinesFollowAnEmptyLine) {
    struct Row {
        int status;
        const char* printed;
    };
    const Row rows[] = {
        // initializing, with the title
        {0, "\nInitializing Acme Installer...\n"},
        // searching
        {1, "\nSearching for Java(tm) Virtual Machine...\n"},
        // launch failed: two catalog texts on one line, no separator
        {2, "\nNo Java(tm) Virtual Machine was found.Acme Installer could not be launched.\n"},
        // running the installer, with the title
        {3, "\nRunning Acme Installer...\n"},
        // preparing a JVM
        {4, "\nPreparing Java(tm) Virtual Machine...\n"},
        // values outside the table print nothing
        {5, ""},
        {-1, ""},
    };
    // The title is set while hidden so its own line is not printed; a new capture per row isolates
    // each status's text.
    PlatformImpl::hideUI(0);
    PlatformImpl::setUITitle("Acme");
    PlatformImpl::showUI();
    for (const Row& row : rows) {
        StdoutCapture out;
        PlatformImpl::setUIStatus(static_cast<UIStatus>(row.status));
        EXPECT_EQ(out.text(), row.printed) << "status " << row.status;
    }
}

// Each row starts from SEARCHING with "before", so it shows what the call replaces; the unknown
// value 7 is recorded as 0 with an empty text.
TEST_F(PlatformImplConsoleTest, SubStatusLinesAreShownAndRecorded) {
    struct Row {
        int subStatus;
        const char* text;
        const char* printed;
        int recorded;
        const char* recordedText;
    };
    const Row rows[] = {
        // searching, with the given text
        {1, "JVM", "\nSearching for JVM\n", 1, "JVM"},
        // scanning the disks; the text is recorded though not shown
        {2, "ignored", "\nScanning disk(s) for a Java(tm) Virtual Machine...\n", 2, "ignored"},
        // verifying a JVM home
        {3, "/opt/jdk", "\nVerifying /opt/jdk\n", 3, "/opt/jdk"},
        // none: nothing printed, state cleared
        {0, "Y", "", 0, ""},
        // unknown values count as none
        {7, "Y", "", 0, ""},
    };
    for (const Row& row : rows) {
        PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, "before");
        StdoutCapture out;
        PlatformImpl::setUISubStatus(static_cast<UISubStatus>(row.subStatus), row.text);
        EXPECT_EQ(out.text(), row.printed) << "sub-status " << row.subStatus;
        EXPECT_EQ(PlatformImpl::getUISubStatus(), row.recorded);
        EXPECT_EQ(PlatformImpl::getUISubStatusData(), row.recordedText);
    }
}

// A newline follows every 70th mark, and ui_progressBlock counts completed rows: 140 units make 2.
TEST_F(PlatformImplConsoleTest, ProgressRowsBreakAfter70And140Units) {
    StdoutCapture out;
    for (int i = 0; i < 70; ++i)
        PlatformImpl::advanceUIProgress(1);
    EXPECT_EQ(out.text(), dots(70) + "\n");

    PlatformImpl::advanceUIProgress(1);
    EXPECT_EQ(out.text(), dots(70) + "\n" + ".");

    for (int i = 0; i < 68; ++i)
        PlatformImpl::advanceUIProgress(1);
    EXPECT_EQ(out.text(), dots(70) + "\n" + dots(69));
    PlatformImpl::advanceUIProgress(1);
    EXPECT_EQ(out.text(), dots(70) + "\n" + dots(70) + "\n");
    EXPECT_EQ(ui_progress, 140);
    EXPECT_EQ(ui_progressBlock, 2);
}

TEST_F(PlatformImplConsoleTest, AdvancingByThreePrintsThreeMarks) {
    StdoutCapture out;
    PlatformImpl::advanceUIProgress(3);
    EXPECT_EQ(out.text(), "...");
    EXPECT_EQ(ui_progress, 3);
}

// Zero and negative steps print nothing but still change the counter: 10 + 0 - 4 = 6.
TEST_F(PlatformImplConsoleTest, AdvancingByZeroOrLessPrintsNoMark) {
    PlatformImpl::setUIProgress(10);
    StdoutCapture out;
    PlatformImpl::advanceUIProgress(0);
    PlatformImpl::advanceUIProgress(-4);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(ui_progress, 6);
}

TEST_F(PlatformImplConsoleTest, SettingProgressBackNeverShrinksTheRowCount) {
    StdoutCapture out;
    PlatformImpl::advanceUIProgress(70);
    // Lowering the counter leaves ui_progressBlock at 1, so the break for the first row is not
    // printed again.
    PlatformImpl::setUIProgress(0);
    PlatformImpl::advanceUIProgress(70);
    // Still in the row block reached before: no second break yet.
    EXPECT_EQ(out.text(), dots(70) + "\n" + dots(70));
    // setUIProgress prints no marks itself; reaching 140 only adds the break for the second row.
    PlatformImpl::setUIProgress(140);
    EXPECT_EQ(out.text(), dots(70) + "\n" + dots(70) + "\n");
    EXPECT_EQ(ui_progressBlock, 2);
}

TEST_F(PlatformImplConsoleTest, CompletingAtHundredEndsAShortRow) {
    StdoutCapture out;
    PlatformImpl::advanceUIProgress(5);
    // Setting 100 ends the five-mark row with a newline though 70 was never reached.
    PlatformImpl::setUIProgress(100);
    EXPECT_EQ(out.text(), ".....\n");
    EXPECT_EQ(ui_progress, 100);
}

TEST_F(PlatformImplConsoleTest, AMessageAfterMarksStartsOnALineOfItsOwn) {
    StdoutCapture out;
    // After nine marks the message first ends the row with a newline.
    PlatformImpl::advanceUIProgress(9);
    PlatformImpl::showUIMessage("Launch script error: no command");
    PlatformImpl::advanceUIProgress(2);
    // Hidden or not, a message never continues the row.
    PlatformImpl::hideUI(0);
    PlatformImpl::showUIMessage("The JVM is not valid.");
    EXPECT_EQ(out.text(), dots(9) + "\nLaunch script error: no command\n..\nThe JVM is not valid.\n");
}

TEST_F(PlatformImplConsoleTest, AStatusLineAfterProgressStandsOnALineOfItsOwnInBothModes) {
    struct Case {
        bool terminal;
        const char* expected;
    } cases[] = {
        // The status's own empty line ends the row of marks, as it always has.
        {false, "...\nRunning Acme Installer...\n"},
        // The progress line is ended and the status keeps its empty line.
        {true, "\rScanning disk(s) for a Java(tm) Virtual Machine... 3000 files examined\033[K\n"
               "Running Acme Installer...\n"},
    };
    for (const Case& c : cases) {
        PlatformImpl::resetForTesting();
        ConsoleOutput::resetForTesting(c.terminal);
        // The title is set directly, so no title line appears in the output.
        g_title = "Acme";
        StdoutCapture out;
        {
            UIWorkScope work(WORK_SCANNING, 0);
            PlatformImpl::advanceUIWork(3000);
            // On a terminal these three marks are not drawn; in plain mode they are the "..." of
            // the first case.
            PlatformImpl::advanceUIProgress(3);
        }
        PlatformImpl::setUIStatus(STATUS_RUNNING);
        std::string text = out.text();
        // On a terminal only the last drawing of the line matters.
        if (c.terminal)
            text = text.substr(text.rfind('\r'));
        EXPECT_EQ(text, c.expected) << c.terminal;
    }
}

TEST_F(PlatformImplConsoleTest, OnATerminalWorkShowsOneLineInsteadOfMarks) {
    ConsoleOutput::resetForTesting(true);
    StdoutCapture out;
    {
        // 4 * 1024 * 1024 bytes shows as 4.0 MiB; the 35 marks are not drawn, and the line is
        // drawn at 0% when the scope opens and at 100% after the work.
        UIWorkScope work(WORK_EXTRACTING, 4 * 1024 * 1024);
        PlatformImpl::advanceUIProgress(35);
        PlatformImpl::advanceUIWork(4 * 1024 * 1024);
    }
    PlatformImpl::setUIProgress(100);
    PlatformImpl::showUIMessage("done");
    // The final newline ends the progress line before the message.
    EXPECT_EQ(out.text(), "\rExtracting files  [--------------------]   0%  0.0/4.0 MiB\033[K"
                          "\rExtracting files  [####################] 100%  4.0/4.0 MiB\033[K\ndone\n");
    EXPECT_EQ(ui_progress, 100);
}

TEST_F(PlatformImplConsoleTest, TheProgressLineNamesTheWorkAndItsAmount) {
    struct Case {
        UIWork work;
        long long total;
        long long done;
        const char* line;
    } cases[] = {
        {WORK_EXTRACTING, 3000, 1500, "Extracting files  [##########----------]  50%  1.5/2.9 KiB"},
        {WORK_EXTRACTING, 500, 500, "Extracting files  [####################] 100%  500/500 B"},
        {WORK_SCANNING, 0, 123456, "Scanning disk(s) for a Java(tm) Virtual Machine... 123456 files examined"},
        {WORK_SEARCHING, 0, 3, "Searching for Java(tm) Virtual Machine... 3 JVMs tried"},
        {WORK_CAPTURING, 0, 5 * 1024 * 1024 / 2, "Reading the output of a command: 2.5 MiB"},
    };
    for (const Case& c : cases) {
        PlatformImpl::resetForTesting();
        ConsoleOutput::resetForTesting(true);
        StdoutCapture out;
        {
            UIWorkScope work(c.work, c.total);
            PlatformImpl::advanceUIWork(c.done);
        }
        // finish ends the progress line with a newline, which each expected line includes.
        ConsoleOutput::finish();
        std::string text = out.text();
        std::string last = text.substr(text.rfind('\r') + 1);
        EXPECT_EQ(last, std::string(c.line) + "\033[K\n") << c.line;
    }
}

TEST_F(PlatformImplConsoleTest, NoProgressLineWhenSilentOrHidden) {
    for (bool silent : {true, false}) {
        PlatformImpl::resetForTesting();
        ConsoleOutput::resetForTesting(true);
        if (silent)
            PlatformImpl::setSilent(true);
        else
            PlatformImpl::hideUI(0);
        StdoutCapture out;
        // The scope lives until the end of the loop body, after the expectation, so not even its
        // close may print.
        UIWorkScope work(WORK_SCANNING, 0);
        PlatformImpl::advanceUIWork(1000);
        PlatformImpl::advanceUIProgress(1);
        PlatformImpl::finishUI();
        EXPECT_EQ(out.text(), "") << silent;
    }
}

TEST_F(PlatformImplConsoleTest, SettingProgressWhileHiddenPrintsNoBreakButCounts) {
    PlatformImpl::hideUI(0);
    StdoutCapture out;
    // The counter jumps to 100, yet no row is completed and no break is printed.
    PlatformImpl::setUIProgress(100);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(ui_progress, 100);
    EXPECT_EQ(ui_progressBlock, 0);
}

TEST_F(PlatformImplConsoleTest, ShowUIInSilentModeKeepsTheUIHidden) {
    PlatformImpl::setSilent(true);
    // Silent mode wins over showUI.
    PlatformImpl::showUI();
    EXPECT_FALSE(PlatformImpl::isUIVisible());
    EXPECT_TRUE(PlatformImpl::isSilent());
}

TEST_F(PlatformImplConsoleTest, HideUIIgnoresItsArgument) {
    // Any delay value hides the UI the same way, and showUI brings it back.
    PlatformImpl::hideUI(30);
    EXPECT_FALSE(PlatformImpl::isUIVisible());
    PlatformImpl::showUI();
    EXPECT_TRUE(PlatformImpl::isUIVisible());
}

TEST_F(PlatformImplConsoleTest, MessageTextsByIdentifier) {
    const char* const expected[] = {
        "Could not load the input file.",
        "Error loading instructions file.",
        "Error loading launch script.",
        "Error loading JVM file.",
        "Invalid JVM file id.",
        "Invalid action in input file: ",
        "A log file name must be specified after the -log option on the command line.",
        "Unable to extract embedded files from the launcher. ",
        "Unable to load the launcher file index. ",
        "No JVM installer was included in the launcher.",
        "The JVM is not valid.",
        "An input file name must follow the '-in' command line option.",
        "No matching JVM was found.",
        "Unable to search for all JVMs.",
        "Unable to open input file specified on the command line after the -in option.",
    };
    // Identifiers 0 to 14 map to the texts in order; some end with a space or ": " so detail can
    // follow, and values outside that range give an empty text.
    for (int id = 0; id < 15; ++id)
        EXPECT_EQ(PlatformImpl::getMessageText(static_cast<MessageIdentifier>(id)), expected[id]) << id;
    EXPECT_EQ(PlatformImpl::getMessageText(static_cast<MessageIdentifier>(15)), "");
    EXPECT_EQ(PlatformImpl::getMessageText(static_cast<MessageIdentifier>(-1)), "");
}

TEST_F(PlatformImplConsoleTest, MessageTextFollowsTheLanguage) {
    // The lookup uses LANG as set at call time; only a difference from the English text is
    // checked, not a particular translation.
    ScopedEnv german("LANG", "de_DE.UTF-8");
    SString text = PlatformImpl::getMessageText(MSG_NO_MATCHING_JVM);
    EXPECT_NE(text, "No matching JVM was found.");
    EXPECT_FALSE(text.empty());
}

TEST_F(PlatformImplConsoleTest, PerCentSignsArePrintedLiterally) {
    StdoutCapture out;
    // Text given to write and to the title is printed as it is, never used as a format string, so
    // %s, %d and %n appear literally.
    write("100%s %d%%");
    PlatformImpl::setUITitle("50%s %n");
    PlatformImpl::setUIStatus(STATUS_RUNNING);
    // Expected output: the written text, the title line, then the status line with its leading
    // empty line and the title inside.
    EXPECT_EQ(out.text(), "100%s %d%%50%s %n\n\nRunning 50%s %n Installer...\n");
}

TEST_F(PlatformImplConsoleTest, WriteLineAndWriteAreGatedByVisibility) {
    StdoutCapture out;
    // writeLine adds a newline and write does not; both print nothing once the UI is hidden.
    writeLine("one");
    writeLine(SString("two"));
    write("three");
    PlatformImpl::hideUI(0);
    writeLine("hidden");
    write("hidden");
    EXPECT_EQ(out.text(), "one\ntwo\nthree");
}

TEST_F(PlatformImplConsoleTest, TitleIsPrintedAndKept) {
    StdoutCapture out;
    PlatformImpl::setUITitle("Acme Suite");
    EXPECT_EQ(out.text(), "Acme Suite\n");
    EXPECT_EQ(PlatformImpl::getUITitle(), "Acme Suite");
    // The title is both returned by getUITitle and stored in the g_title global.
    EXPECT_EQ(g_title, "Acme Suite");
}

TEST_F(PlatformImplConsoleTest, TitleWithoutEscapesKeepsItsBytes) {
    StdoutCapture out;
    // UTF-8 and ISO-8859-1 text alike: the console shows what the author wrote.
    PlatformImpl::setUITitle("Caf\xc3\xa9 Installer");
    EXPECT_EQ(PlatformImpl::getUITitle(), "Caf\xc3\xa9 Installer");
    PlatformImpl::setUITitle("Caf\xe9");
    EXPECT_EQ(PlatformImpl::getUITitle(), "Caf\xe9");
    EXPECT_EQ(out.text(), "Caf\xc3\xa9 Installer\nCaf\xe9\n");
}

TEST_F(PlatformImplConsoleTest, TitleEscapesAreDecodedInTheLocaleEncoding) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    PlatformImpl::hideUI(0);
    // The escape is decoded under the C.UTF-8 locale into the bytes C3 A9; the locale is restored
    // before the assertion so a failure leaves it as it was, and hiding the UI keeps the title off
    // the output.
    PlatformImpl::setUITitle("Caf\\u00e9");
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(PlatformImpl::getUITitle(), "Caf\xc3\xa9");
}

TEST_F(PlatformImplConsoleTest, TitleTheLocaleCannotRepresentKeepsThePreviousOne) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    PlatformImpl::hideUI(0);
    PlatformImpl::setUITitle("Acme");
    PlatformImpl::showUI();
    StdoutCapture out;
    // The C locale cannot encode these characters, so the title stays "Acme" and the kept title is
    // printed again.
    PlatformImpl::setUITitle("\\u4e2d\\u6587");
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(PlatformImpl::getUITitle(), "Acme");
    EXPECT_EQ(out.text(), "Acme\n");
}

TEST_F(PlatformImplConsoleTest, PromptPrintsTheQuestionAndReadsOneWord) {
    StdinFeed input("   /opt/new jvm\n");
    StdoutCapture out;
    // Leading spaces are skipped and the read stops at whitespace, so "/opt/new jvm" gives
    // "/opt/new".
    SString answer = PlatformImpl::promptJVMDestinationDirectory();
    EXPECT_EQ(out.text(), "Supply the destination directory for the Java Virtual Machine:\n");
    EXPECT_EQ(answer, "/opt/new");
}

TEST_F(PlatformImplConsoleTest, PromptAtEndOfInputGivesAnEmptyAnswer) {
    StdinFeed input("");
    StdoutCapture out;
    // At end of input the answer is empty.
    EXPECT_EQ(PlatformImpl::promptJVMDestinationDirectory(), "");
}

TEST_F(PlatformImplConsoleTest, GetLineTakesAtMost1023Characters) {
    StdinFeed input(std::string(1500, 'a') + "\tnext\n");
    // 1500 a give one word of 1023 and then the remaining 477; the tab separates "next", and a
    // read past the end gives an empty string.
    EXPECT_EQ(getLine(), SString(std::string(1023, 'a')));
    EXPECT_EQ(getLine(), SString(std::string(477, 'a')));
    EXPECT_EQ(getLine(), "next");
    EXPECT_EQ(getLine(), "");
}
