/*
 * Checks that SubStatusWrapper brings back the enclosing sub-status line once a nested step ends,
 * normally or by an exception, and prints nothing when none was shown. Each test captures stdout
 * and compares both the printed lines and the stored sub-status. The fixture sets LANG to C, so
 * the printed text does not depend on the caller's locale, resets PlatformImpl before and after
 * each test, and puts LANG back afterwards.
 */
#include "platform/sub_status_wrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/platform_impl.h"
#include "testing/stdout_capture.h"

class SubStatusWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* lang = std::getenv("LANG");
        m_hadLang = lang != nullptr;
        if (m_hadLang)
            m_lang = lang;
        setenv("LANG", "C", 1);
        PlatformImpl::resetForTesting();
    }
    void TearDown() override {
        PlatformImpl::resetForTesting();
        if (m_hadLang)
            setenv("LANG", m_lang.c_str(), 1);
        else
            unsetenv("LANG");
    }

    static void showSearchingForX() {
        // Capturing here keeps this setup line out of the test's own capture, which starts
        // afterwards.
        StdoutCapture shown;
        PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, "X");
    }

private:
    bool m_hadLang = false;
    std::string m_lang;
};

TEST_F(SubStatusWrapperTest, ShowsTheEnclosingSearchAgainAfterAVerification) {
    showSearchingForX();
    StdoutCapture out;
    {
        SubStatusWrapper wrapper;
        PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, "/opt/jdk");
    }
    // The destructor reprints the saved line, so a blank line and "Searching for X" follow the
    // verification.
    EXPECT_EQ(out.text(), "\nVerifying /opt/jdk\n\nSearching for X\n");
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SEARCHING);
    EXPECT_EQ(PlatformImpl::getUISubStatusData(), "X");
}

TEST_F(SubStatusWrapperTest, RestoresAlsoWhenTheStepEndsByAnException) {
    showSearchingForX();
    StdoutCapture out;
    try {
        SubStatusWrapper wrapper;
        PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, "/opt/jdk");
        throw std::runtime_error("verification failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(out.text(), "\nVerifying /opt/jdk\n\nSearching for X\n");
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SEARCHING);
}

TEST_F(SubStatusWrapperTest, NestedWrappersRestoreEachEnclosingLine) {
    StdoutCapture out;
    {
        SubStatusWrapper outer;
        PlatformImpl::setUISubStatus(SUBSTATUS_SCANNING, "");
        {
            SubStatusWrapper inner;
            PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, "/opt/jdk");
        }
        EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_SCANNING);
    }
    EXPECT_EQ(out.text(), "\nScanning disk(s) for a Java(tm) Virtual Machine...\n"
                          "\nVerifying /opt/jdk\n"
                          "\nScanning disk(s) for a Java(tm) Virtual Machine...\n");
    // The outer wrapper saved SUBSTATUS_NONE, the state right after resetForTesting, so the stored
    // status ends as none.
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_NONE);
}

TEST_F(SubStatusWrapperTest, NothingShownBeforeMeansNothingPrintedAfter) {
    StdoutCapture out;
    {
        SubStatusWrapper wrapper;
        PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, "/opt/jdk");
        EXPECT_EQ(out.text(), "\nVerifying /opt/jdk\n");
    }
    // Restoring SUBSTATUS_NONE prints nothing, so the output stays as it was.
    EXPECT_EQ(out.text(), "\nVerifying /opt/jdk\n");
    EXPECT_EQ(PlatformImpl::getUISubStatus(), SUBSTATUS_NONE);
    EXPECT_EQ(PlatformImpl::getUISubStatusData(), "");
}
