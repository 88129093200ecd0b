#include "launcher.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace {
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override { Launcher::resetForTesting(); }
    void TearDown() override { Launcher::resetForTesting(); }

    static std::string errorOf(void (*f)()) {
        try {
            f();
        } catch (const LauncherException& e) {
            return e.m_message.c_str();
        }
        return "";
    }

    TempDir dir;
};
} // namespace

TEST_F(LauncherTest, StringVariablesAreOneToTen) {
    Launcher::setStringVariable(10, "ten");
    EXPECT_EQ(Launcher::getStringVariable(10), "ten");
    Launcher::setStringVariable(1, "one");
    EXPECT_EQ(Launcher::getStringVariable(1), "one");
    EXPECT_EQ(errorOf([] { Launcher::getStringVariable(0); }), "Invalid string variable number: 0");
    EXPECT_EQ(errorOf([] { Launcher::setStringVariable(11, "x"); }), "Invalid string variable number: 11");
    EXPECT_FALSE(Launcher::isValidStringVariable(11));
}

TEST_F(LauncherTest, NumericVariablesAreOneToFive) {
    Launcher::setLongVariable(5, -7);
    EXPECT_EQ(Launcher::getLongVariable(5), -7);
    EXPECT_EQ(errorOf([] { Launcher::setLongVariable(6, 1); }), "Invalid numeric variable number: 6");
    EXPECT_EQ(errorOf([] { Launcher::getLongVariable(-1); }), "Invalid numeric variable number: -1");
    EXPECT_EQ(Launcher::getLongVariable(1), 0);
}

TEST_F(LauncherTest, RejectedVariableChangesNothing) {
    Launcher::setLongVariable(1, 3);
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
    EXPECT_EQ(TempDir::read(log), "------------------\n"
                                  "plain\n"
                                  "WARNING: careful\n"
                                  "ERROR: broken\n"
                                  "ERROR: two\nlines\n");
}

TEST_F(LauncherTest, WithoutALogNameNothingIsWritten) {
    Launcher::logMessage("nowhere", LOG_INFO);
    std::string log = dir.file("later.log");
    Launcher::setLogFileName(log.c_str());
    Launcher::logMessage("first", LOG_INFO);
    EXPECT_EQ(TempDir::read(log), "------------------\nfirst\n");
}

TEST_F(LauncherTest, UnwritableLogLosesLinesSilentlyAndSeparatorWaitsForTheFirstWrittenLine) {
    Launcher::setLogFileName(dir.file("missing/dir/x.log").c_str());
    Launcher::logMessage("lost", LOG_INFO);
    std::string log = dir.file("ok.log");
    Launcher::setLogFileName(log.c_str());
    Launcher::logMessage("kept", LOG_INFO);
    EXPECT_EQ(TempDir::read(log), "------------------\nkept\n");
}
