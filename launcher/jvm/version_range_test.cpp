#include "jvm/version_range.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ContainsCase {
    const char* range;
    const char* version;
    bool inside;
};

class VersionRangeTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(VersionRangeTest, ContainsComparesVersionsAsNumbers) {
    const ContainsCase& c = GetParam();
    VersionRange range;
    ASSERT_TRUE(VersionRange::parse(c.range, range)) << c.range;
    EXPECT_EQ(range.contains(c.version), c.inside) << c.version << " in " << c.range;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionRangeTest,
    ::testing::Values(
        // Numbers, not text: "9" sorts after "17" as text but is older.
        ContainsCase{"[17,)", "9", false}, ContainsCase{"[17,)", "1.8", false},
        // A half-open range: 9 lies between its ends, 1.7 below them.
        ContainsCase{"[1.8,11)", "9", true}, ContainsCase{"[1.8,11)", "1.7", false},
        // Both ends included.
        ContainsCase{"[1.8,11]", "1.8", true}, ContainsCase{"[1.8,11]", "11", true},
        ContainsCase{"[1.8,11]", "11.0.2", false},
        // Both ends excluded.
        ContainsCase{"(11,17)", "11", false}, ContainsCase{"(11,17)", "11.0.2", true},
        ContainsCase{"(11,17)", "17", false},
        // An open lower end, written either way.
        ContainsCase{"(,11]", "1.8", true}, ContainsCase{"[,11)", "11", false},
        // One exact version; missing components count as 0.
        ContainsCase{"[17]", "17", true}, ContainsCase{"[17]", "17.0.0", true}, ContainsCase{"[17]", "17.0.1", false},
        // Qualifiers after a component's digits do not count.
        ContainsCase{"[17,)", "17.0.2+8", true}, ContainsCase{"[25,)", "25-ea", true},
        ContainsCase{"[1.8,9)", "1.8.0_392", true},
        // A set of ranges accepts what any of them accepts.
        ContainsCase{"(,1.8],[17,)", "1.8", true}, ContainsCase{"(,1.8],[17,)", "11", false},
        ContainsCase{"(,1.8],[17,)", "21", true},
        // Blanks around the ranges and the bounds are allowed.
        ContainsCase{" [ 17 , ) ", "17", true},
        // Numbers longer than any machine word still compare.
        ContainsCase{"[99999999999999999999999,)", "99999999999999999999998", false},
        ContainsCase{"[99999999999999999999999,)", "100000000000000000000000", true},
        // Leading zeros do not change a number.
        ContainsCase{"[17,)", "017", true},
        // A value that is no version is inside no range.
        ContainsCase{"[1,)", "", false}, ContainsCase{"(,99]", "unknown", false},
        ContainsCase{"(,99]", "v17", false}),
    // Each row by its place in the table: the table's comments say what it checks.
    [](const ::testing::TestParamInfo<ContainsCase>& info) { return "Row" + std::to_string(info.index); });

TEST(VersionRangeParseTest, TextsThatAreNoRangeLeaveTheRangeUnchanged) {
    const char* const notRanges[] = {
        "17",           // a plain value
        "[17,",         // no closing bracket
        "17,)",         // no opening bracket
        "[,]",          // no bound at all
        "(17)",         // one version needs square brackets
        "[abc,)",       // a bound that is no version
        "[17,21,25]",   // three bounds
        "[17,) x",      // text after the range
        "[17,),",       // a comma leading nowhere
        "[17,)[21,)",   // two ranges without a comma
        "",             // nothing
    };
    for (const char* text : notRanges) {
        VersionRange range;
        ASSERT_TRUE(VersionRange::parse("[5]", range));
        EXPECT_FALSE(VersionRange::parse(text, range)) << text;
        EXPECT_TRUE(range.contains("5")) << text;
    }
}

TEST(VersionRangeCompareTest, OrderOfJavaVersions) {
    const char* const ascending[] = {"1.1", "1.8", "1.8.1", "9", "11", "11.0.2", "17", "21", "25"};
    for (std::size_t i = 0; i + 1 < sizeof ascending / sizeof ascending[0]; ++i) {
        bool valid = false;
        EXPECT_LT(VersionRange::compareVersions(ascending[i], ascending[i + 1], valid), 0)
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_TRUE(valid);
        EXPECT_GT(VersionRange::compareVersions(ascending[i + 1], ascending[i], valid), 0);
    }
    bool valid = true;
    EXPECT_EQ(VersionRange::compareVersions("17", "17.0.0", valid), 0);
    EXPECT_TRUE(valid);
    EXPECT_EQ(VersionRange::compareVersions("17", "", valid), 0);
    EXPECT_FALSE(valid);
}

} // namespace
