/*
 * Runs the listing tests against both sources through a parameterized fixture, plus one test of
 * the kernel source's fallback. The list helper opens a directory, drains a reader and sorts the
 * names into files and directories. Because they are stored as sets, the order in which entries
 * arrive does not matter.
 */
#include "platform/directory_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "base/unique_fd.h"
#include "testing/temp_dir.h"

namespace {
struct Listing {
    std::set<std::string> files;
    std::set<std::string> directories;
};

class DirectoryReaderTest : public ::testing::TestWithParam<DirectoryReader::Source> {
protected:
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value. On
    // failure the reader gets an invalid descriptor, and both sources then yield nothing.
    Listing list(const std::string& path) const {
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        EXPECT_TRUE(fd) << path;
        Listing listing;
        DirectoryReader reader(fd.get(), GetParam());
        while (const char* name = reader.next())
            (reader.isDirectory() ? listing.directories : listing.files).insert(name);
        return listing;
    }
    TempDir m_dir;
};

// ".hidden" and "..dots" check that only the exact "." and ".." are dropped. Both links, including
// the one to a real directory, must count as files.
TEST_P(DirectoryReaderTest, EveryEntryOnceWithoutDotsAndLinksAreNoDirectories) {
    ASSERT_EQ(::mkdir(m_dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(m_dir.file(".hidden").c_str(), 0755), 0);
    m_dir.write("file", "x");
    m_dir.write("..dots", "x");
    ASSERT_EQ(::symlink("sub", m_dir.file("link to sub").c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere", m_dir.file("dangling").c_str()), 0);
    Listing listing = list(m_dir.path());
    EXPECT_EQ(listing.directories, (std::set<std::string>{"sub", ".hidden"}));
    EXPECT_EQ(listing.files, (std::set<std::string>{"file", "..dots", "link to sub", "dangling"}));
}

// The second call must still return nullptr. Neither source may restart or fail differently after
// reaching the end.
TEST_P(DirectoryReaderTest, AnEmptyDirectoryEndsAtOnceAndStaysEnded) {
    UniqueFd fd(::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    DirectoryReader reader(fd.get(), GetParam());
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_EQ(reader.next(), nullptr);
}

// Each record holds about 31 name bytes plus a 19-byte header, padded to 56 bytes. For 3000 of
// them that comes to about 168,000 bytes, more than one 64 KiB block, so the refill path runs.
TEST_P(DirectoryReaderTest, ADirectoryLargerThanOneBlockIsReadWhole) {
    std::set<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "entry-with-a-longish-name-" + std::to_string(i);
        m_dir.write(name, "");
        names.insert(name);
    }
    Listing listing = list(m_dir.path());
    EXPECT_TRUE(listing.directories.empty());
    EXPECT_EQ(listing.files, names);
}

// The reader must close only what it opened, so fstat on the caller's descriptor has to succeed
// after the reader is gone.
TEST_P(DirectoryReaderTest, TheCallersDescriptorStaysOpen) {
    m_dir.write("file", "x");
    UniqueFd fd(::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    {
        DirectoryReader reader(fd.get(), GetParam());
        ASSERT_NE(reader.next(), nullptr);
    }
    struct stat st;
    EXPECT_EQ(::fstat(fd.get(), &st), 0);
}

TEST(DirectoryReaderFallbackTest, NoDirectoryBehindTheDescriptorReadsNothing) {
    // getdents64 fails on a file: the kernel source turns to readdir, which
    // refuses it too.
    TempDir dir;
    UniqueFd fd(::open(dir.write("file", "x").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    DirectoryReader reader(fd.get());
    EXPECT_EQ(reader.next(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, DirectoryReaderTest,
                         ::testing::Values(DirectoryReader::SOURCE_KERNEL_BLOCKS, DirectoryReader::SOURCE_READDIR),
                         [](const ::testing::TestParamInfo<DirectoryReader::Source>& info) {
                             // Gives the two instantiations readable names in test output.
                             return info.param == DirectoryReader::SOURCE_READDIR ? "Readdir" : "KernelBlocks";
                         });
} // namespace
