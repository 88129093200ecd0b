#include "platform/pseudo_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/unique_fd.h"
#include "testing/temp_dir.h"

namespace {
struct Row {
    const char* path;
    bool pseudo;
};

// Directories of this machine's file systems; those it lacks are passed over.
const Row kRows[] = {
    {"/proc", true},     // proc
    {"/proc/", true},    // as the walk gives a root with a separator
    {"/sys", true},      // sysfs
    {"/dev/pts", true},  // devpts
    {"/dev", false},     // devtmpfs is a tmpfs: walked
    {"/", false},        // the root file system
    {"/dev/shm", false}, // tmpfs
    {"/usr/lib", false}, // where JVMs live
};

class PseudoFileSystemTest : public ::testing::Test {
protected:
    static UniqueFd openDirectory(const std::string& path) {
        return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    TempDir m_dir;
};

TEST_F(PseudoFileSystemTest, KernelFileSystemsAreRecognisedWithAndWithoutStatfs) {
    int checked = 0;
    for (const Row& row : kRows) {
        UniqueFd fd = openDirectory(row.path);
        if (!fd)
            continue;
        ++checked;
        EXPECT_EQ(PseudoFileSystem::holds(fd.get(), row.path), row.pseudo) << row.path;
        EXPECT_EQ(PseudoFileSystem::looksPseudo(fd.get(), row.path), row.pseudo) << row.path;
    }
    EXPECT_GE(checked, 5);
    UniqueFd temp = openDirectory(m_dir.path());
    ASSERT_TRUE(temp);
    EXPECT_FALSE(PseudoFileSystem::holds(temp.get(), SString(m_dir.path())));
    EXPECT_FALSE(PseudoFileSystem::looksPseudo(temp.get(), SString(m_dir.path())));
}

TEST_F(PseudoFileSystemTest, WithoutStatfsAKernelFileSystemIsKnownAwayFromItsMountPoint) {
    // A proc directory under a name no mount point has: only the device and
    // the empty statvfs counts tell.
    UniqueFd fd = openDirectory("/proc/self");
    ASSERT_TRUE(fd);
    EXPECT_TRUE(PseudoFileSystem::looksPseudo(fd.get(), SString(m_dir.path())));
}

TEST_F(PseudoFileSystemTest, AMountPointNameAloneIsEnoughWithoutStatfs) {
    UniqueFd temp = openDirectory(m_dir.path());
    ASSERT_TRUE(temp);
    EXPECT_TRUE(PseudoFileSystem::looksPseudo(temp.get(), "/sys//"));
    EXPECT_FALSE(PseudoFileSystem::looksPseudo(temp.get(), "/system"));
    EXPECT_FALSE(PseudoFileSystem::looksPseudo(temp.get(), "/proc/self/cwd"));
}

TEST_F(PseudoFileSystemTest, StatfsTypesOfKernelFileSystemsOnly) {
    EXPECT_TRUE(PseudoFileSystem::isPseudoType(0x9fa0L));     // proc
    EXPECT_TRUE(PseudoFileSystem::isPseudoType(0x63677270L)); // cgroup2
    EXPECT_TRUE(PseudoFileSystem::isPseudoType(0x0187L));     // autofs
    EXPECT_FALSE(PseudoFileSystem::isPseudoType(0xef53L));    // ext2/3/4
    EXPECT_FALSE(PseudoFileSystem::isPseudoType(0x01021994L)); // tmpfs
    EXPECT_FALSE(PseudoFileSystem::isPseudoType(0x794c7630L)); // overlayfs
}
} // namespace
