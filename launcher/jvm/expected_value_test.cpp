#include "jvm/expected_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase {
    const char* expected;
    const char* value;
    bool matches;
};

class ExpectedValueTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ExpectedValueTest, Matches) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(ExpectedValue::matches(c.value, c.expected), c.matches)
        << "value \"" << c.value << "\" against \"" << c.expected << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExpectedValueTest,
    ::testing::Values(
        // An exact value is compared byte for byte, as before ranges existed.
        MatchCase{"17", "17", true}, MatchCase{"17", "17.0", false}, MatchCase{"1.8", "1.8", true},
        MatchCase{"Eclipse Adoptium", "eclipse adoptium", false},
        // A prefix ending in "..." is compared as text, not as a version.
        MatchCase{"1.3...", "1.3", true}, MatchCase{"1.3...", "1.3.1", true}, MatchCase{"1.3...", "1.30", true},
        MatchCase{"1.3...", "1.2", false}, MatchCase{"...", "", true},
        // A range is compared as versions.
        MatchCase{"[17,)", "11", false}, MatchCase{"[17,)", "17", true}, MatchCase{"[17,)", "21", true},
        MatchCase{"[17,)", "25", true}, MatchCase{"[1.8,11)", "1.8", true}, MatchCase{"[1.8,11)", "11", false},
        // A value that only looks like a range is compared exactly.
        MatchCase{"[17,", "[17,", true}, MatchCase{"[17,", "17", false},
        // A range that ends in "..." is a prefix, like any such text.
        MatchCase{"[17,)...", "[17,) or so", true}, MatchCase{"[17,)...", "21", false}),
    // Each row by its place in the table: the table's comments say what it checks.
    [](const ::testing::TestParamInfo<MatchCase>& info) { return "Row" + std::to_string(info.index); });

} // namespace
