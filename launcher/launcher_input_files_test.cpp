// Loading the launcher file once, the file index lookups, the input file keys
// and extracting everything with its input.tag.
#include "launcher_input_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "instructions/instructions.h"
#include "jvm/jvm_files.h"
#include "launcher.h"
#include "payload/launcher_file_fixture.h"
#include "payload/launcher_layout.h"
#include "platform/platform_impl.h"
#include "testing/temp_dir.h"

namespace {

using File = LauncherFileFixture::File;

// A launcher file with one of each kind of tag file, two descriptors and an archive.
const std::vector<File> setupFiles = {
    {0, 10, "setup.ins", "INSTRUCTIONS:\n  SET S1 = first\n/:\n"},
    {2, 20, "setup.ls", "DESC:  Example Installer\nCOMMAND:  java -jar app.jar\n"},
    {1, 30, "a.jvm", "JVM_EXE:  bin/java\nDESC:  first jvm\n"},
    {1, 31, "b.jvm", "JVM_EXE:  bin/java\nDESC:  second jvm\n"},
    {3, 40, "app.jar", std::string("PK\3\4 archive bytes \0\n", 21)},
};

// Runs a callable with the working directory switched to `dir`.
class WorkingDirectory {
public:
    // getcwd fails on a path longer than the buffer; in either failure the directory is left
    // unchanged and the constructor throws.
    explicit WorkingDirectory(const std::string& dir) {
        if (::getcwd(m_saved, sizeof m_saved) == nullptr || ::chdir(dir.c_str()) != 0)
            throw std::runtime_error("cannot change directory");
    }
    ~WorkingDirectory() {
        // Destructors must not throw, and a process left in the wrong directory would spoil every
        // later test, so failing to go back aborts.
        if (::chdir(m_saved) != 0)
            std::abort();
    }

private:
    char m_saved[4096];
};

// Launcher and platform state is reset before and after each test, so a launcher file name, log
// file or variable set by one test never reaches the next.
class LauncherInputFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Launcher::resetForTesting();
        PlatformImpl::resetForTesting();
        g_enableOutput = false;
    }
    void TearDown() override {
        Launcher::resetForTesting();
        PlatformImpl::resetForTesting();
    }

    // Writes `content` as the launcher's own file.
    std::string useLauncherFile(const std::string& content) {
        std::string path = dir.write("setup.bin", content);
        // Launcher::setLauncherFileName sets what getLauncherFileName, and so load, reads.
        Launcher::setLauncherFileName(path.c_str());
        return path;
    }

    // The message of the LauncherException that load(false) throws.
    std::string loadFailure(LauncherInputFiles& files) {
        // Returns "no exception" when load succeeds, so an unexpected success shows up as a
        // mismatched message.
        try {
            files.load(false);
        } catch (const LauncherException& e) {
            return e.message().str();
        }
        return "no exception";
    }

    TempDir dir;
};

// The program bytes alone carry no trailer, so load succeeds with no entries and nothing built.
TEST_F(LauncherInputFilesTest, LauncherWithoutPayloadLoadsNoEntries) {
    useLauncherFile(LauncherFileFixture::programBytes());
    LauncherInputFiles files;
    files.load(true);
    EXPECT_TRUE(files.isLoaded());
    EXPECT_EQ(files.getFileCount(), 0);
    EXPECT_EQ(files.getInstructions(), nullptr);
}

TEST_F(LauncherInputFilesTest, MissingLauncherFileCannotBeOpened) {
    Launcher::setLauncherFileName(dir.file("missing.bin").c_str());
    LauncherInputFiles files;
    // The open fails before m_loaded can be set.
    EXPECT_EQ(loadFailure(files), "Cannot open launcher file.");
    EXPECT_FALSE(files.isLoaded());
}

