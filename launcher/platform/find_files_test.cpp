/*
 * Tests FindFiles both directly, through processFile and skipDirectory, and through
 * FileNavigator's process walk over trees built under temporary directories. The fixture resets
 * PlatformImpl and points its system temporary directory at a test directory before any FindFiles
 * is made, since the constructor reads it then. RecordingListener keeps each reported path and can
 * ask to stop after a count; CountingFindFiles counts every file the walk hands over and remembers
 * the last one.
 */
#include "platform/find_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/file_find_listener.h"
#include "platform/platform_impl.h"
#include "testing/temp_dir.h"

namespace {
class RecordingListener : public FileFindListener {
public:
    bool foundFile(const SString& path) override {
        found.push_back(path.str());
        // With stopAt 0 it never stops; with 1 it stops on the first report.
        return stopAt > 0 && static_cast<long>(found.size()) >= stopAt;
    }
    std::vector<std::string> found;
    long stopAt = 0;
};

// Counts every file the walk examines.
class CountingFindFiles : public FindFiles {
public:
    using FindFiles::FindFiles;
    bool processFile(const SString& path) override {
        ++examined;
        lastExamined = path.str();
        // Passes on unchanged, so matching and stopping behave as in FindFiles.
        return FindFiles::processFile(path);
    }
    long examined = 0;
    std::string lastExamined;
};

StringDeque names(std::initializer_list<const char*> list) {
    StringDeque d;
    for (const char* n : list)
        d.push_back(n);
    return d;
}

// Creates each parent directory in turn and then an empty file: "a/jre/bin/java" makes root/a,
// root/a/jre and root/a/jre/bin, then the file.
void makePath(const std::string& root, const std::string& file) {
    std::string dir = root;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = file.find('/', start);
        if (slash == std::string::npos)
            break;
        dir = root + "/" + file.substr(0, slash);
        // Errors are ignored, so a directory that already exists from an earlier path is fine.
        mkdir(dir.c_str(), 0755);
        start = slash + 1;
    }
    int fd = open((root + "/" + file).c_str(), O_WRONLY | O_CREAT, 0755);
    // A failed ASSERT returns only from this helper, not from the test.
    ASSERT_GE(fd, 0) << file;
    close(fd);
}

std::set<std::string> asSet(const std::vector<std::string>& v) { return std::set<std::string>(v.begin(), v.end()); }
} // namespace

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformImpl::resetForTesting();
        PlatformImpl::hideUI(0);
        // Must precede every FindFiles construction, since the constructor copies the temporary
        // directory.
        PlatformImpl::setSystemTempDir(SString(m_temp.path()));
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    TempDir m_temp;
    TempDir m_dir;
    // Initialised from m_dir, which is declared, and so constructed, before it.
    std::string m_root = m_dir.path();
};

TEST_F(FindFilesTest, NamesMatchWholeTrailingComponentsOnly) {
    struct Row {
        const char* name;
        const char* path;
        bool matches;
    };
    const Row rows[] = {
        {"bin/java", "/opt/jre/bin/java", true},   // the last two components
        {"bin/java", "/opt/jre/xbin/java", false}, // a component that only ends the same
        {"java", "/usr/bin/kjava", false},         // a name that only ends the same
        {"java", "/usr/bin/java", true},           // one component
        {"bin/java", "bin/java", false},           // the path must be longer than the name
        {"bin/java", "/bin/java", true},           // the whole path but the leading separator
        {"bin/java", "/opt/bin/java/x", false},    // the name must end the path
        {"", "/opt/x", false},                     // an empty name needs a path ending in a separator
    };
    for (const Row& row : rows) {
        StringDeque list = names({row.name});
        RecordingListener listener;
        FindFiles finder(list, listener);
        // The listener never asks to stop, so processFile returns false even after a match.
        EXPECT_FALSE(finder.processFile(row.path));
        EXPECT_EQ(listener.found.size(), row.matches ? 1u : 0u) << row.name << " / " << row.path;
    }
}

TEST_F(FindFilesTest, APathMatchingSeveralNamesIsReportedOncePerNameInOrder) {
    // Only "other" fails; "java", "bin/java" and "jre/bin/java" each give one report.
    StringDeque list = names({"java", "other", "bin/java", "jre/bin/java"});
    RecordingListener listener;
    FindFiles finder(list, listener);
    EXPECT_FALSE(finder.processFile("/opt/jre/bin/java"));
    EXPECT_EQ(listener.found, std::vector<std::string>(3, "/opt/jre/bin/java"));
}

TEST_F(FindFilesTest, StoppingOnOneNameSkipsTheRemainingNames) {
    StringDeque list = names({"java", "bin/java"});
    RecordingListener listener;
    listener.stopAt = 1;
    FindFiles finder(list, listener);
    // The listener stops after "java", so "bin/java" is never tried.
    EXPECT_TRUE(finder.processFile("/opt/jre/bin/java"));
    EXPECT_EQ(listener.found.size(), 1u);
}

