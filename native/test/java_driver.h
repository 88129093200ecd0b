#ifndef NATIVE_TEST_JAVA_DRIVER_H
#define NATIVE_TEST_JAVA_DRIVER_H

#include "child_process.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs one of the Java test drivers (nativetest.SolarisDriver,
// nativetest.LinuxDriver) in a real JVM with -Xcheck:jni, the native
// libraries on java.library.path and a small fixed environment.
class JavaDriver {
public:
    struct Options {
        // Extra NAME=value texts for the JVM's environment.
        std::vector<std::string> environment;
        // False leaves ServiceException off the class path.
        bool withServiceException = true;
        // Run in the child before the JVM starts (see ChildProcess).
        ChildProcess::Preparation prepare;
        // The java program; empty for the JDK the libraries were built against.
        std::string java;
        // Runs in the test once the JVM has started, given its process id;
        // the JVM's output is collected after it returns.
        std::function<void(pid_t)> whileRunning;
    };

    // The java programs of every JDK installed below /usr/lib/jvm, each once.
    static std::vector<std::string> installedJavas();

    // Runs mainClass with calls as its arguments and returns how it ended.
    static ChildProcess::Result run(const std::string& mainClass, const std::vector<std::string>& calls,
                                    const Options& options);
    static ChildProcess::Result run(const std::string& mainClass, const std::vector<std::string>& calls);

    // As run, and records a test failure unless the JVM exited with 0 and
    // printed no WARNING (which -Xcheck:jni uses for every JNI misuse).
    // Returns the JVM's output.
    static std::string runClean(const std::string& mainClass, const std::vector<std::string>& calls,
                                const Options& options);
    static std::string runClean(const std::string& mainClass, const std::vector<std::string>& calls);
};

#endif
