// The launcher actions in process, where a test must reach inside a run: the
// JVM descriptor an installed JVM leaves behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "launcher.h"
#include "launcher_exception.h"
#include "platform/platform_impl.h"
#include "testing/temp_dir.h"

namespace {

class LauncherActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Launcher::resetForTesting();
        PlatformImpl::resetForTesting();
        PlatformImpl::setSilent(true);
    }
    void TearDown() override {
        Launcher::resetForTesting();
        PlatformImpl::resetForTesting();
    }

    TempDir dir;
};

TEST_F(LauncherActionsTest, InstalledDescriptorIsRewrittenWithItsDynamicTags) {
    std::string dest = dir.file("jvm-home");
    ::mkdir(dest.c_str(), 0755);
    std::string installer = "printf 'DESC:  Bundled\\nJVM_EXE:  bin/java\\n' > jvm";
    testing::internal::CaptureStdout();
    Launcher::installJVM(false, false, SString(installer.c_str()), SString(dest.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), dest + "/jvm\n");
    EXPECT_EQ(TempDir::read(dest + "/jvm"), "DESC:  Bundled\nJVM_EXE:  bin/java\nJVM_HOME:  " + dest +
                                                "\nJVM_FILE:  " + dest + "/jvm\nJVM_TEMP:  0\n");
}

TEST_F(LauncherActionsTest, InstalledDescriptorThatCannotBeRewrittenIsNotHandedOn) {
    // The installer left its descriptor as a link to a file elsewhere: the
    // rewrite must not go through it, and no path may be printed as usable.
    std::string dest = dir.file("jvm-home");
    ::mkdir(dest.c_str(), 0755);
    std::string elsewhere = dir.write("elsewhere", "DESC:  Elsewhere\n");
    std::string installer = "ln -s '" + elsewhere + "' jvm";
    testing::internal::CaptureStdout();
    try {
        Launcher::installJVM(false, false, SString(installer.c_str()), SString(dest.c_str()));
        ADD_FAILURE() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "Unable to write the JVM file " + dest + "/jvm: " + std::strerror(ELOOP));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(TempDir::read(elsewhere), "DESC:  Elsewhere\n");
}

}  // namespace
