#include "platform/program_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/temp_dir.h"

namespace {
class ProgramLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* directory : {"bin", "other", "plain", "cwd", "cwd/rel"})
            ASSERT_EQ(::mkdir(m_dir.file(directory).c_str(), 0755), 0) << directory;
        executable("bin/setup.bin");
        executable("other/setup.bin");
        m_dir.write("plain/setup.bin", "not executable");
        ASSERT_EQ(::mkdir(m_dir.file("plain/tool").c_str(), 0755), 0);
        executable("cwd/rel/tool");
        executable("cwd/setup.bin");
    }

    void executable(const std::string& name) {
        ASSERT_EQ(::chmod(m_dir.write(name, "#!/bin/sh\n").c_str(), 0755), 0) << name;
    }

    std::string locate(const char* argv0, const std::string& path) const {
        return ProgramLocation::fromArgv0(argv0, path.c_str(), SString(m_dir.file("cwd"))).str();
    }

    TempDir m_dir;
};

TEST_F(ProgramLocationTest, ArgumentZeroAndPathLeadToTheFileAShellStarted) {
    const std::string d = m_dir.path();
    struct Row {
        const char* argv0;
        std::string path;
        std::string expected;
    };
    const Row rows[] = {
        // Absolute: taken as it is, PATH unread.
        {"/opt/x/setup.bin", d + "/bin", "/opt/x/setup.bin"},
        // A slash: relative to the current directory, PATH unread.
        {"./setup.bin", d + "/bin", d + "/cwd/./setup.bin"},
        {"rel/tool", d + "/bin", d + "/cwd/rel/tool"},
        // The first PATH directory that has it wins.
        {"setup.bin", d + "/bin:" + d + "/other", d + "/bin/setup.bin"},
        {"setup.bin", d + "/other:" + d + "/bin", d + "/other/setup.bin"},
        // A file that cannot run, or a directory, is passed over as a shell does.
        {"setup.bin", d + "/plain:" + d + "/other", d + "/other/setup.bin"},
        {"tool", d + "/plain:" + d + "/cwd/rel", d + "/cwd/rel/tool"},
        // An empty entry (leading, trailing or doubled colon) is the current directory.
        {"setup.bin", ":" + d + "/bin", d + "/cwd/setup.bin"},
        {"setup.bin", d + "/plain::" + d + "/bin", d + "/cwd/setup.bin"},
        {"setup.bin", d + "/plain:", d + "/cwd/setup.bin"},
        // A relative entry is below the current directory.
        {"tool", "rel", d + "/cwd/rel/tool"},
        // Found nowhere: the name below the current directory, as before PATH.
        {"missing", d + "/bin", d + "/cwd/missing"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(locate(row.argv0, row.path), row.expected) << row.argv0 << " with PATH=" << row.path;
}

TEST_F(ProgramLocationTest, WithoutPathOrNameTheCurrentDirectoryIsTheAnswer) {
    EXPECT_EQ(ProgramLocation::fromArgv0("setup.bin", nullptr, SString(m_dir.file("cwd"))).str(),
              m_dir.file("cwd/setup.bin"));
    EXPECT_EQ(ProgramLocation::fromArgv0(nullptr, "/bin", SString(m_dir.file("cwd"))).str(), m_dir.file("cwd/"));
}

} // namespace
