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

TEST_F(FileRangeCopierTest, FallsBackToTheBufferWhereTheKernelCannotCopy) {
    // copy_file_range serves regular files only: a pipe target needs the buffer.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
    FileRangeCopier copier(source.get(), writeEnd.get(), 333);
    FileRangeCopier::Result r = copier.copy(10, 4000);
    EXPECT_EQ(r.copied, 4000);
    EXPECT_EQ(r.writeError, 0);
    writeEnd.close();
    std::string got;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(got, content.substr(10, 4000));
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
