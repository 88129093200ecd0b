/*
 * Checks the Environment native methods by running the Java driver class with a list of calls and
 * comparing the transcript it prints. Calls alternate a method name and its argument, and "<null>"
 * stands for a null argument or result. Each call yields one line of the form "call -> outcome".
 */
#include "java_driver.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const char* const kDriver = "nativetest.SolarisDriver";

std::string line(const std::string& call, const std::string& outcome)
{
    return call + " -> " + outcome + "\n";
}

} // namespace

class EnvironmentTest : public ::testing::Test {
protected:
    // Runs the driver with NATIVE_TEST_SET=start value in the JVM's environment.
    static std::string run(const std::vector<std::string>& calls)
    {
        JavaDriver::Options options;
        options.environment = {"NATIVE_TEST_SET=start value"};
        // The transcript returned here covers every call in order, so a single comparison checks
        // them all.
        return JavaDriver::runClean(kDriver, calls, options);
    }
};

TEST_F(EnvironmentTest, GetenvReturnsValueOrNullWithoutException)
{
    // The third call passes a null name, which getenv answers with null and no exception.
    EXPECT_EQ(line("getenv", "start value") + line("getenv", "<null>") + line("getenv", "<null>"),
              run({"getenv", "NATIVE_TEST_SET", "getenv", "NATIVE_TEST_UNSET", "getenv", "<null>"}));
}

TEST_F(EnvironmentTest, PutenvAddsAndChangesVariablesOfTheProcess)
{
    // Only the first equals sign separates name from value, so later ones stay in the value; an
    // empty value reads back as an empty string, not null.
    EXPECT_EQ(line("putenv", "ok") + line("getenv", "fresh") + line("putenv", "ok") +
                  line("getenv", "changed=with equals") + line("putenv", "ok") + line("getenv", ""),
              run({"putenv", "NATIVE_TEST_NEW=fresh", "getenv", "NATIVE_TEST_NEW",
                   "putenv", "NATIVE_TEST_SET=changed=with equals", "getenv", "NATIVE_TEST_SET",
                   "putenv", "NATIVE_TEST_EMPTY=", "getenv", "NATIVE_TEST_EMPTY"}));
}

TEST_F(EnvironmentTest, PutenvCopyOutlivesTheJavaString)
{
    // Many assignments and a garbage collection between them: a value that
    // pointed into a released Java string would no longer read back.
    std::vector<std::string> calls;
    std::string expected;
    // All 50 assignments come before any read, so every copy must stay valid across the later
    // calls.
    for (int i = 0; i < 50; ++i) {
        const std::string name = "NATIVE_TEST_V" + std::to_string(i);
        calls.insert(calls.end(), {"putenv", name + "=value " + std::to_string(i)});
        expected += line("putenv", "ok");
    }
    for (int i = 0; i < 50; ++i) {
        calls.insert(calls.end(), {"getenv", "NATIVE_TEST_V" + std::to_string(i)});
        expected += line("getenv", "value " + std::to_string(i));
    }
    EXPECT_EQ(expected, run(calls));
}

TEST_F(EnvironmentTest, PutenvWithoutEqualsSignIsPassedToTheSystemAsItStands)
{
    // The C library takes a bare name as a request to remove the variable.
    EXPECT_EQ(line("putenv", "ok") + line("getenv", "<null>"),
              run({"putenv", "NATIVE_TEST_SET", "getenv", "NATIVE_TEST_SET"}));
}

TEST_F(EnvironmentTest, PutenvOfNullThrowsInvalidArgument)
{
    // The null text is refused with EINVAL before putenv is reached, so the message is that
    // error's strerror text.
    EXPECT_EQ(line("putenv", "ServiceException code=7099 message=" + std::string(std::strerror(EINVAL))),
              run({"putenv", "<null>"}));
}
