// The launcher actions in process, where a test must reach inside a run: the
// JVM descriptor an installed JVM leaves behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/launcher_exception.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "payload/file_index_entry.h"
#include "payload/launcher_file_fixture.h"
#include "platform/platform_impl.h"
#include "testing/scoped_env.h"
#include "testing/stdin_feed.h"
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

    // An executable shell script `name` in the test directory running `body`.
    std::string script(const std::string& name, const std::string& body) {
        std::string path = dir.write(name, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    TempDir dir;
};

TEST_F(LauncherActionsTest, InstalledDescriptorIsRewrittenWithItsDynamicTags) {
    std::string dest = dir.file("jvm-home");
    ::mkdir(dest.c_str(), 0755);
    std::string installer = script("install.sh", "printf 'DESC:  Bundled\\nJVM_EXE:  bin/java\\n' > jvm\n");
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
    std::string installer = script("install.sh", "ln -s '" + elsewhere + "' jvm\n");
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

TEST_F(LauncherActionsTest, InstallerOfTheInputFileIsOnePathNeverShellText) {
    // Each name would split the command or run something if the path reached
    // the shell as text; as one word the script itself runs, and only it.
    const char* const names[] = {"my installer.sh", "a;touch ran;b.sh", "$(touch ran).sh", "`touch ran`.sh",
                                 "q\"uote'd*.sh"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string dest = dir.file("jvm-home");
        ::mkdir(dest.c_str(), 0755);
        std::string installer = script(name, "printf 'DESC:  Bundled\\n' > jvm\n");
        testing::internal::CaptureStdout();
        Launcher::installJVM(false, false, SString(installer.c_str()), SString(dest.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), dest + "/jvm\n");
        EXPECT_EQ(TempDir::read(dest + "/jvm").rfind("DESC:  Bundled\n", 0), 0u);
        ::unlink((dest + "/jvm").c_str());
        EXPECT_NE(::access(dir.file("ran").c_str(), F_OK), 0);
        EXPECT_NE(::access((dest + "/ran").c_str(), F_OK), 0);
    }
}

TEST_F(LauncherActionsTest, PromptedJVMDirectoryThatWouldBreakTheLaunchScriptsQuotesIsRefused) {
    // The installed JVM's home is the directory the user types; @JVM_HOME@
    // would carry it into the installer's command between double quotes.
    const std::string setup = dir.file("setup.bin");
    LauncherFileFixture::writeFile(
        setup, LauncherFileFixture::build({{FILE_TYPE_JVM_INSTALLER, 1, "install.sh", "#!/bin/sh\ntouch ran\n"}}));
    Launcher::setLauncherFileName(SString(setup.c_str()));
    Launcher::inputFiles().load(false);
    PlatformImpl::setSilent(false);
    PlatformImpl::hideUI(0);
    ScopedEnv lang("LANG", "C");
    // The prompt reads one word: no blank in it.
    const std::string typed = dir.file("jdk$(touch${IFS}ran)");
    ::mkdir(typed.c_str(), 0755);
    StdinFeed answer(typed + "\n");
    testing::internal::CaptureStdout();
    try {
        Launcher::installJVM(INSTALL_JVM_PROMPT);
        ADD_FAILURE() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "The Java home " + typed + " cannot be used: its path holds a double quote, a "
                                     "dollar sign, a backquote, a backslash or a line break.");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The Java home " + typed + " cannot be used: "), std::string::npos) << out;
    EXPECT_TRUE(Launcher::errorShown());
    // Nothing was extracted or run there.
    EXPECT_NE(::access((typed + "/install.sh").c_str(), F_OK), 0);
    EXPECT_NE(::access((typed + "/ran").c_str(), F_OK), 0);
    EXPECT_EQ(Launcher::getLongVariable(1), 0);
}

}  // namespace
