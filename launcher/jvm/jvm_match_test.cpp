/*
 * Tests JVMMatch::writeNewJVMFile against fake JVM homes and one descriptor loaded from text. Each
 * written file should carry the descriptor's own tags, then JVM_HOME, JVM_FILE and JVM_TEMP for
 * its own match. It should land in the per-test temporary directory and verify again to the same
 * home. It should be removed by the cleanup pass unless taken off the cleanup list. The fixture
 * resets the log and platform state before and after every test, so one test's temporary directory
 * and cleanup list do not carry into the next. Two failure cases cover a temporary directory that
 * is gone and a write cut short by a file size limit.
 */
#include "jvm/jvm_match.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_test_support.h"
#include "log/log.h"
#include "payload/test_embedded_files.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"
#include "testing/forked_child.h"
#include "testing/temp_dir.h"

using jvmtest::FakeJVMs;

namespace {

// Each fake home below prints this first, followed by a version line and a vendor line; it equals
// JVMProbe::magicValue(), which a probe needs before it counts as having run.
const std::string kMagic = "1739021872";

class JVMMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::resetForTesting();
        PlatformImpl::resetForTesting();
        jvmtest::makeDirs(tmp);
        // Temporary files go under tmp, so the tests can check where a written file lands and can
        // delete the directory to make file creation fail.
        PlatformImpl::setSystemTempDir(SString(tmp.c_str()));
        PlatformImpl::hideUI(0);
    }
    void TearDown() override {
        Log::resetForTesting();
        PlatformImpl::resetForTesting();
    }

    // Every tag of a tag file as "NAME=v1|v2", in tag order.
    static std::vector<std::string> tagLines(const TagFile& tags) {
        std::vector<std::string> lines;
        for (long i = 0; i < tags.tags().size(); ++i) {
            const char* name = tags.tags().at(i)->name().c_str();
            std::string line = std::string(name) + "=";
            // A tag with no values comes out as "NAME=", and several values are joined with '|',
            // so comparing these lines catches both lost and extra values.
            for (unsigned v = 0; v < tags.getTagValueCount(name); ++v)
                line += (v ? "|" : "") + tags.getTagValue(name, v).str();
            lines.push_back(line);
        }
        return lines;
    }

    TempDir dir;
    std::string tmp = dir.file("tmp");
    TestEmbeddedFiles launcherFile{dir.file("setup.bin")};
    FakeJVMs fakes{dir.file("jvms")};
    // The property lines are what verification compares with the fake homes' output; both homes
    // below report a 1.3.x version and this vendor, and the first test expects each to match.
    const std::string descriptorText = "DESC: Fake JVM\n"
                                       "JVM_EXE: bin/java\n"
                                       "CLASSPATH: \"-classpath \"\n"
                                       "CLASSPATH_SEPARATOR: :\n"
                                       "JVM_PROPERTIES:\n"
                                       "  java.version=1.3...\n"
                                       "  java.vendor=Fake Inc.\n"
                                       "/:\n"
                                       "PATH_HINT: opt/jdk\n"
                                       "SEARCH_ALL: 1\n";
};

TEST_F(JVMMatchTest, TwoMatchesOfOneDescriptorGiveFilesThatDifferOnlyInHomeAndFile) {
    const std::string home1 = fakes.makeHome("one", kMagic + "\n1.3.1\nFake Inc.\n");
    const std::string home2 = fakes.makeHome("two", kMagic + "\n1.3.2\nFake Inc.\n");
    auto tags = jvmtest::loadDescriptor(dir.file("fake.jvm"), descriptorText);
    const std::vector<std::string> original = tagLines(*tags);
    jvmtest::ScopedJVMFiles jvms{launcherFile};
    jvms.addJVMFile(new JVMFile(*tags, launcherFile));
    jvms.setVerifyClass("\"/opt/verify\"", "\"JVMVerify\"");
    jvms.paths = {home1 + "/bin/java", home2 + "/bin/java"};
    JVMMatchPtrDeque result;
    // Both paths are verified against the single descriptor, so each verification overwrote its
    // JVM_HOME in turn.
    jvms.searchAll(result, false);
    ASSERT_EQ(result.size(), 2);
    // The last verification left the second home in the descriptor.
    EXPECT_EQ(tags->getTagValue("JVM_HOME", 0), home2.c_str());

    // Each match writes its own home although the descriptor now holds home2; writing home1's file
    // first and home2's last leaves the descriptor with home2's values.
    const std::string file1 = result.at(0)->writeNewJVMFile().str();
    const std::string file2 = result.at(1)->writeNewJVMFile().str();
    EXPECT_NE(file1, file2);
    // The file must sit directly in the directory given to setSystemTempDir.
    EXPECT_EQ(std::filesystem::path(file1).parent_path(), std::filesystem::path(tmp));

    TagFile written1(SString(file1.c_str()));
    TagFile written2(SString(file2.c_str()));
    // The descriptor's own tags in their order, then the three that verification and writing add.
    std::vector<std::string> expected1 = original;
    expected1.push_back("JVM_HOME=" + home1);
    expected1.push_back("JVM_FILE=" + file1);
    expected1.push_back("JVM_TEMP=0");
    std::vector<std::string> expected2 = original;
    expected2.push_back("JVM_HOME=" + home2);
    expected2.push_back("JVM_FILE=" + file2);
    expected2.push_back("JVM_TEMP=0");
    EXPECT_EQ(tagLines(written1), expected1);
    EXPECT_EQ(tagLines(written2), expected2);

    // Byte for byte, too: swapping the home and the file name turns one into the other.
    std::string text2 = TempDir::read(file2);
    // If the two files differed anywhere besides the home and the file path, the swapped text
    // would not equal file1.
    text2.replace(text2.find(home2), home2.size(), home1);
    text2.replace(text2.find(file2), file2.size(), file1);
    EXPECT_EQ(text2, TempDir::read(file1));

    // The descriptor keeps the values of the last file written.
    EXPECT_EQ(tags->getTagValue("JVM_HOME", 0), home2.c_str());
    EXPECT_EQ(tags->getTagValue("JVM_FILE", 0), file2.c_str());
}