TEST_F(LauncherInputFilesTest, LayoutFaultsPassThroughWithTheirMessages) {
    const std::string& program = LauncherFileFixture::programBytes();
    // p, the program's length, is where the payload after it begins.
    const long p = static_cast<long>(program.size());
    // A complete encoded entry; its first 1 and 5 bytes serve below as entries cut short.
    const std::string entry = LauncherLayout::encodeEntry(3, 1, 0, p, "a.jar");
    const std::string count1 = LauncherLayout::encodeFileCount(1);
    struct Row {
        std::string content;
        const char* message;
    } rows[] = {
        // a file shorter than 8 bytes
        {"short", "Invalid launcher format."},
        // a negative index offset
        {program + LauncherLayout::encodeTrailer(-8), "Invalid file index offset."},
        // an index offset past the end of the file
        {program + LauncherLayout::encodeTrailer(p + 4096), "Unable to read the file count."},
        // a type byte 6
        {LauncherFileFixture::withRawIndex(count1 + LauncherLayout::encodeEntry(6, 1, 0, p, "a.jar")),
         "Invalid file type in file index."},
        // An entry cut short runs on into the trailer, the last 8 bytes, and
        // fails where those run out: no entry bytes at all...
        {LauncherFileFixture::withRawIndex(count1), "Unable to load file length."},
        // ...the type byte only...
        {LauncherFileFixture::withRawIndex(count1 + entry.substr(0, 1)), "Unable to load offset to file bytes."},
        // ...or up to the length.
        {LauncherFileFixture::withRawIndex(count1 + entry.substr(0, 5)), "Unable to load the string value."},
    };
    // Every row gets a fresh LauncherInputFiles, and none may end up loaded.
    for (const Row& row : rows) {
        useLauncherFile(row.content);
        LauncherInputFiles files;
        EXPECT_EQ(loadFailure(files), row.message);
        EXPECT_FALSE(files.isLoaded());
    }
}

TEST_F(LauncherInputFilesTest, FailedLoadKeepsTheEntriesReadSoFarAndStaysUnloaded) {
    // The count claims two entries but only one follows, so the second read runs into the trailer.
    std::string raw = LauncherLayout::encodeFileCount(2) + LauncherLayout::encodeEntry(3, 1, 0, 0, "a.jar");
    useLauncherFile(LauncherFileFixture::withRawIndex(raw));
    LauncherInputFiles files;
    // The missing second entry is read from the trailer, which ends within its length.
    EXPECT_EQ(loadFailure(files), "Unable to load file length.");
    EXPECT_FALSE(files.isLoaded());
    // The entry read before the failure stays, since load does not clear m_fileIndex on error.
    ASSERT_EQ(files.getFileCount(), 1);
    EXPECT_EQ(files.getFileAt(0)->getFileName(), "a.jar");
}

TEST_F(LauncherInputFilesTest, EachEntryIsLoggedOnFiveLines) {
    std::string log = dir.file("run.log");
    Launcher::setLogFileName(log.c_str());
    long offset = 0;
    std::string content = LauncherFileFixture::build({{3, 7, "app.jar", "12345"}, {5, -2, "V.class", ""}},
                                                     LauncherFileFixture::programBytes(), &offset);
    useLauncherFile(content);
    LauncherInputFiles files;
    files.load(false);
    // app.jar's five bytes start right after the program, at p, so V.class, which is empty, starts
    // at p plus 5; its id -2 is logged with its sign.
    const std::string p = std::to_string(LauncherFileFixture::programBytes().size());
    const std::string p5 = std::to_string(LauncherFileFixture::programBytes().size() + 5);
    EXPECT_EQ(TempDir::read(log), "------------------\n"
                                  "file type: 3\n  file id: 7\n  length: 5\n  offset: " + p + "\n  file name: app.jar\n"
                                  "file type: 5\n  file id: -2\n  length: 0\n  offset: " + p5 + "\n  file name: V.class\n");
}

TEST_F(LauncherInputFilesTest, LoadReadsTheLauncherFileOnlyOnce) {
    std::string path = useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(true);
    ASSERT_EQ(files.getFileCount(), 5);
    // A second load, even of a changed file, reads nothing.
    LauncherFileFixture::writeFile(path, LauncherFileFixture::build({{3, 1, "other.jar", "x"}}));
    files.load(true);
    EXPECT_EQ(files.getFileCount(), 5);
    EXPECT_EQ(files.getFileAt(0)->getFileName(), "setup.ins");
}

