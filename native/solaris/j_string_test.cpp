#include "java_driver.h"

#include <gtest/gtest.h>
#include <string>

// JString is reached through the test-only probe library, which copies its
// characters into a new Java string.
class JStringTest : public ::testing::Test {
};

TEST_F(JStringTest, CharactersRoundTripAndNullStaysNull)
{
    const std::string texts[] = {
        "plain",
        "",                                 // empty, not null
        "gr\u00fc\u00dfe \u65e5\u672c",     // two- and three-byte characters
        "\U0001F600 outside the BMP",       // a surrogate pair in modified UTF-8
    };
    for (const std::string& text : texts) {
        EXPECT_EQ("copyThroughJString -> " + text + "\n",
                  JavaDriver::runClean("nativetest.SolarisDriver", {"copyThroughJString", text}));
    }
    EXPECT_EQ("copyThroughJString -> <null>\n",
              JavaDriver::runClean("nativetest.SolarisDriver", {"copyThroughJString", "<null>"}));
}
