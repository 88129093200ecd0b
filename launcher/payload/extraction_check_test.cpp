// The checks before embedded files are written, on tmpfs mounts of known size
// and kind made for the test.

#include "payload/extraction_check.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "payload/embedded_files.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"
#include "testing/private_mount.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {
// Equal to the 1m tmpfs size used below, so it appears as the "Free" figure in the expected
// messages.
const unsigned long long kMiB = 1048576;

// ASSERT_NE in a void helper returns only from the helper, not from the calling test.
void writeFile(const std::string& path, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::string bytes(size, 'x');
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// Lists the names in a directory other than "." and "..", in readdir order; it gives an empty list
// when the directory cannot be opened. The tests use it to show that a refused check created
// nothing.
std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}
} // namespace

class ExtractionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets platform state so that a temporary directory set by one test does not carry over
        // into the next.
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    // An entry of `length` bytes named `name`, as the file index would hold it.
    const FileIndexEntry* entry(const std::string& name, long length) {
        // The fixture owns each entry in m_entries, so the raw pointers handed to the checks stay
        // valid for the whole test. Only the name and length are set; the file type is set later
        // where a test needs it.
        auto e = std::make_unique<FileIndexEntry>();
        e->m_fileName = SString(name.c_str());
        e->m_length = length;
        m_entries.push_back(std::move(e));
        return m_entries.back().get();
    }

    // A tmpfs of `size` on a new directory of the test; empty when mounting
    // is not possible here (the test is then skipped).
    std::string mount(const std::string& name, const std::string& size, unsigned long flags = 0) {
        std::string path = m_dir.file(name);
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
        std::string error;
        // When mounting fails, the reason is kept in m_skip and the empty path tells the caller to
        // skip the test.
        std::unique_ptr<PrivateMount> mounted = PrivateMount::tmpfs(path, "size=" + size, flags, error);
        if (!mounted) {
            m_skip = error;
            return "";
        }
        m_mounts.push_back(std::move(mounted));
        return path;
    }

    TempDir m_dir;
    std::vector<std::unique_ptr<FileIndexEntry>> m_entries;
    std::vector<std::unique_ptr<PrivateMount>> m_mounts;
    std::string m_skip;
};

TEST_F(ExtractionCheckTest, EachFileTakesWholeBlocks) {
    std::string small = mount("small", "1m");
    if (small.empty())
        GTEST_SKIP() << m_skip;
    FileSystemInfo fs{SString(small)};
    // The block size is read from the mount itself, so the expected sums follow whatever block
    // size the kernel chose there rather than a fixed number.
    const unsigned long long block = fs.blockSize();
    ExtractionCheck::Entries entries{
        entry("empty", 0),                          // no block
        entry("one", 1),                            // one block
        entry("exact", static_cast<long>(block)),   // one block
        entry("more", static_cast<long>(block) + 1), // two blocks
    };
    // 0 + 1 + 1 + 2 blocks, for lengths 0, 1, block and block + 1.
    EXPECT_EQ(ExtractionCheck::roomNeeded(entries, fs), 4 * block);
}

TEST_F(ExtractionCheckTest, AFileTheWriteReplacesLendsItsRoom) {
    std::string small = mount("small", "1m");
    if (small.empty())
        GTEST_SKIP() << m_skip;
    FileSystemInfo fs{SString(small)};
    const unsigned long long block = fs.blockSize();
    // An earlier extraction left a file of the same name: its blocks come free.
    writeFile(small + "/archive.jar", 3 * block);
    writeFile(small + "/other", block);
    // A link is never written through: it lends nothing.
    ASSERT_EQ(symlink("other", (small + "/linked.jar").c_str()), 0);
    // Cut to the new length, a larger old file still counts as no room needed.
    writeFile(small + "/shrinks.cfg", 2 * block);

    ExtractionCheck::Entries entries{entry("archive.jar", static_cast<long>(5 * block)),
                                     entry("linked.jar", static_cast<long>(block)),
                                     entry("shrinks.cfg", 1)};
    // archive.jar needs 5 blocks less the 3 its old file holds, giving 2. The symbolic link lends
    // nothing, so linked.jar needs its full block. shrinks.cfg needs 1 block but its old file
    // holds 2, giving 0.
    EXPECT_EQ(ExtractionCheck::roomNeededIn(entries, SString(small), fs), 2 * block + block + 0);
    // A new directory holds none of them.
    EXPECT_EQ(ExtractionCheck::roomNeeded(entries, fs), 5 * block + block + block);
}