// load(false) sets m_loaded, so the load(true) after it returns at once and no tag file is parsed.
TEST_F(LauncherInputFilesTest, FirstLoadWithoutTagFilesMeansTheyAreNeverParsed) {
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(false);
    files.load(true);
    for (long i = 0; i < files.getFileCount(); ++i)
        EXPECT_EQ(files.getFileAt(i)->getTagFile(), nullptr) << i;
    EXPECT_EQ(files.getInstructions(), nullptr);
    EXPECT_EQ(files.getLaunchScript(), nullptr);
}

// Positions 0 to 3 hold the instructions, launch script and two descriptors, all parsed; the
// archive at position 4 gets no tag file, and the title comes from setup.ls.
TEST_F(LauncherInputFilesTest, LoadWithTagFilesParsesTypesZeroToTwo) {
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(true);
    for (long i = 0; i < 4; ++i)
        ASSERT_NE(files.getFileAt(i)->getTagFile(), nullptr) << i;
    EXPECT_EQ(files.getFileAt(3)->getTagFile()->getTagValue("DESC", 0), "second jvm");
    EXPECT_EQ(files.getFileAt(4)->getTagFile(), nullptr);
    EXPECT_NE(files.getInstructions(), nullptr);
    EXPECT_NE(files.getLaunchScript(), nullptr);
    EXPECT_EQ(PlatformImpl::getUITitle(), "Example Installer");
}

// Both entries are parsed, but S1 set to "first" shows only the first became the instructions.
TEST_F(LauncherInputFilesTest, FirstInstructionsEntryIsTheOneThatRuns) {
    std::vector<File> twice = {{0, 1, "first.ins", "INSTRUCTIONS:  SET S1 = first\n"},
                               {0, 2, "second.ins", "INSTRUCTIONS:  SET S1 = second\n"}};
    useLauncherFile(LauncherFileFixture::build(twice));
    LauncherInputFiles files;
    files.load(true);
    ASSERT_NE(files.getFileAt(1)->getTagFile(), nullptr);  // parsed, though not used
    ASSERT_NE(files.getInstructions(), nullptr);
    files.getInstructions()->execute();
    EXPECT_EQ(Launcher::getStringVariable(1), "first");
}

// The syntax error throws out of loadTagFiles before m_loaded is set.
TEST_F(LauncherInputFilesTest, TagFileSyntaxErrorPassesThroughAndLeavesTheFileUnloaded) {
    useLauncherFile(LauncherFileFixture::build({{2, 1, "bad.ls", "DESC: x\nno colon here\n"}}));
    LauncherInputFiles files;
    try {
        files.load(true);
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Syntax error in bad.ls at line 2 ==> Missing colon at the end of the tag name.");
    }
    EXPECT_FALSE(files.isLoaded());
}

// Position -1 and position 3, one past the end, both return null instead of failing.
TEST_F(LauncherInputFilesTest, LookupsByPositionAndByFileId) {
    std::vector<File> withDuplicateId = {{3, 5, "a.jar", "a"}, {3, 6, "b.jar", "b"}, {3, 5, "c.jar", "c"}};
    useLauncherFile(LauncherFileFixture::build(withDuplicateId));
    LauncherInputFiles files;
    files.load(false);
    EXPECT_EQ(files.getFileAt(-1), nullptr);
    EXPECT_EQ(files.getFileAt(3), nullptr);
    EXPECT_EQ(files.getFileAt(2)->getFileName(), "c.jar");
    // The first of two entries with the same id.
    EXPECT_EQ(files.getFile(5)->getFileName(), "a.jar");
    EXPECT_EQ(files.getFile(6)->getFileName(), "b.jar");
    EXPECT_EQ(files.getFile(7), nullptr);
}

TEST_F(LauncherInputFilesTest, ExtractAllWritesEveryFileAndAnInputTag) {
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    TempDir out;
    LauncherInputFiles files;
    files.load(false);
    {
        WorkingDirectory cwd(out.path());
        // The scope restores the working directory before any check reads the extracted files.
        files.extractAll();
    }
    for (const File& f : setupFiles)
        EXPECT_EQ(TempDir::read(out.file(f.name)), f.data) << f.name;
    // input.tag names the instructions, then the launch script, then both descriptors in index
    // order.
    EXPECT_EQ(TempDir::read(out.file("input.tag")), "ACTION:  RUN_INSTRUCTIONS\n"
                                                    "INSTRUCTIONS:  setup.ins\n"
                                                    "LAUNCHSCRIPT:  setup.ls\n"
                                                    "JVM:\n"
                                                    "  a.jvm\n"
                                                    "  b.jvm\n"
                                                    "/:\n");
}

