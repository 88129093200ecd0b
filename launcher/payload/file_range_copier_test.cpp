// Copying byte ranges between real files, in the kernel and through the buffer.
#include "payload/file_range_copier.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/unique_fd.h"
#include "testing/temp_dir.h"

namespace {

class FileRangeCopierTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5000; ++i)
            content += static_cast<char>('a' + i % 26);
        source = UniqueFd(::open(dir.write("source", content).c_str(), O_RDONLY));
        ASSERT_TRUE(source);
    }
    UniqueFd createTarget() { return UniqueFd(::open(dir.file("target").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)); }

    TempDir dir;
    std::string content;
    UniqueFd source;
};

TEST_F(FileRangeCopierTest, CopiesARangeBetweenRegularFiles) {
    UniqueFd target = createTarget();
    FileRangeCopier copier(source.get(), target.get(), 100);
    FileRangeCopier::Result r = copier.copy(1000, 2500);
    EXPECT_EQ(r.copied, 2500);
    EXPECT_FALSE(r.sourceEnded);
    EXPECT_EQ(r.writeError, 0);
    // A second range follows at the target's position.
    EXPECT_EQ(copier.copy(0, 10).copied, 10);
    target.close();
    EXPECT_EQ(TempDir::read(dir.file("target")), content.substr(1000, 2500) + content.substr(0, 10));
}

TEST_F(FileRangeCopierTest, CopiesARangeFarLargerThanTheBufferFromAnUnalignedOffset) {
    // Far beyond any buffer: the kernel is asked for the whole range at once.
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 13 + i / 4093);
    UniqueFd bigSource(::open(dir.write("big", big).c_str(), O_RDONLY));
    UniqueFd target = createTarget();
    FileRangeCopier copier(bigSource.get(), target.get(), 100);
    FileRangeCopier::Result r = copier.copy(7, static_cast<long>(big.size()) - 7);
    EXPECT_EQ(r.copied, static_cast<long>(big.size()) - 7);
    EXPECT_EQ(r.writeError, 0);
    target.close();
    EXPECT_EQ(TempDir::read(dir.file("target")), big.substr(7));
}

TEST_F(FileRangeCopierTest, WhereTheRangeLiesDecidesBetweenTheMappingAndTheKernelCopy) {
    // Enough for several windows of the mapping, and a last part window.
    std::string big((5 << 20) + 4099, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 17 + i / 4091);
    UniqueFd bigSource(::open(dir.write("big", big).c_str(), O_RDONLY));
    struct Case {
        long position;
        FileRangeCopier::Method used;
    } cases[] = {
        // Another place within a page than the target's start: mapped.
        {4099, FileRangeCopier::METHOD_MAP_WRITE},
        // The same place within a page: the kernel copies.
        {8192, FileRangeCopier::METHOD_COPY_FILE_RANGE},
    };
    for (const Case& c : cases) {
        UniqueFd target = createTarget();
        FileRangeCopier copier(bigSource.get(), target.get(), 100, FileRangeCopier::METHOD_MAP_WRITE);
        // Past the end: the copy stops there.
        FileRangeCopier::Result r = copier.copy(c.position, static_cast<long>(big.size()));
        EXPECT_EQ(r.copied, static_cast<long>(big.size()) - c.position) << c.position;
        EXPECT_TRUE(r.sourceEnded) << c.position;
        EXPECT_EQ(copier.method(), c.used) << c.position;
        target.close();
        EXPECT_EQ(TempDir::read(dir.file("target")), big.substr(static_cast<std::size_t>(c.position))) << c.position;
    }
}

// What a pipe target receives from each way of copying, started at that way.
std::string copyIntoPipe(int source, FileRangeCopier::Method first, FileRangeCopier::Method* used) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
    FileRangeCopier copier(source, writeEnd.get(), 333, first);
    FileRangeCopier::Result r = copier.copy(10, 4000);
    *used = copier.method();
    if (r.copied != 4000 || r.writeError != 0 || r.readError != 0)
        return "copy failed";
    writeEnd.close();
    std::string got;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

TEST_F(FileRangeCopierTest, FallsBackAlongTheChainWhereAWayCannotServeThePair) {
    struct Case {
        FileRangeCopier::Method first;
        FileRangeCopier::Method used;
    } cases[] = {
        // A pipe has no position to map for, and copy_file_range serves
        // regular files only: it takes sendfile.
        {FileRangeCopier::METHOD_MAP_WRITE, FileRangeCopier::METHOD_SENDFILE},
        {FileRangeCopier::METHOD_COPY_FILE_RANGE, FileRangeCopier::METHOD_SENDFILE},
        {FileRangeCopier::METHOD_SENDFILE, FileRangeCopier::METHOD_SENDFILE},
        // The buffer, as a portable build copies.
        {FileRangeCopier::METHOD_READ_WRITE, FileRangeCopier::METHOD_READ_WRITE},
    };
    for (const Case& c : cases) {
        FileRangeCopier::Method used;
        EXPECT_EQ(copyIntoPipe(source.get(), c.first, &used), content.substr(10, 4000)) << c.first;
        EXPECT_EQ(used, c.used) << c.first;
    }
}

TEST_F(FileRangeCopierTest, EveryBuildStartsAtTheMapping) {
    EXPECT_EQ(FileRangeCopier::firstMethod(), FileRangeCopier::METHOD_MAP_WRITE);
}

TEST_F(FileRangeCopierTest, StopsAtTheEndOfTheSource) {
    UniqueFd target = createTarget();
    FileRangeCopier copier(source.get(), target.get(), 100);
    FileRangeCopier::Result r = copier.copy(4900, 1000);
    EXPECT_EQ(r.copied, 100);
    EXPECT_TRUE(r.sourceEnded);
    FileRangeCopier::Result past = copier.copy(6000, 10);
    EXPECT_EQ(past.copied, 0);
    EXPECT_TRUE(past.sourceEnded);
}

TEST_F(FileRangeCopierTest, TargetThatCannotBeWrittenIsAWriteError) {
    dir.write("readonly", "");
    UniqueFd target(::open(dir.file("readonly").c_str(), O_RDONLY));
    FileRangeCopier copier(source.get(), target.get(), 100);
    FileRangeCopier::Result r = copier.copy(0, 100);
    EXPECT_EQ(r.copied, 0);
    EXPECT_EQ(r.writeError, EBADF);
}

}  // namespace
