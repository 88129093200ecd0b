// Writing a starter project into a new directory.
#include "starter_project.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "simple_installer.h"
#include "testing/temp_dir.h"

namespace {

// failure turns a write into one string, the exception's message or "no exception", so each table
// row is checked with one comparison.
class StarterProjectTest : public ::testing::Test {
protected:
    // The message of the exception writing into `directory` throws.
    std::string failure(const std::string& directory) {
        try {
            StarterProject::write(directory, "/opt/kit/bin/mklauncher");
        } catch (const LauncherException& e) {
            return e.message().str();
        }
        return "no exception";
    }

    // gtest builds a new fixture for each test, so each test writes into a directory of its own.
    TempDir dir;
};

TEST_F(StarterProjectTest, WritesTheTagFilesTheInstallerAndBuildSh) {
    const std::string project = dir.file("hello");
    // The path holds a single quote to show that build.sh gets it quoted for /bin/sh.
    StarterProject::write(project, "/opt/it's kit/bin/mklauncher");
    const SimpleInstaller installer("hello", "Installer", "[17,)", {});
    EXPECT_EQ(TempDir::read(project + "/instructions.tag"), installer.instructions());
    EXPECT_EQ(TempDir::read(project + "/launch.tag"), installer.launchScript());
    EXPECT_EQ(TempDir::read(project + "/jvm.tag"), installer.descriptor());
    EXPECT_NE(TempDir::read(project + "/Installer.java").find("public class Installer {"), std::string::npos);

    // build.sh runs, and calls the mklauncher that wrote it unless told otherwise.
    const std::string script = TempDir::read(project + "/build.sh");
    // MKLAUNCHER, when set and not empty, takes the place of the path that wrote the script.
    EXPECT_NE(script.find("mklauncher=${MKLAUNCHER:-'/opt/it'\\''s kit/bin/mklauncher'}\n"), std::string::npos)
        << script;
    EXPECT_EQ(script.find("@MKLAUNCHER@"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((project + "/build.sh").c_str(), &st), 0);
    // Checks the owner's execute bit on build.sh and that jvm.tag has no execute bit at all.
    EXPECT_EQ(st.st_mode & 0100, 0100u);
    ASSERT_EQ(::stat((project + "/jvm.tag").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
}

TEST_F(StarterProjectTest, AnEmptyDirectoryThatExistsIsUsed) {
    ASSERT_EQ(::mkdir(dir.file("empty").c_str(), 0755), 0);
    StarterProject::write(dir.file("empty"), "/usr/bin/mklauncher");
    EXPECT_NE(TempDir::read(dir.file("empty/build.sh")), "");
}

TEST_F(StarterProjectTest, NothingIsWrittenOverWhatIsThere) {
    ASSERT_EQ(::mkdir(dir.file("full").c_str(), 0755), 0);
    dir.write("full/notes.txt", "mine");
    dir.write("file", "mine");
    ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    // A link whose target is an empty directory must still be refused.
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("link").c_str()), 0);
    struct Row {
        std::string directory;
        std::string message;
    } rows[] = {
        // a directory with files in it, a file, a link to an empty directory
        {dir.file("full"), dir.file("full") + " already exists and is not an empty directory; give a new one"},
        {dir.file("file"), dir.file("file") + " already exists and is not an empty directory; give a new one"},
        {dir.file("link"), dir.file("link") + " already exists and is not an empty directory; give a new one"},
        // a parent that is not there
        {dir.file("none/hello"), "cannot create " + dir.file("none/hello") + ": No such file or directory"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(failure(row.directory), row.message);
    EXPECT_EQ(TempDir::read(dir.file("full/notes.txt")), "mine");
    EXPECT_EQ(TempDir::read(dir.file("file")), "mine");
    // Nothing was written through the link into its empty target.
    EXPECT_EQ(TempDir::read(dir.file("elsewhere/build.sh")), "");
}

}  // namespace