// With two instructions entries, input.tag names the second, the opposite of load, which keeps the
// first.
TEST_F(LauncherInputFilesTest, ExtractAllNamesTheLastScriptOfEachKind) {
    useLauncherFile(LauncherFileFixture::build({{0, 1, "one.ins", "A: 1\n"}, {0, 2, "two.ins", "A: 2\n"}}));
    TempDir out;
    LauncherInputFiles files;
    files.load(false);
    {
        WorkingDirectory cwd(out.path());
        files.extractAll();
    }
    EXPECT_EQ(TempDir::read(out.file("input.tag")), "ACTION:  RUN_INSTRUCTIONS\nINSTRUCTIONS:  two.ins\n");
}

TEST_F(LauncherInputFilesTest, ExtractAllStopsAtAnUnsafeNameAndWritesNoInputTag) {
    useLauncherFile(LauncherFileFixture::build({{3, 1, "good.jar", "g"}, {3, 2, "../bad.jar", "b"}}));
    TempDir out;
    // Extracting into sub means a ".." escape would land in out, where the test looks for it.
    ASSERT_EQ(::mkdir(out.file("sub").c_str(), 0755), 0);
    LauncherInputFiles files;
    files.load(false);
    try {
        WorkingDirectory cwd(out.file("sub"));
        files.extractAll();
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "The file name ../bad.jar in the file index has a \"..\" component that leaves the "
                               "target directory; refusing to extract it.");
    }
    // good.jar comes first in the index, so it is written before the unsafe name stops the loop.
    EXPECT_EQ(TempDir::read(out.file("sub/good.jar")), "g");
    EXPECT_FALSE(PlatformImpl::fileExists(out.file("bad.jar").c_str()));
    EXPECT_FALSE(PlatformImpl::fileExists(out.file("sub/input.tag").c_str()));
}

TEST_F(LauncherInputFilesTest, ExtractAllNeverWritesInputTagThroughASymbolicLink) {
    useLauncherFile(LauncherFileFixture::build({{3, 1, "a.jar", "a"}}));
    TempDir out;
    std::string victim = out.write("victim", "precious");
    // input.tag is a link to another file; open with O_NOFOLLOW fails, lstat sees the link, and
    // the target keeps its content.
    ASSERT_EQ(::symlink(victim.c_str(), out.file("input.tag").c_str()), 0);
    LauncherInputFiles files;
    files.load(false);
    try {
        WorkingDirectory cwd(out.path());
        files.extractAll();
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Unable to create file input.tag: it is a symbolic link, which extraction never "
                               "writes through.");
    }
    EXPECT_EQ(TempDir::read(victim), "precious");
}

TEST_F(LauncherInputFilesTest, ExtractAllReportsAnInputTagThatCouldNotBeWritten) {
    // Empty entries extract without writing a byte; input.tag is the first
    // write, and a file size limit of 0 makes it fail the way a full disk does.
    useLauncherFile(LauncherFileFixture::build({{0, 1, "empty.ins", ""}, {3, 2, "empty.jar", ""}}));
    TempDir out;
    LauncherInputFiles files;
    files.load(false);
    int pipeFds[2];
    // The pipe carries the child's exception message back to the parent.
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The limit must not reach the test's own output: only this child has it.
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of zero bytes: any write of even one byte fails.
        struct rlimit limit = {0, 0};
        std::string message = "no exception";
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::chdir(out.path().c_str()) != 0) {
            message = "setup failed";
        } else {
            try {
                files.extractAll();
            } catch (const LauncherException& e) {
                message = e.message().str();
            }
        }
        // _exit skips atexit handlers and stdio flushing, so the child leaves the test framework's
        // state alone.
        ssize_t written = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The parent has closed its write end, so read sees end of file once the child exits.
    std::string message;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // EFBIG from the failed write comes back in writeErrorMessage's text, with the
    // temporary-directory advice appended.
    EXPECT_EQ(message, "Error writing file = " + std::to_string(EFBIG) +
                           " There may not be enough temporary disk space. Try using -qf:tempdir to use a temporary "
                           "directory on a partition with more disk space.");
    // empty.jar exists, empty, so the entries were extracted before input.tag failed.
    EXPECT_TRUE(::access(out.file("empty.jar").c_str(), F_OK) == 0);
}

