/*
 * Tests for GenericDeque and StringDeque: element order, growth of the slot count, what bad
 * indexes give and which elements get deleted. The GenericDeque tests use Tracked elements, and
 * TearDown requires the live count to be back at zero, so a leak or a double delete fails the
 * test.
 */
#include "base/generic_deque.h"

#include <gtest/gtest.h>

#include "base/string_deque.h"

namespace {
// Counts live instances so the tests can see who deletes what.
struct Tracked {
    static int alive;
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

class GenericDequeTest : public ::testing::Test {
protected:
    // alive is static and shared by every test, so each test starts it from zero.
    void SetUp() override { Tracked::alive = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::alive, 0); }
};
} // namespace

TEST_F(GenericDequeTest, GrowsInStepsOfThirtySlotsKeepingOrder) {
    GenericDeque<Tracked> d;
    EXPECT_EQ(d.capacity(), 0);
    for (int i = 0; i < 30; ++i)
        d.push_back(new Tracked(i));
    // Thirty pushes fill exactly one step of slots; the 31st asks ensure for 31, which (31 + 29) /
    // 30 * 30 rounds up to 60.
    EXPECT_EQ(d.capacity(), 30);
    d.push_back(new Tracked(30));
    EXPECT_EQ(d.capacity(), 60);
    ASSERT_EQ(d.size(), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(d.at(i)->value, i);
}

TEST_F(GenericDequeTest, BadIndexesGiveNullOrNoChange) {
    GenericDeque<Tracked> d;
    EXPECT_EQ(d.back(), nullptr);
    EXPECT_EQ(d.at(0), nullptr);
    d.insert(0, new Tracked(1)); // not a valid index on an empty deque: discarded
    EXPECT_EQ(d.size(), 0);
    EXPECT_EQ(Tracked::alive, 0);
    for (int i = 0; i < 5; ++i)
        d.insert(-1, new Tracked(i));
    // Inserted before the element at index 2, so the values now read 0, 1, 99, 2, 3, 4.
    d.insert(2, new Tracked(99));
    ASSERT_EQ(d.size(), 6);
    EXPECT_EQ(d.at(2)->value, 99);
    EXPECT_EQ(d.at(3)->value, 2);
    // Index 6 equals the size and -1 is negative, so neither is valid and nothing is removed.
    d.erase(6);
    d.erase(-1);
    EXPECT_EQ(d.size(), 6);
    EXPECT_EQ(d.at(-1), nullptr);
    EXPECT_EQ(d.at(6), nullptr);
}

TEST_F(GenericDequeTest, EraseDeletesTheElement) {
    GenericDeque<Tracked> d;
    d.push_back(new Tracked(1));
    EXPECT_EQ(Tracked::alive, 1);
    d.erase(0);
    EXPECT_EQ(d.size(), 0);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(GenericDequeTest, OnlyOwnedElementsAreDeletedWithTheDeque) {
    // Lives on the stack and is listed unowned, so the deque's destructor must leave it alone; it
    // is destroyed at the end of the test body, before TearDown checks the count.
    Tracked shared(7);
    {
        GenericDeque<Tracked> d;
        d.push_back(&shared, false);
        d.push_back(new Tracked(8), true);
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(shared.value, 7);
}

TEST_F(GenericDequeTest, ResizeDropsTrailingEntriesButKeepsSlots) {
    GenericDeque<Tracked> d;
    for (int i = 0; i < 5; ++i)
        d.push_back(new Tracked(i));
    // A size below the current one erases the trailing elements, while the 30 slots stay.
    d.resize(2);
    EXPECT_EQ(d.size(), 2);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(d.capacity(), 30);
    // 31 exceeds the capacity, so only slots are added (rounded to 60) and the size stays 2.
    d.resize(31);
    EXPECT_EQ(d.capacity(), 60);
    EXPECT_EQ(d.size(), 2);
}

TEST(StringDeque, BadIndexReadsAsEmptyString) {
    StringDeque d;
    EXPECT_EQ(d.at(0), "");
    EXPECT_EQ(d.back(), "");
    EXPECT_EQ(d.size(), 0);
    // The test requires that a write through a bad index changes neither the shared emptyString
    // nor the size.
    d.at(3) = "written through a bad index";
    EXPECT_EQ(StringDeque::emptyString, "");
    EXPECT_EQ(d.size(), 0);
}

TEST(StringDeque, StoresCopiesInOrder) {
    StringDeque d;
    SString s("one");
    // The later change to s must not reach the stored element, so the deque has to hold its own
    // copy.
    d.push_back(s);
    s = "changed";
    d.push_back("three");
    d.insert(1, "two");
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d.at(0), "one");
    EXPECT_EQ(d.at(1), "two");
    EXPECT_EQ(d.back(), "three");
    d.insert(0, "zero");
    EXPECT_EQ(d.at(0), "zero");
    // 4 is not a valid index for four elements, so the size must stay 4.
    d.insert(4, "not valid");
    EXPECT_EQ(d.size(), 4);
}
