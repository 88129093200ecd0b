// What needs the launcher's version ranges ("[17,)" is Java 17 or later):
// the installer mklauncher writes from a jar for the example of its --help,
// and the starter project, built and run on the machine's real JVM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/run_process.h"
#include "testing/temp_dir.h"
#include "toolkit_mklauncher_fixture.h"

namespace {

TEST_F(ToolkitMklauncherTest, OneCommandForJava17OrLaterRunsOnThisMachinesJvm) {
    if (std::string(HELLO_JAR).empty() || !haveJava17())
        GTEST_SKIP() << "needs the example's jar and a JVM of Java 17 or later";
    ProcessResult packed =
        mklauncher({"-o", "setup.bin", "--jar", HELLO_JAR, "--main", "HelloInstaller", "--java", "[17,)"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    ProcessResult ran = run(dir.file("setup.bin"), {"-qf:silent", "one"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("Hello from the example installer.\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Arguments: 1\n  [0] one\n"), std::string::npos) << ran.out;
}

TEST_F(ToolkitMklauncherTest, NewProjectBuildsIntoASetupThatRunsOnThisMachinesJvm) {
    ProcessResult javac = runProcess({"/bin/sh", "-c", "command -v javac && command -v jar"});
    if (javac.status != 0 || !haveJava17())
        GTEST_SKIP() << "needs javac, jar and a JVM of Java 17 or later";
    ProcessResult created = mklauncher({"--new", "hello"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "mklauncher: wrote a starter project into hello; build it with hello/build.sh\n");
    ProcessResult built = run("/bin/sh", {"-c", "cd hello && ./build.sh"});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    EXPECT_EQ(built.out, "build.sh: wrote setup.bin; run it with ./setup.bin\n");
    EXPECT_EQ(built.err, "");
    ProcessResult ran = run(dir.file("hello/setup.bin"), {"-qf:silent", "one"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("Hello from the installer.\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("argument: one\n"), std::string::npos) << ran.out;
    // A second project cannot be written over the first.
    ProcessResult again = mklauncher({"--new", "hello"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "mklauncher: hello already exists and is not an empty directory; give a new one\n");
}

}  // namespace
