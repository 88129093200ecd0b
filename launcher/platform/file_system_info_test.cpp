// What FileSystemInfo reads of a directory's file system, on tmpfs mounts of
// known size made for the test.

#include "platform/file_system_info.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/launcher_exception.h"
#include "testing/private_mount.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

class FileSystemInfoTest : public ::testing::Test {
protected:
    // A tmpfs of 1 MiB on a directory of the test; flags as mount(2) takes them.
    std::string mountSmall(unsigned long flags = 0) {
        // The name carries the number of mounts made so far, so one test can mount several times
        // without a clash.
        std::string path = m_dir.file("small" + std::to_string(m_mounts.size()));
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        std::string error;
        std::unique_ptr<PrivateMount> mount = PrivateMount::tmpfs(path, "size=1m", flags, error);
        // A failed mount only records why; each test checks m_skip after mounting and skips rather
        // than fails.
        if (!mount)
            m_skip = error;
        // The null pointer of a failed mount is kept as well, so the next name's number still
        // counts every attempt.
        m_mounts.push_back(std::move(mount));
        return path;
    }

    // Declared before m_mounts, so it is destroyed after them: the mounts go away before their
    // directories are removed.
    TempDir m_dir;
    std::vector<std::unique_ptr<PrivateMount>> m_mounts;
    std::string m_skip;
};

TEST_F(FileSystemInfoTest, ATmpfsOfOneMebibyteHasThatMuchFreeInWholePages) {
    std::string small = mountSmall();
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    FileSystemInfo fs{SString(small)};
    ASSERT_TRUE(fs.known());
    // A fresh tmpfs of size=1m reports all of its 1048576 bytes as available.
    EXPECT_EQ(fs.freeBytes(), 1048576u);
    // tmpfs counts in pages, so the block size is the system page size.
    EXPECT_EQ(fs.blockSize(), static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)));
    const unsigned long long block = fs.blockSize();
    struct Row {
        unsigned long long size;
        unsigned long long room;
    };
    const Row rows[] = {
        {0, 0},                     // an empty file takes no block
        {1, block},                 // one byte takes a whole one
        {block, block},             // exactly one block
        {block + 1, 2 * block},     // a byte more starts the next
        {2097152, 2097152},         // 2 MiB, a multiple of the block
    };
    for (const Row& row : rows)
        EXPECT_EQ(fs.roomFor(row.size), row.room) << row.size;
    // Mounted without flags, so exec is not forbidden.
    EXPECT_TRUE(fs.allowsPrograms());
}

TEST_F(FileSystemInfoTest, ANoexecMountLetsNoProgramsRun) {
    std::string noexec = mountSmall(MS_NOEXEC);
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    EXPECT_FALSE(FileSystemInfo(SString(noexec)).allowsPrograms());
}

TEST_F(FileSystemInfoTest, WhatDoesNotFitIsRefusedWithWhereHowMuchAndTheRemedy) {
    // The C locale selects the English catalog texts the expected strings are written in.
    ScopedEnv lang("LANG", "C");
    std::string small = mountSmall();
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    FileSystemInfo fs{SString(small)};
    // Exactly the free space fits.
    EXPECT_NO_THROW(fs.requireRoom(1048576, SString(small), FileSystemInfo::REMEDY_TEMP_DIRECTORY));

    struct Row {
        FileSystemInfo::Remedy remedy;
        const char* advice;
    };
    const Row rows[] = {
        {FileSystemInfo::REMEDY_TEMP_DIRECTORY,
         "Use -qf:tempdir to choose a temporary directory on a file system with more free space."},
        {FileSystemInfo::REMEDY_CURRENT_DIRECTORY,
         "Run -qf:extract again from a directory on a file system with more free space."},
    };
    for (const Row& row : rows) {
        try {
            // One byte more than the free space, shown under a directory name other than the
            // mount's: the message names what the caller passes.
            fs.requireRoom(1048577, SString("/shown/here"), row.remedy);
            ADD_FAILURE() << "no error";
        } catch (const LauncherException& e) {
            // The four texts are joined by single spaces; only the last one changes with the
            // remedy.
            EXPECT_EQ(e.message().str(), std::string("There is not enough free space in /shown/here for the files to "
                                                     "unpack. Needed: 1048577 bytes. Free: 1048576 bytes. ") +
                                             row.advice);
        }
    }
}

TEST_F(FileSystemInfoTest, TheMessageIsInTheUsersLanguage) {
    // A German locale, so the same four catalog texts come in German.
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    std::string small = mountSmall();
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    try {
        FileSystemInfo(SString(small)).requireRoom(2097152, SString("/d"), FileSystemInfo::REMEDY_TEMP_DIRECTORY);
        ADD_FAILURE() << "no error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(),
                  "In /d ist nicht genug freier Speicherplatz f\xc3\xbcr die zu entpackenden Dateien. Ben\xc3\xb6tigt: "
                  "2097152 Byte. Frei: 1048576 Byte. W\xc3\xa4hlen Sie mit -qf:tempdir ein tempor\xc3\xa4res "
                  "Verzeichnis auf einem Dateisystem mit mehr freiem Speicherplatz.");
    }
}

TEST_F(FileSystemInfoTest, AnUnknownFileSystemLetsTheWriteGoAhead) {
    // The path does not exist, so statvfs fails and no mount is needed.
    FileSystemInfo fs{SString(m_dir.file("missing"))};
    EXPECT_FALSE(fs.known());
    EXPECT_TRUE(fs.allowsPrograms());
    // With block size 1, roomFor(100) = (100 + 0) / 1 * 1 = 100.
    EXPECT_EQ(fs.roomFor(100), 100u);
    // Even the largest amount fits, since freeBytes is then the largest value too.
    EXPECT_NO_THROW(fs.requireRoom(~0ULL, SString("/missing"), FileSystemInfo::REMEDY_TEMP_DIRECTORY));
}

TEST_F(FileSystemInfoTest, TheCurrentDirectoryIsTheEmptyPath) {
    std::string small = mountSmall();
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(small.c_str()), 0);
    // The snapshot is taken in the constructor, so going back to the old directory right after
    // does not change what it reports.
    FileSystemInfo fs{SString()};
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(fs.freeBytes(), 1048576u);
}
