// Packing a launcher file from the real launcher program and files on disk.
#include "launcher_packer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "base/file_ptr.h"
#include "base/launcher_exception.h"
#include "payload/file_index_entry.h"
#include "payload/launcher_file_fixture.h"
#include "payload/launcher_layout.h"
#include "testing/temp_dir.h"

namespace {

using File = LauncherFileFixture::File;

class LauncherPackerTest : public ::testing::Test {
protected:
    // The message of the LauncherException that packing `arguments` throws.
    std::string packFailure(const std::vector<std::string>& arguments, const std::string& launcher = LAUNCHER_BINARY) {
        // Every step is inside the try, so an error from addArgument or from write becomes the
        // returned message.
        try {
            LauncherPacker packer;
            for (const std::string& a : arguments)
                packer.addArgument(a);
            packer.write(launcher, output());
        } catch (const LauncherException& e) {
            return e.message().str();
        }
        // Marks success; tests expecting no exception compare against this text.
        return "no exception";
    }
    std::string output() const { return dir.file("setup.bin"); }

    // Names in the test directory, to see that nothing was left behind.
    std::vector<std::string> listing() const {
        // "." and ".." are skipped and the names sorted, so the comparison does not depend on
        // readdir's order.
        std::vector<std::string> names;
        DIR* d = ::opendir(dir.path().c_str());
        while (struct dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

// Ids: jvm gives 7, so instructions gets 0 and the jar, whose type is given by number ("3"), gets
// 1, the smallest id still free.
TEST_F(LauncherPackerTest, WritesProgramFilesIndexAndTrailerExactly) {
    std::string ins = dir.write("setup.ins", "INSTRUCTIONS:  LAUNCH\n");
    std::string jvm = dir.write("a.jvm", "JVM_EXE:  bin/java\n");
    // The explicit length 12 keeps the two embedded NUL bytes; without it the string would end at
    // the first one.
    std::string jar = dir.write("app.jar", std::string("PK\3\4\0\0binary", 12));
    LauncherPacker packer;
    packer.addArgument("instructions=" + ins);
    packer.addArgument("jvm:7=" + jvm);
    packer.addArgument("3=" + jar);
    packer.write(LAUNCHER_BINARY, output());
    // Each fixture entry is {type, id, stored name, data}, in argument order.
    EXPECT_EQ(TempDir::read(output()), LauncherFileFixture::build({{0, 0, "setup.ins", "INSTRUCTIONS:  LAUNCH\n"},
                                                                  {1, 7, "a.jvm", "JVM_EXE:  bin/java\n"},
                                                                  {3, 1, "app.jar", std::string("PK\3\4\0\0binary", 12)}}));
}

// Ids 1 and 0 are given on the first and fourth arguments, so the two in between get 2 and 3.
TEST_F(LauncherPackerTest, AssignedIdsSkipTheIdsGivenAnywhere) {
    std::vector<std::string> paths;
    for (const char* name : {"a", "b", "c", "d"})
        paths.push_back(dir.write(name, name));
    LauncherPacker packer;
    packer.addArgument("classpath:1=" + paths[0]);
    packer.addArgument("classpath=" + paths[1]);
    packer.addArgument("classpath=" + paths[2]);
    packer.addArgument("classpath:0=" + paths[3]);
    packer.write(LAUNCHER_BINARY, output());
    EXPECT_EQ(TempDir::read(output()),
              LauncherFileFixture::build({{3, 1, "a", "a"}, {3, 2, "b", "b"}, {3, 3, "c", "c"}, {3, 0, "d", "d"}}));
}

TEST_F(LauncherPackerTest, OutputIsExecutable) {
    std::string jar = dir.write("app.jar", "x");
    LauncherPacker packer;
    packer.addArgument("classpath=" + jar);
    packer.write(LAUNCHER_BINARY, output());
    struct stat st;
    ASSERT_EQ(::stat(output().c_str(), &st), 0);
    // 0100 is the owner-execute bit that write's fchmod sets.
    EXPECT_EQ(st.st_mode & 0100, 0100u);
}

TEST_F(LauncherPackerTest, MalformedArgumentsAreRefused) {
    struct Row {
        std::string argument;
        std::string message;
    } rows[] = {
        // no equals sign
        {"jvm", "expected TYPE[:ID]=FILE, got \"jvm\""},
        // no type
        {"=a.jvm", "expected TYPE[:ID]=FILE, got \"=a.jvm\""},
        // no file
        {"jvm=", "expected TYPE[:ID]=FILE, got \"jvm=\""},
        // unknown type names and numbers
        {"jar=a.jar", "unknown file type \"jar\" in \"jar=a.jar\": expected instructions, jvm, launchscript, "
                      "classpath, jvminstaller, verifyclass or 0-5"},
        {"6=a.jar", "unknown file type \"6\" in \"6=a.jar\": expected instructions, jvm, launchscript, classpath, "
                    "jvminstaller, verifyclass or 0-5"},
        // ids that are not a number from 0 to 2147483647
        {"jvm:x=a.jvm", "invalid file id in \"jvm:x=a.jvm\": expected a number from 0 to 2147483647"},
        {"jvm:-1=a.jvm", "invalid file id in \"jvm:-1=a.jvm\": expected a number from 0 to 2147483647"},
        {"jvm:2147483648=a.jvm",
         "invalid file id in \"jvm:2147483648=a.jvm\": expected a number from 0 to 2147483647"},
        {"jvm:=a.jvm", "invalid file id in \"jvm:=a.jvm\": expected a number from 0 to 2147483647"},
    };
    // Each row gets a fresh packer, and addArgument must throw before anything is added.
    for (const Row& row : rows) {
        LauncherPacker packer;
        try {
            packer.addArgument(row.argument);
            ADD_FAILURE() << "accepted " << row.argument;
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.message().str(), row.message);
        }
    }
}

TEST_F(LauncherPackerTest, InputFaultsAreRefusedAndNothingIsWritten) {
    std::string good = dir.write("good.jar", "x");
    // The second line has no colon, so the launcher's parser rejects it.
    std::string badTag = dir.write("bad.ls", "DESC: x\nno colon\n");
    // lib/good.jar has the same base name as good.jar, which gives the duplicate-name row.
    ASSERT_EQ(::mkdir(dir.file("lib").c_str(), 0755), 0);
    std::string other = dir.file("lib/good.jar");
    LauncherFileFixture::writeFile(other, "y");
    struct Row {
        std::vector<std::string> arguments;
        std::string message;
    } rows[] = {
        // a file that does not exist
        {{"classpath=" + dir.file("missing.jar")}, "cannot open " + dir.file("missing.jar") + ": No such file or directory"},
        // a directory
        {{"classpath=" + dir.file("lib")}, dir.file("lib") + " is not a regular file"},
        // a tag file that does not parse
        {{"launchscript=" + badTag},
         badTag + " is not a valid tag file: Syntax error in " + badTag +
             " at line 2 ==> Missing colon at the end of the tag name."},
        // two files with one base name
        {{"classpath=" + good, "classpath=" + other},
         "two files would be stored under the name \"good.jar\"; extraction would overwrite one with the other"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(packFailure(row.arguments), row.message);
    // Only the inputs remain: each row fails before mkstemp, so neither setup.bin nor a temporary
    // appears.
    EXPECT_EQ(listing(), (std::vector<std::string>{"bad.ls", "good.jar", "lib"}));
}

TEST_F(LauncherPackerTest, LauncherThatAlreadyCarriesAPayloadIsRefused) {
    // A fixture build already ends in an index and trailer, so the probe in write finds a payload.
    std::string packed = dir.write("packed.bin", LauncherFileFixture::build({{3, 1, "a.jar", "a"}}));
    std::string jar = dir.write("b.jar", "b");
    EXPECT_EQ(packFailure({"classpath=" + jar}, packed),
              packed + " already carries a payload; give the bare launcher program");
}

TEST_F(LauncherPackerTest, FailureLeavesAnExistingOutputUntouched) {
    LauncherFileFixture::writeFile(output(), "old output");
    // The missing input fails before the temporary is created, so the rename never happens.
    EXPECT_NE(packFailure({"classpath=" + dir.file("missing.jar")}), "no exception");
    // The old content survives because a failed write never reaches the rename.
    EXPECT_EQ(TempDir::read(output()), "old output");
}

// rename replaces the link itself, so the file it pointed at keeps its content and lstat shows a
// regular file at the output.
TEST_F(LauncherPackerTest, SymbolicLinkAtTheOutputIsReplacedNotWrittenThrough) {
    std::string victim = dir.write("victim", "precious");
    ASSERT_EQ(::symlink(victim.c_str(), output().c_str()), 0);
    std::string jar = dir.write("a.jar", "a");
    EXPECT_EQ(packFailure({"classpath=" + jar}), "no exception");
    EXPECT_EQ(TempDir::read(victim), "precious");
    struct stat st;
    ASSERT_EQ(::lstat(output().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The in-memory content gets id 1 because the jar already took 0.
TEST_F(LauncherPackerTest, ContentMadeInMemoryIsStoredUnderItsNameWithAnAssignedId) {
    std::string jar = dir.write("app.jar", "jar");
    LauncherPacker packer;
    packer.addArgument("classpath:0=" + jar);
    packer.addContent(0, "made.tag", "INSTRUCTIONS:  INITIALIZE_UI\n");
    // hasFileType sees memory content and files alike.
    EXPECT_TRUE(packer.hasFileType(0));
    EXPECT_FALSE(packer.hasFileType(1));
    packer.write(LAUNCHER_BINARY, output());
    EXPECT_EQ(TempDir::read(output()),
              LauncherFileFixture::build({{3, 0, "app.jar", "jar"}, {0, 1, "made.tag", "INSTRUCTIONS:  INITIALIZE_UI\n"}}));
}

TEST_F(LauncherPackerTest, ATagFileWhoseLastLineHasNoLineFeedIsStoredWithOne) {
    // Read from its part of the launcher file, the "/:" would otherwise run
    // into the archive stored after it and never close the block.
    std::string ins = dir.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:");
    std::string jvm = dir.write("a.jvm", "JVM_EXE:  bin/java\n");
    // An archive without a final line feed is not a tag type, so it is stored unchanged.
    std::string jar = dir.write("app.jar", "PK no line feed");
    LauncherPacker packer;
    packer.addArgument("instructions=" + ins);
    packer.addArgument("jvm=" + jvm);
    packer.addArgument("classpath=" + jar);
    // Type 2 content made in memory gets the line feed too.
    packer.addContent(2, "made.ls", "COMMAND:  /bin/true");
    packer.write(LAUNCHER_BINARY, output());
    // Only the tag files gain a line feed; one that has it and the archive
    // are stored as they are. (Compared as a truth: a diff of the whole
    // program would take minutes.)
    EXPECT_TRUE(TempDir::read(output()) == LauncherFileFixture::build({{0, 0, "setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"},
                                                                      {1, 1, "a.jvm", "JVM_EXE:  bin/java\n"},
                                                                      {3, 2, "app.jar", "PK no line feed"},
                                                                      {2, 3, "made.ls", "COMMAND:  /bin/true\n"}}));

    // The launcher reads each from its part of the file.
    FilePtr file(std::fopen(output().c_str(), "rb"));
    ASSERT_TRUE(file);
    FileIndexEntryPtrDeque index;
    // locatePayload finds the index from the trailer, and readFileIndex fills one entry per stored
    // file.
    LauncherLayout::readFileIndex(file.get(), SString(output().c_str()), LauncherLayout::locatePayload(file.get()),
                                  index);
    ASSERT_EQ(index.size(), 4u);
    for (unsigned i = 0; i < index.size(); ++i)
        index.at(i)->loadTagFile(file.get());
    ASSERT_NE(index.at(0)->getTagFile(), nullptr);
    // The value ends before "/:", so the block was closed within the file's own part.
    EXPECT_EQ(index.at(0)->getTagFile()->getTagValue("INSTRUCTIONS", 0), "ILAUNCH 1 0");
    // Entry 3 is the in-memory launch script, read back through its added line feed.
    EXPECT_EQ(index.at(3)->getTagFile()->getTagValue("COMMAND", 0), "/bin/true");
}

TEST_F(LauncherPackerTest, CheckNamesFilesAsGivenAndReportsTagFilesThatDoNotParse) {
    std::string bad = dir.write("bad.ls", "COMMAND: x\nno colon\n");
    std::string openQuote = dir.write("open.tag", "JVM_EXE: bin/java\nDESC: \"Java\n");
    LauncherPacker packer;
    packer.addArgument("launchscript=" + bad);
    packer.addArgument("jvm=" + openQuote);
    // Non-tag content gets no parse and adds no finding here.
    packer.addContent(FILE_TYPE_VERIFY_CLASS, "JVMVerify.class", "class");
    // JMP0 names a label that does not exist, which PayloadChecker reports against the file and
    // line.
    packer.addContent(0, "made.tag", "INSTRUCTIONS:\n  JMP0 1 missing\n/:\n");
    std::vector<std::string> findings;
    for (const PayloadChecker::Finding& finding : packer.check("setup.bin"))
        findings.push_back(PayloadChecker::format(finding));
    // Parse errors come first, in argument order, then the checker's findings.
    EXPECT_EQ(findings, (std::vector<std::string>{
                            "error: Syntax error in " + bad +
                                " at line 2 ==> Missing colon at the end of the tag name.",
                            // the launcher's text names no file here, so the finding does
                            openQuote + ": error: Expected double quote to end argument near 7",
                            "made.tag:2: error: Label not found (missing)",
                        }));
}

TEST_F(LauncherPackerTest, CheckOfAFileThatIsNotThereThrows) {
    LauncherPacker packer;
    packer.addArgument("jvm=" + dir.file("missing.tag"));
    try {
        // openInput throws for the missing path, so check reports this as an exception rather than
        // a finding.
        packer.check("setup.bin");
        ADD_FAILURE() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "cannot open " + dir.file("missing.tag") + ": No such file or directory");
    }
}

// With no inputs, the output is the launcher followed by an index of count 0 and the trailer.
TEST_F(LauncherPackerTest, NoFilesGiveAnEmptyIndex) {
    LauncherPacker packer;
    packer.write(LAUNCHER_BINARY, output());
    EXPECT_EQ(TempDir::read(output()), LauncherFileFixture::build({}));
}

}  // namespace
