#include "java_driver.h"

#include <cstdlib>
#include <gtest/gtest.h>

ChildProcess::Result JavaDriver::run(const std::string& mainClass, const std::vector<std::string>& calls)
{
    return run(mainClass, calls, Options());
}

ChildProcess::Result JavaDriver::run(const std::string& mainClass, const std::vector<std::string>& calls,
                                     const Options& options)
{
    std::string classPath = NATIVE_CLASSES_DIR;
    if (options.withServiceException) {
        classPath += std::string(":") + NATIVE_SERVICE_CLASSES_DIR;
    }
    std::vector<std::string> argv = {
        NATIVE_JAVA,
        "-Xcheck:jni",
        // No hsperfdata files left in the temporary directory.
        "-XX:-UsePerfData",
        // Many JVMs may run side by side under ctest -j: keep each one small.
        "-XX:+UseSerialGC",
        "-XX:TieredStopAtLevel=1",
        "-Xmx64m",
        std::string("-Djava.library.path=") + NATIVE_LIBRARY_DIR,
        "-cp",
        classPath,
        mainClass,
    };
    argv.insert(argv.end(), calls.begin(), calls.end());

    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    if (const char* tmp = std::getenv("TMPDIR")) {
        environment.push_back(std::string("TMPDIR=") + tmp);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());

    ChildProcess child(argv, environment, options.prepare);
    return child.finish();
}

std::string JavaDriver::runClean(const std::string& mainClass, const std::vector<std::string>& calls)
{
    return runClean(mainClass, calls, Options());
}

std::string JavaDriver::runClean(const std::string& mainClass, const std::vector<std::string>& calls,
                                 const Options& options)
{
    const ChildProcess::Result result = run(mainClass, calls, options);
    EXPECT_EQ(0, result.exitCode) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("WARNING")) << result.output;
    return result.output;
}
