#include "java_driver.h"

#include <gtest/gtest.h>

class JVMSpecificationTest : public ::testing::Test {
};

TEST_F(JVMSpecificationTest, LoadFromJvmBindsAndReturnsAtOnce)
{
    // Binding fails with UnsatisfiedLinkError unless the export's name is exact.
    EXPECT_EQ("loadFromJVM -> ok\nloadFromJVM -> ok\n",
              JavaDriver::runClean("nativetest.SolarisDriver", {"loadFromJVM", "loadFromJVM"}));
}
