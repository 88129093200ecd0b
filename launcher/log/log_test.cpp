#include "log/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::resetForTesting(); }
    void TearDown() override { Log::resetForTesting(); }

    // Records every refusal the log reports.
    static void recordRefusal(const SString& name) { refusals.push_back(name.str()); }

    static std::vector<std::string> refusals;
    TempDir dir;
};

std::vector<std::string> LogTest::refusals;

} // namespace

TEST_F(LogTest, EachTypeHasItsPrefixAndAnyOtherValueNone) {
    const std::string log = dir.file("run.log");
    Log::setFileName(log.c_str());
    Log::write("information", LOG_INFO);
    Log::write(SString("warning"), LOG_WARNING);
    Log::write("error", LOG_ERROR);
    // A value outside the three types, as a caller could pass one.
    Log::write("unknown type", static_cast<LogMessageType>(7));
    EXPECT_EQ(TempDir::read(log), "------------------\n"
                                  "information\n"
                                  "WARNING: warning\n"
                                  "ERROR: error\n"
                                  "unknown type\n");
}

TEST_F(LogTest, ARefusedNameIsReportedOnceToTheNoticeGivenWithIt) {
    refusals.clear();
    const std::string link = dir.file("a\nb.log");
    std::filesystem::create_symlink(dir.file("elsewhere"), link);
    Log::setFileName(link.c_str(), &recordRefusal);
    Log::write("first", LOG_INFO);
    Log::write("second", LOG_ERROR);
    // The name as it was set: making it fit for the console is the notice's business.
    EXPECT_EQ(refusals, std::vector<std::string>{link});
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));

    // Without a notice a refusal ends the logging just the same, unreported.
    Log::setFileName(link.c_str());
    Log::write("third", LOG_INFO);
    EXPECT_EQ(refusals, std::vector<std::string>{link});
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

TEST_F(LogTest, AFailureOtherThanARefusalIsNotReported) {
    refusals.clear();
    Log::setFileName(dir.file("missing/x.log").c_str(), &recordRefusal);
    Log::write("lost", LOG_INFO);
    EXPECT_TRUE(refusals.empty());
}
