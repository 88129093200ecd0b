// Nested pieces of work on the progress line.

#include "platform/ui_work_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

class UIWorkScopeTest : public ::testing::Test {
protected:
    // Resetting before and after each test keeps one test's work state from leaking into the next.
    void SetUp() override { PlatformImpl::resetForTesting(); }
    void TearDown() override { PlatformImpl::resetForTesting(); }
};

// The inner scope joins, so its total of 100 is dropped and its 100 units add to the outer count;
// the later 50 gives 150 of 300.
TEST_F(UIWorkScopeTest, AScopeOfTheSameWorkJoinsTheOuterOne) {
    UIWorkScope all(WORK_EXTRACTING, 300);
    {
        UIWorkScope one(WORK_EXTRACTING, 100);
        PlatformImpl::advanceUIWork(100);
    }
    PlatformImpl::advanceUIWork(50);
    EXPECT_EQ(PlatformImpl::getUIWork(), WORK_EXTRACTING);
    EXPECT_EQ(PlatformImpl::getUIWorkTotal(), 300);
    EXPECT_EQ(PlatformImpl::getUIWorkDone(), 150);
}

// The capturing scope counts from zero to 4096; unwinding through the throw runs its destructor,
// which brings back scanning with its 1200 done.
TEST_F(UIWorkScopeTest, OtherWorkTakesTheLineOverAndGivesItBackAlsoOnAnException) {
    UIWorkScope scan(WORK_SCANNING, 0);
    PlatformImpl::advanceUIWork(1200);
    try {
        UIWorkScope capture(WORK_CAPTURING, 0);
        PlatformImpl::advanceUIWork(4096);
        EXPECT_EQ(PlatformImpl::getUIWork(), WORK_CAPTURING);
        EXPECT_EQ(PlatformImpl::getUIWorkDone(), 4096);
        throw std::runtime_error("ended");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(PlatformImpl::getUIWork(), WORK_SCANNING);
    EXPECT_EQ(PlatformImpl::getUIWorkDone(), 1200);
}

// After the reset no work is under way, and advancing then leaves the done amount at 0.
TEST_F(UIWorkScopeTest, AmountsOutsideAnyWorkAreNotCounted) {
    PlatformImpl::advanceUIWork(10);
    EXPECT_EQ(PlatformImpl::getUIWork(), WORK_NONE);
    EXPECT_EQ(PlatformImpl::getUIWorkDone(), 0);
}
