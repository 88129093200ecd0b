// Finding stubs and the verify class relative to the mklauncher program.
#include "toolkit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

class ToolkitTest : public ::testing::Test {
protected:
    // An installed tree: bin/mklauncher and the toolkit beside it.
    void SetUp() override {
        // The directories are listed parents first, because mkdir makes one level at a time and
        // fails when the parent is missing.
        for (const char* d : {"bin", "lib", "lib/launcher", "lib/launcher/stubs", "lib/launcher/verify"})
            ASSERT_EQ(::mkdir(dir.file(d).c_str(), 0755), 0) << d;
        dir.write("bin/mklauncher", "program");
    }
    void addStub(const std::string& platform) {
        // A platform counts only when its directory holds a file named launcher, so both are made
        // here.
        ASSERT_EQ(::mkdir(dir.file("lib/launcher/stubs/" + platform).c_str(), 0755), 0);
        dir.write("lib/launcher/stubs/" + platform + "/launcher", "stub");
    }

    TempDir dir;
};

TEST_F(ToolkitTest, TheToolkitLiesBesideTheProgramsDirectory) {
    // The directory is derived from the program path alone: /build/tools/mklauncher gives
    // /build/lib/launcher though /build does not exist.
    EXPECT_EQ(Toolkit(dir.file("bin/mklauncher")).directory(), dir.file("lib/launcher"));
    // A build tree: tools/mklauncher beside lib/launcher, the same shape.
    EXPECT_EQ(Toolkit("/build/tools/mklauncher").directory(), "/build/lib/launcher");
}

TEST_F(ToolkitTest, StubsArePlatformDirectoriesHoldingALauncher) {
    addStub("linux-x86_64");
    addStub("linux-aarch64");
    addStub("linux-s390x");
    // A directory without a stub, a file in the stubs directory, a hidden directory: not platforms.
    ASSERT_EQ(::mkdir(dir.file("lib/launcher/stubs/linux-empty").c_str(), 0755), 0);
    dir.write("lib/launcher/stubs/README", "x");
    ASSERT_EQ(::mkdir(dir.file("lib/launcher/stubs/.old").c_str(), 0755), 0);
    dir.write("lib/launcher/stubs/.old/launcher", "stub");

    const Toolkit toolkit(dir.file("bin/mklauncher"));
    // Created as x86_64, aarch64, s390x, but expected sorted by name.
    EXPECT_EQ(toolkit.platforms(), (std::vector<std::string>{"linux-aarch64", "linux-s390x", "linux-x86_64"}));
    EXPECT_EQ(toolkit.stub("linux-s390x"), dir.file("lib/launcher/stubs/linux-s390x/launcher"));
    // Each of these names a directory without a stub, an absent platform, nothing, a hidden
    // directory, a path climbing out of stubs, or a plain file, and each yields an empty path.
    for (const char* missing : {"linux-empty", "linux-riscv64", "", ".old", "../stubs/linux-x86_64", "README"})
        EXPECT_EQ(toolkit.stub(missing), "") << missing;
}

TEST_F(ToolkitTest, TheVerifyClassIsThereOrNot) {
    const Toolkit toolkit(dir.file("bin/mklauncher"));
    // The same toolkit answers differently once the file is written, so the check happens on each
    // call, not at construction.
    EXPECT_EQ(toolkit.verifyClass(), "");
    dir.write("lib/launcher/verify/JVMVerify.class", "class");
    EXPECT_EQ(toolkit.verifyClass(), dir.file("lib/launcher/verify/JVMVerify.class"));
}

TEST_F(ToolkitTest, AProgramWithoutAToolkitHasNoStubs) {
    // A program at the top of the temporary tree puts the toolkit directory outside it, where
    // nothing was made.
    const Toolkit toolkit(dir.file("mklauncher"));
    EXPECT_TRUE(toolkit.platforms().empty());
    EXPECT_EQ(toolkit.verifyClass(), "");
}

TEST_F(ToolkitTest, TheRunningProgramIsThisTestProgram) {
    // With no argv0, only /proc/self/exe can name the program.
    std::string program = Toolkit::runningProgram(nullptr);
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "unit_tests_mklaunchercore");
}

}  // namespace