TEST_F(JVMMatchTest, AGeneratedFileVerifiesItsRecordedHome) {
    const std::string home = fakes.makeHome("one", kMagic + "\n1.3.1\nFake Inc.\n");
    auto tags = jvmtest::loadDescriptor(dir.file("fake.jvm"), descriptorText);
    // The match is built directly, without verification, so only writeNewJVMFile puts this home
    // into the descriptor.
    JVMMatch match(SString(home.c_str()), *tags);
    // Another candidate was tried after this one matched.
    tags->setTagValue("JVM_HOME", "/somewhere/else");
    // writeNewJVMFile sets JVM_HOME from the match's own home, overriding the stale value just
    // stored.
    const SString file = match.writeNewJVMFile();

    TagFile generated(file);
    EXPECT_EQ(generated.getTagValue("JVM_HOME", 0), home.c_str());
    JVMFile jvm(generated, launcherFile);
    // The generated file is verified as a descriptor in its own right; a null result would mean it
    // no longer leads back to the same JVM.
    std::unique_ptr<JVMMatch> again(jvm.verify("\"/opt/verify\"", "\"JVMVerify\""));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getJVMHome(), home.c_str());
}

TEST_F(JVMMatchTest, TheFileIsRemovedAtTheEndOfTheRunUnlessTakenOffTheList) {
    auto tags = jvmtest::loadDescriptor(dir.file("fake.jvm"), descriptorText);
    JVMMatch kept("/opt/a", *tags);
    JVMMatch removed("/opt/b", *tags);
    const SString keptFile = kept.writeNewJVMFile();
    const SString removedFile = removed.writeNewJVMFile();
    // Both files were registered for removal when they were created; only the one taken off the
    // list survives cleanup.
    PlatformImpl::removeFileFromCleanupList(keptFile);
    PlatformImpl::cleanup();
    EXPECT_TRUE(std::filesystem::exists(keptFile.str()));
    EXPECT_FALSE(std::filesystem::exists(removedFile.str()));
}

TEST_F(JVMMatchTest, NoTemporaryFileMeansAnErrorAndNothingWritten) {
    auto tags = jvmtest::loadDescriptor(dir.file("fake.jvm"), descriptorText);
    JVMMatch match("/opt/a", *tags);
    // With the directory gone, createTempFile throws before setDynamicJVMTags runs.
    std::filesystem::remove_all(tmp);
    try {
        match.writeNewJVMFile();
        FAIL() << "no error";
    } catch (const LauncherException& e) {
        // rfind at position 0 only checks that the message starts with this prefix.
        EXPECT_EQ(e.m_message.str().rfind("Error creating tmp file " + tmp + "/", 0), 0u) << e.m_message.c_str();
    }
    // The loaded descriptor had neither tag, and the exception came before the tags were set, so
    // both counts stay zero.
    EXPECT_EQ(tags->getTagValueCount("JVM_FILE"), 0u);
    EXPECT_EQ(tags->getTagValueCount("JVM_HOME"), 0u);
}

TEST_F(JVMMatchTest, ADescriptorThatCannotBeWrittenInFullIsAnError) {
    auto tags = jvmtest::loadDescriptor(dir.file("fake.jvm"), descriptorText);
    JVMMatch match("/opt/a", *tags);
    // A file size limit fails the write as a full disk would (EFBIG); it is set
    // in a child so that the test process keeps its own limits.
    ForkedResult r = runInForkedChild([&] {
        // If SIGXFSZ were not ignored, the child would be killed at the limit instead of seeing
        // the write fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes is far below the descriptor's size, so the write fails partway through.
        struct rlimit limit = {8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            match.writeNewJVMFile();
        } catch (const LauncherException& e) {
            return e.m_message.str();
        }
        return std::string("no error");
    });
    // The expected text is FileIndexEntry::writeErrorMessage's wording with the EFBIG number.
    EXPECT_EQ(r.text, "Error writing file = " + std::to_string(EFBIG) +
                          " There may not be enough temporary disk space. Try using -qf:tempdir to use a temporary "
                          "directory on a partition with more disk space.");
}

} // namespace