TEST_F(FindFilesTest, FindsEveryMatchInATree) {
    // Neither c/xbin/java nor b/bin/javac matches, and in d/bin/java/readme "bin/java" is a
    // directory, not the end of a file's path.
    for (const char* f : {"a/jre/bin/java", "b/bin/java", "b/bin/javac", "c/xbin/java", "d/bin/java/readme"})
        makePath(m_root, f);
    // A link whose own name does not match is not reported, whatever it points to.
    ASSERT_EQ(symlink("../b/bin/java", (m_root + "/a/jre/bin/javalink").c_str()), 0);
    mkdir((m_root + "/e").c_str(), 0755);
    mkdir((m_root + "/e/bin").c_str(), 0755);
    ASSERT_EQ(symlink("../../b/bin/java", (m_root + "/e/bin/java").c_str()), 0);

    StringDeque list = names({"bin/java"});
    RecordingListener listener;
    FindFiles finder(list, listener);
    EXPECT_FALSE(finder.process(SString(m_root)));

    // A link named like the target counts like a file.
    EXPECT_EQ(asSet(listener.found),
              (std::set<std::string>{m_root + "/a/jre/bin/java", m_root + "/b/bin/java", m_root + "/e/bin/java"}));
}

TEST_F(FindFilesTest, TheTemporaryDirectoryIsLeftOut) {
    makePath(m_temp.path(), "qfjABC/bin/java");
    makePath(m_temp.path(), "bin/java");
    std::string outside = m_root + "/jre";
    makePath(m_root, "jre/bin/java");
    // The temporary directory inside the walked tree, named without a separator.
    std::string innerTemp = m_root + "/tmp";
    makePath(m_root, "tmp/bin/java");
    // Replaces the fixture's setting, so the directory skipped is root/tmp, given without a
    // trailing separator.
    PlatformImpl::setSystemTempDir(SString(innerTemp));

    StringDeque list = names({"bin/java"});
    RecordingListener listener;
    FindFiles finder(list, listener);
    finder.process(SString(m_root));

    // Only the jre copy is reported; root/tmp/bin/java lies in the skipped directory.
    EXPECT_EQ(listener.found, std::vector<std::string>{outside + "/bin/java"});
}

TEST_F(FindFilesTest, SkipsTheTemporaryDirectoryAndVarTmpWithOrWithoutSeparator) {
    StringDeque list = names({"java"});
    RecordingListener listener;
    // Given with a trailing separator; the rows expect both spellings of it to be skipped.
    PlatformImpl::setSystemTempDir(SString(m_temp.path() + "/"));
    FindFiles finder(list, listener);
    struct Row {
        std::string path;
        bool skipped;
    };
    const Row rows[] = {
        {"/var/tmp", true},            // the fixed directory
        {"/var/tmp/", true},           // with its separator
        {"/var/tmpx", false},          // only whole names
        {"/var", false},               // not its parent
        {"/var/tmp/sub", false},       // below it is never asked: the walk stops above
        {m_temp.path(), true},         // the temporary directory
        {m_temp.path() + "/", true},   // with a separator
        {m_temp.path() + "x", false},  // a longer name
        {m_root, false},               // anything else
    };
    for (const Row& row : rows)
        EXPECT_EQ(finder.skipDirectory(SString(row.path)), row.skipped) << row.path;
}

TEST_F(FindFilesTest, TheFirstMatchCanStopTheWholeWalk) {
    makePath(m_root, "a/bin/java");
    makePath(m_root, "b/bin/java");
    makePath(m_root, "c/bin/java");
    // Twenty more files beside the first match, so a walk that went on after it would show in what
    // was examined.
    for (int i = 0; i < 20; ++i)
        makePath(m_root, "a/bin/other" + std::to_string(i));

    StringDeque list = names({"bin/java"});
    RecordingListener listener;
    listener.stopAt = 1;
    CountingFindFiles finder(list, listener);
    // process returns true when the listener stopped the walk.
    EXPECT_TRUE(finder.process(SString(m_root)));

    ASSERT_EQ(listener.found.size(), 1u);
    std::string hit = listener.found[0];
    // Nothing was examined after the match: it was the last file handed over,
    // and no directory was visited after the one holding it.
    EXPECT_EQ(finder.lastExamined, hit);
    // visitedDirectories comes from FileNavigator; its last entry must be the matched file's
    // directory.
    EXPECT_EQ(finder.visitedDirectories().back(), SString(hit.substr(0, hit.rfind('/'))));
}

TEST_F(FindFilesTest, AnEmptyListOfNamesWalksEverythingAndReportsNothing) {
    makePath(m_root, "a/bin/java");
    makePath(m_root, "b/c");
    StringDeque list;
    RecordingListener listener;
    CountingFindFiles finder(list, listener);
    EXPECT_FALSE(finder.process(SString(m_root)));
    EXPECT_TRUE(listener.found.empty());
    // Only the two files count; directories are not handed to processFile.
    EXPECT_EQ(finder.examined, 2);
}

TEST_F(FindFilesTest, APseudoFileSystemIsRecordedButNotRead) {
    StringDeque list = names({"status"});
    RecordingListener listener;
    CountingFindFiles finder(list, listener);
    // "/proc/" is a pseudo file system: the test expects it listed as visited while nothing in it
    // is examined.
    EXPECT_FALSE(finder.process("/proc/"));
    EXPECT_EQ(finder.examined, 0);
    EXPECT_TRUE(listener.found.empty());
    ASSERT_EQ(finder.visitedDirectories().size(), 1);
    EXPECT_EQ(finder.visitedDirectories().at(0), "/proc/");
}
