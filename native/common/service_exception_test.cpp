#include "java_driver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const char* const kDriver = "nativetest.SolarisDriver";

struct ThrowCase {
    std::vector<std::string> call;
    std::string outcome;
};

} // namespace

// throwServiceException is reached through the test-only probe library.
class ThrowServiceExceptionTest : public ::testing::Test {
};

TEST_F(ThrowServiceExceptionTest, BuildsExceptionWithCodeFromNamedField)
{
    const ThrowCase cases[] = {
        // code only: the (int) constructor, no message
        {{"throwCodeOnly", "ERROR"}, "ServiceException code=7099 message=<null>"},
        {{"throwCodeOnly", "INVALID_PARAMETER_LIST"}, "ServiceException code=7041 message=<null>"},
        // with a message: the (int, String) constructor
        {{"throwWithMessage", "ERROR", "disk on fire"}, "ServiceException code=7099 message=disk on fire"},
        {{"throwWithMessage", "INVALID_PARAMETER_LIST", "caf\u00e9"},
         "ServiceException code=7041 message=caf\u00e9"},
        // a null message falls back to the code-only form
        {{"throwWithMessage", "ERROR", "<null>"}, "ServiceException code=7099 message=<null>"},
        // an unknown code field: the lookup's own error is what Java sees
        {{"throwCodeOnly", "NO_SUCH_CODE"}, "java.lang.NoSuchFieldError message=NO_SUCH_CODE"},
        {{"throwWithMessage", "NO_SUCH_CODE", "text"}, "java.lang.NoSuchFieldError message=NO_SUCH_CODE"},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.call[1]);
        EXPECT_EQ(c.call[0] + " -> " + c.outcome + "\n", JavaDriver::runClean(kDriver, c.call));
    }
}

TEST_F(ThrowServiceExceptionTest, MissingClassLeavesNoClassDefFoundErrorPending)
{
    JavaDriver::Options options;
    options.withServiceException = false;
    const std::string missing = "java.lang.NoClassDefFoundError message=com/quillfen/wizard/service/ServiceException";
    EXPECT_EQ("throwCodeOnly -> " + missing + "\nthrowWithMessage -> " + missing + "\n",
              JavaDriver::runClean(kDriver, {"throwCodeOnly", "ERROR", "throwWithMessage", "ERROR", "text"},
                                   options));
}