TEST_F(LauncherInputFilesTest, TruncatedAtAnyByteOfTheIndexOrTrailerIsReportedDamaged) {
    long indexOffset = 0;
    const std::string whole =
        LauncherFileFixture::build(setupFiles, LauncherFileFixture::programBytes(), &indexOffset);
    const std::size_t program = LauncherFileFixture::programBytes().size();
    std::string path = useLauncherFile(whole);
    // Cut from the end backwards, one byte at a time, down to the index start.
    for (std::size_t cut = whole.size() - 1; cut >= static_cast<std::size_t>(indexOffset); --cut) {
        // truncate shortens the same file in place, so each pass removes one more byte; with a
        // 1000-byte program and a cut at 1010, the message reports 10 bytes after the program.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        LauncherInputFiles files;
        EXPECT_EQ(loadFailure(files), "The launcher file is incomplete or damaged: " + std::to_string(cut - program) +
                                          " bytes follow the program, but they do not end with a file index trailer.")
            << "cut at " << cut;
    }
}

// Each byte from the index start to the end is damaged in three ways, low bit, high bit and all
// bits, and restored after each trial, so only one byte differs at a time.
TEST_F(LauncherInputFilesTest, CorruptingAnyByteOfTheIndexOrTrailerFailsCleanlyOrLoads) {
    long indexOffset = 0;
    const std::string whole =
        LauncherFileFixture::build(setupFiles, LauncherFileFixture::programBytes(), &indexOffset);
    std::string path = useLauncherFile(whole);
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    long failures = 0;
    for (std::size_t at = static_cast<std::size_t>(indexOffset); at < whole.size(); ++at) {
        for (int flip : {0x01, 0x80, 0xFF}) {
            char damaged = static_cast<char>(whole[at] ^ flip);
            ASSERT_EQ(::pwrite(fd, &damaged, 1, static_cast<off_t>(at)), 1);
            LauncherInputFiles files;
            try {
                // load(true) lets damage reach tag parsing too; each trial must either load or
                // throw with a non-empty message.
                files.load(true);
            } catch (const LauncherException& e) {
                EXPECT_FALSE(e.message().empty()) << "byte " << at;
                ++failures;
            }
            ASSERT_EQ(::pwrite(fd, &whole[at], 1, static_cast<off_t>(at)), 1);
        }
    }
    ::close(fd);
    // Damage to the trailer's identification value alone fails twelve ways.
    EXPECT_GE(failures, 12);
}

// The input file is loaded before load(true), so its instructions and launch script are already
// set and the embedded ones are not used; UI_TITLE, applied last in load(input), beats the
// script's description.
TEST_F(LauncherInputFilesTest, InputFileScriptsTakePrecedenceAndUITitleWins) {
    std::string ins = dir.write("mine.ins", "INSTRUCTIONS:  SET S1 = mine\n");
    std::string ls = dir.write("mine.ls", "DESC:  From the script\nCOMMAND:  java\n");
    TagFile input;
    input.setTagValue("INSTRUCTIONS", ins.c_str());
    input.setTagValue("LAUNCHSCRIPT", ls.c_str());
    input.setTagValue("UI_TITLE", "Chosen title");
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(input);
    EXPECT_EQ(PlatformImpl::getUITitle(), "Chosen title");
    files.load(true);
    // The embedded instructions are parsed but the input file's run.
    ASSERT_NE(files.getFileAt(0)->getTagFile(), nullptr);
    files.getInstructions()->execute();
    EXPECT_EQ(Launcher::getStringVariable(1), "mine");
    EXPECT_EQ(PlatformImpl::getUITitle(), "Chosen title");
}

