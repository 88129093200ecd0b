/*
 * Builds the JVM command line and environment for a test driver and runs it through ChildProcess.
 * run takes the class path, the native library directory and the default java from build-time
 * macros. It starts the JVM in a fresh scratch directory through a preparation that changes into
 * that directory before running the caller's own preparation. It then lets the caller act on the
 * running pid, collects the output and appends any crash report. runClean adds the checks on exit
 * status and warnings.
 */
#include "java_driver.h"

#include "temp_dir.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <set>
#include <stdlib.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

std::vector<std::string> JavaDriver::installedJavas()
{
    // Kept as a set, so directories that resolve through symbolic links to the same java appear
    // once, in sorted order.
    std::set<std::string> javas;
    DIR* directory = ::opendir("/usr/lib/jvm");
    if (directory == nullptr) {
        return std::vector<std::string>();
    }
    while (const struct dirent* entry = ::readdir(directory)) {
        const std::string candidate = std::string("/usr/lib/jvm/") + entry->d_name + "/bin/java";
        char real[PATH_MAX];
        // Skips ".", ".." and hidden entries. realpath fails for any entry without bin/java, which
        // drops it.
        if (entry->d_name[0] != '.' && ::realpath(candidate.c_str(), real) != nullptr &&
            ::access(real, X_OK) == 0) {
            javas.insert(real);
        }
    }
    ::closedir(directory);
    return std::vector<std::string>(javas.begin(), javas.end());
}

ChildProcess::Result JavaDriver::run(const std::string& mainClass, const std::vector<std::string>& calls)
{
    return run(mainClass, calls, Options());
}

ChildProcess::Result JavaDriver::run(const std::string& mainClass, const std::vector<std::string>& calls,
                                     const Options& options)
{
    // NATIVE_CLASSES_DIR and the other NATIVE_ names are macros supplied at build time.
    std::string classPath = NATIVE_CLASSES_DIR;
    if (options.withServiceException) {
        classPath += std::string(":") + NATIVE_SERVICE_CLASSES_DIR;
    }
    // The JVM's working directory: a crash report lands here, is shown with
    // the output and goes away with the directory.
    TempDir scratch;
    const std::string errorFile = scratch.file("hs_err.log");
    std::vector<std::string> argv = {
        options.java.empty() ? std::string(NATIVE_JAVA) : options.java,
        "-Xcheck:jni",
        // Newer JDKs warn about loading native code unless it is allowed.
        "--enable-native-access=ALL-UNNAMED",
        "-XX:ErrorFile=" + errorFile,
        "-XX:-CreateCoredumpOnCrash",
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

    // Only this fixed environment, TMPDIR and the caller's extra entries reach the JVM, so results
    // do not depend on the environment the tests run in. The caller's extra entries come last.
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    if (const char* tmp = std::getenv("TMPDIR")) {
        environment.push_back(std::string("TMPDIR=") + tmp);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());

    const std::string workingDirectory = scratch.path();
    // Copied so that the lambda owns its own preparation by value, independent of the caller's
    // options object.
    const ChildProcess::Preparation prepare = options.prepare;
    ChildProcess child(argv, environment, [workingDirectory, prepare]() -> std::string {
        if (::chdir(workingDirectory.c_str()) != 0) {
            return "chdir " + workingDirectory + ": " + std::strerror(errno);
        }
        return prepare ? prepare() : std::string();
    });
    if (options.whileRunning) {
        options.whileRunning(child.pid());
    }
    ChildProcess::Result result = child.finish();
    // The error file exists only when the JVM crashed, and it is removed with the scratch
    // directory.
    std::ifstream report(errorFile);
    if (report) {
        std::ostringstream text;
        text << report.rdbuf();
        result.output += "\n--- JVM error report ---\n" + text.str();
    }
    return result;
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
    // -Xcheck:jni prints WARNING for JNI misuse, and any WARNING in the output fails the check,
    // whatever its source.
    EXPECT_EQ(std::string::npos, result.output.find("WARNING")) << result.output;
    return result.output;
}
