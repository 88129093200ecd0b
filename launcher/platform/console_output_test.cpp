// The console's standard output: buffered text, open rows of marks and the
// progress line redrawn in place.

#include "platform/console_output.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/stdout_capture.h"

class ConsoleOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ConsoleOutput::resetForTesting(false); }
    void TearDown() override { ConsoleOutput::resetForTesting(false); }
};

TEST_F(ConsoleOutputTest, NoTextContinuesARowOfMarks) {
    struct Case {
        const char* what;
        void (*after)();
        const char* expected;
    } cases[] = {
        // A line of text starts a line of its own.
        {"line", [] { ConsoleOutput::writeLine("No matching JVM was found."); }, "...\nNo matching JVM was found.\n"},
        // An empty line ends the row and adds no empty line: a status line
        // after marks looks as it always did.
        {"empty line", [] { ConsoleOutput::writeLine(""); ConsoleOutput::writeLine("Status"); }, "...\nStatus\n"},
        // The first half of a line too.
        {"text", [] { ConsoleOutput::write("No JVM. "); ConsoleOutput::writeLine("No installer."); },
         "...\nNo JVM. No installer.\n"},
        // Text for another place (standard error, a child) follows a line end.
        {"end of line", [] { ConsoleOutput::endLine(); }, "...\n"},
        // The end of the run leaves a row of marks as it is.
        {"finish", [] { ConsoleOutput::finish(); }, "..."},
    };
    for (const Case& c : cases) {
        ConsoleOutput::resetForTesting(false);
        StdoutCapture out;
        for (int i = 0; i < 3; ++i)
            ConsoleOutput::writeMark(".");
        c.after();
        EXPECT_EQ(out.text(), c.expected) << c.what;
    }
}

TEST_F(ConsoleOutputTest, LinesWithoutAnOpenRowAreUnchanged) {
    StdoutCapture out;
    ConsoleOutput::writeLine("");
    ConsoleOutput::writeLine("Running Acme Installer...");
    ConsoleOutput::endLine();
    ConsoleOutput::finish();
    EXPECT_EQ(out.text(), "\nRunning Acme Installer...\n");
}

TEST_F(ConsoleOutputTest, TheProgressLineIsRedrawnInPlaceAndEndedBeforeOtherText) {
    ConsoleOutput::resetForTesting(true);
    StdoutCapture out;
    ConsoleOutput::drawProgressLine("Extracting files  50%", true);
    ConsoleOutput::drawProgressLine("Extracting files 100%", true);
    // The same text again draws nothing.
    ConsoleOutput::drawProgressLine("Extracting files 100%", true);
    ConsoleOutput::writeLine("Done");
    EXPECT_EQ(out.text(), "\rExtracting files  50%\033[K\rExtracting files 100%\033[K\nDone\n");
}

TEST_F(ConsoleOutputTest, ARedrawTooSoonAfterTheLastIsDrawnWhenTheLineEnds) {
    ConsoleOutput::resetForTesting(true);
    StdoutCapture out;
    ConsoleOutput::drawProgressLine("1 files examined", true);
    // Drawn now or held back, depending on the clock: either way once, and
    // last, before the line ends.
    ConsoleOutput::drawProgressLine("2 files examined", false);
    ConsoleOutput::finish();
    std::string text = out.text();
    EXPECT_EQ(text.find("\r1 files examined\033[K"), 0u);
    const std::string last = "\r2 files examined\033[K\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(text.find("2 files"), text.rfind("2 files"));
}

TEST_F(ConsoleOutputTest, MarksAfterAProgressLineStartOnALineOfTheirOwn) {
    ConsoleOutput::resetForTesting(true);
    StdoutCapture out;
    ConsoleOutput::drawProgressLine("work", true);
    ConsoleOutput::writeMark(".");
    ConsoleOutput::drawProgressLine("more", true);
    EXPECT_EQ(out.text(), "\rwork\033[K\n.\n\rmore\033[K");
}