// load(input) needs no launcher file; a launch script alone sets the title from its DESC.
TEST_F(LauncherInputFilesTest, InputFileLaunchScriptSetsTheTitleFromItsDescription) {
    std::string ls = dir.write("mine.ls", "DESC:  From the script\nCOMMAND:  java\n");
    TagFile input;
    input.setTagValue("LAUNCHSCRIPT", ls.c_str());
    LauncherInputFiles files;
    files.load(input);
    EXPECT_NE(files.getLaunchScript(), nullptr);
    EXPECT_EQ(PlatformImpl::getUITitle(), "From the script");
}

// The missing descriptor throws while loadTagFile reads it.
TEST_F(LauncherInputFilesTest, InputFileNamingAMissingTagFileFails) {
    TagFile input;
    input.appendTagValue("JVM", dir.file("missing.jvm").c_str());
    LauncherInputFiles files;
    try {
        files.load(input);
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to load input file: " + dir.file("missing.jvm")).c_str());
    }
}

// The two embedded descriptors join in index order, a.jvm first.
TEST_F(LauncherInputFilesTest, EmbeddedJVMDescriptorsJoinTheSetInIndexOrder) {
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(true);
    ASSERT_EQ(files.getJVMFiles().getJVMFileCount(), 2);
    EXPECT_EQ(files.getJVMFiles().getJVMFile(0)->getTagValue("DESC"), "first jvm");
    EXPECT_EQ(files.getJVMFiles().getJVMFile(1)->getTagValue("DESC"), "second jvm");
}

// The input file's JVM key fixes the set, so load(true) adds no embedded descriptors.
TEST_F(LauncherInputFilesTest, InputFileJVMsReplaceTheEmbeddedOnes) {
    std::string mine = dir.write("mine.jvm", "JVM_EXE:  bin/java\nDESC:  mine\n");
    TagFile input;
    input.appendTagValue("JVM", mine.c_str());
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(input);
    files.load(true);
    ASSERT_EQ(files.getJVMFiles().getJVMFileCount(), 1);
    EXPECT_EQ(files.getJVMFiles().getJVMFile(0)->getTagValue("DESC"), "mine");
}

// The empty value is skipped but still fixes the set, which stays empty.
TEST_F(LauncherInputFilesTest, InputFileJVMKeyWithOnlyEmptyValuesLeavesTheSetEmpty) {
    TagFile input;
    input.appendTagValue("JVM", "");
    useLauncherFile(LauncherFileFixture::build(setupFiles));
    LauncherInputFiles files;
    files.load(input);
    files.load(true);
    EXPECT_EQ(files.getJVMFiles().getJVMFileCount(), 0);
}

// A second load(input) on the same object applies the pair; the values keep their quotes.
TEST_F(LauncherInputFilesTest, VerifyClassIsTakenOnlyWithBothDirectoryAndName) {
    TagFile dirOnly;
    dirOnly.setTagValue("VERIFY_CLASS_DIR", "\"/opt/verify\"");
    LauncherInputFiles files;
    files.load(dirOnly);
    EXPECT_EQ(files.getJVMFiles().getVerifyClassDir(), "");

    TagFile both;
    both.setTagValue("VERIFY_CLASS_DIR", "\"/opt/verify\"");
    both.setTagValue("VERIFY_CLASS_NAME", "\"Verify\"");
    files.load(both);
    EXPECT_EQ(files.getJVMFiles().getVerifyClassDir(), "\"/opt/verify\"");
    EXPECT_EQ(files.getJVMFiles().getVerifyClassName(), "\"Verify\"");
}

TEST_F(LauncherInputFilesTest, LoadTagFileKeepsWhatItRead) {
    std::string path = dir.write("x.tag", "A:  1\n");
    LauncherInputFiles files;
    // The returned reference is to the TagFile the object now keeps.
    TagFile& tagFile = files.loadTagFile(path.c_str());
    EXPECT_EQ(tagFile.getTagValue("A", 0), "1");
    EXPECT_EQ(tagFile.getFileName(), path.c_str());
}

}  // namespace