TEST_F(ExtractionCheckTest, TooLittleFreeSpaceInTheTempDirectoryStopsBeforeAnythingIsCreated) {
    ScopedEnv lang("LANG", "C");
    std::string small = mount("small", "1m");
    if (small.empty())
        GTEST_SKIP() << m_skip;
    PlatformImpl::setSystemTempDir(SString(small));
    try {
        // 2 MiB cannot fit into the 1 MiB tmpfs. The figure needed includes the extra block for
        // the new directory, which is why the message expects 2 MiB plus one block.
        ExtractionCheck::makeTempDirectoryFor({entry("installer.jar", 2 * kMiB)});
        ADD_FAILURE() << "no error";
    } catch (const LauncherException& e) {
        const unsigned long long block = FileSystemInfo(SString(small)).blockSize();
        EXPECT_EQ(e.message().str(), "There is not enough free space in " + small +
                                         " for the files to unpack. Needed: " + std::to_string(2 * kMiB + block) +
                                         " bytes. Free: 1048576 bytes. Use -qf:tempdir to choose a temporary "
                                         "directory on a file system with more free space.");
    }
    // An empty mount proves that no subdirectory was made before the room check failed.
    EXPECT_EQ(namesIn(small), std::vector<std::string>());

    // What fits gets its directory.
    SString directory = ExtractionCheck::makeTempDirectoryFor({entry("verify.class", 1000)});
    // 1000 bytes plus the directory's block fit, so exactly one new subdirectory appears, with a
    // name beginning "qfj" under the mount.
    EXPECT_EQ(namesIn(small).size(), 1u);
    EXPECT_EQ(directory.str().rfind(small + "/qfj", 0), 0u) << directory.str();
}

TEST_F(ExtractionCheckTest, TheCurrentDirectoryIsNamedByItsAbsolutePath) {
    ScopedEnv lang("LANG", "C");
    std::string small = mount("small", "1m");
    if (small.empty())
        GTEST_SKIP() << m_skip;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The process moves into the mount so that the empty directory argument refers to it. The
    // message is caught into a string so the chdir back runs whether or not the check threw.
    ASSERT_EQ(chdir(small.c_str()), 0);
    std::string message;
    try {
        ExtractionCheck::requireRoom({entry("a.jar", kMiB), entry("b.jar", kMiB)}, SString(),
                                     FileSystemInfo::REMEDY_CURRENT_DIRECTORY);
    } catch (const LauncherException& e) {
        message = e.message().str();
    }
    ASSERT_EQ(chdir(cwd), 0);
    // Needed is exactly 2 MiB for the two 1 MiB files, with no directory block added: requireRoom
    // writes into an existing directory and creates none.
    EXPECT_EQ(message, "There is not enough free space in " + small +
                           " for the files to unpack. Needed: 2097152 bytes. Free: 1048576 bytes. Run -qf:extract "
                           "again from a directory on a file system with more free space.");
}

TEST_F(ExtractionCheckTest, AProgramGetsATempDirectoryWhereProgramsRunOrNone) {
    ScopedEnv lang("LANG", "C");
    // MS_NOEXEC makes the mount one where programs cannot run, which is what
    // makeTempDirectoryForProgram must refuse.
    std::string noexec = mount("noexec", "4m", MS_NOEXEC);
    if (noexec.empty())
        GTEST_SKIP() << m_skip;
    const FileIndexEntry* installer = entry("jvm-installer.bin", 1000);

    // Chosen with -qf:tempdir: refused, and nothing is written there.
    PlatformImpl::setSystemTempDir(SString(noexec));
    EXPECT_THROW(ExtractionCheck::makeTempDirectoryForProgram(*installer), LauncherException);
    EXPECT_EQ(namesIn(noexec), std::vector<std::string>());

    // Where programs run, it gets its own new directory.
    std::string exec = mount("exec", "4m");
    // ASSERT rather than skip: once the first mount worked, a second one is expected to work too.
    ASSERT_FALSE(exec.empty()) << m_skip;
    // Clears the platform state left by the refused attempt before a new temporary directory is
    // named.
    PlatformImpl::resetForTesting();
    PlatformImpl::setSystemTempDir(SString(exec));
    SString directory = ExtractionCheck::makeTempDirectoryForProgram(*installer);
    EXPECT_EQ(directory.str().rfind(exec + "/qfj", 0), 0u) << directory.str();
}

TEST_F(ExtractionCheckTest, EntriesOfATypeInIndexOrder) {
    // A minimal EmbeddedFiles over a fixed vector; getFileAt returns null for any position outside
    // it.
    class Files : public EmbeddedFiles {
    public:
        explicit Files(const std::vector<const FileIndexEntry*>& entries) : m_entries(entries) {}
        SString getLauncherFileName() const override { return SString(); }
        long getFileCount() const override { return static_cast<long>(m_entries.size()); }
        const FileIndexEntry* getFileAt(long i) const override {
            return i >= 0 && i < getFileCount() ? m_entries[static_cast<std::size_t>(i)] : nullptr;
        }

    private:
        std::vector<const FileIndexEntry*> m_entries;
    };
    const FileIndexEntry* a = entry("a.jar", 1);
    const FileIndexEntry* v = entry("JVMVerify.class", 1);
    const FileIndexEntry* b = entry("b.jar", 1);
    // Types are set through m_entries in creation order (a, v, b), since the returned pointers are
    // const.
    m_entries[0]->m_fileType = FILE_TYPE_CLASSPATH;
    m_entries[1]->m_fileType = FILE_TYPE_VERIFY_CLASS;
    m_entries[2]->m_fileType = FILE_TYPE_CLASSPATH;
    Files files({a, v, b});
    // Only a and b have the classpath type; v is left out and the index order of the others is
    // kept.
    EXPECT_EQ(ExtractionCheck::entriesOfType(files, FILE_TYPE_CLASSPATH), (ExtractionCheck::Entries{a, b}));
    EXPECT_EQ(ExtractionCheck::allEntries(files), (ExtractionCheck::Entries{a, v, b}));
}
