// Listing and checking launcher files built from the real launcher program.
#include "launcher_inspector.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/file_ptr.h"
#include "base/launcher_exception.h"
#include "payload/launcher_file_fixture.h"
#include "payload/launcher_layout.h"
#include "target_platform.h"
#include "testing/temp_dir.h"

namespace {

using File = LauncherFileFixture::File;

// Each case writes setup.bin into a fresh TempDir; program is the size of the real launcher
// program, which is where the data of built files begins.
class LauncherInspectorTest : public ::testing::Test {
protected:
    std::string write(const std::string& content) { return dir.write("setup.bin", content); }

    struct CheckResult {
        bool good;
        std::string out;
        std::string problems;
    };
    CheckResult check(const std::string& content) {
        std::string path = write(content);
        std::ostringstream out, problems;
        bool good = LauncherInspector(path).check(out, problems);
        return {good, out.str(), problems.str()};
    }

    // What list says first about a file starting with the real launcher program.
    static std::string platformLine() {
        std::string description;
        FilePtr file(std::fopen(LAUNCHER_BINARY, "rb"));
        const std::string platform = TargetPlatform::ofProgram(file.get(), description);
        return "platform: " + platform + " (" + description + ")\n";
    }

    TempDir dir;
    const long program = static_cast<long>(LauncherFileFixture::programBytes().size());
};

TEST_F(LauncherInspectorTest, ListPrintsThePlatformAndTypeIdLengthOffsetAndName) {
    // The data is packed in order after the program: setup.ins has 5 bytes at program, and jre.bin
    // has 2 bytes at program + 5.
    std::string path = write(LauncherFileFixture::build({{0, 3, "setup.ins", "A: 1\n"}, {4, 12, "jre.bin", "xy"}}));
    std::ostringstream out;
    LauncherInspector(path).list(out);
    char expected[512];
    // The literal space before %10ld makes the 11-character column that setw(11) produces.
    std::snprintf(expected, sizeof expected,
                  "%s"
                  "TYPE                     ID     LENGTH     OFFSET  NAME\n"
                  "0 instructions            3          5 %10ld  setup.ins\n"
                  "4 jvminstaller           12          2 %10ld  jre.bin\n",
                  platformLine().c_str(), program, program + 5);
    EXPECT_EQ(out.str(), expected);
}

TEST_F(LauncherInspectorTest, ListOfABareLauncherSaysThereIsNoPayload) {
    std::string path = write(LauncherFileFixture::programBytes());
    std::ostringstream out;
    LauncherInspector(path).list(out);
    EXPECT_EQ(out.str(), platformLine() + path + " carries no payload\n");
}

TEST_F(LauncherInspectorTest, ListOfAFileWithoutAProgramSaysItsPlatformIsUnknown) {
    std::string path = write(LauncherFileFixture::build({{3, 0, "a.jar", "jar"}}, "#!/bin/sh\n"));
    std::ostringstream out;
    LauncherInspector(path).list(out);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n') + 1), "platform: unknown (not an ELF program)\n");
}

TEST_F(LauncherInspectorTest, ListOfAnUnreadableIndexThrowsItsMessage) {
    // When the index's single entry cannot be read, list throws the reader's message instead of
    // printing part of a table.
    std::string path = write(LauncherFileFixture::withRawIndex(LauncherLayout::encodeFileCount(1) + "\x09"));
    std::ostringstream out;
    try {
        LauncherInspector(path).list(out);
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Invalid file type in file index.");
    }
}

TEST_F(LauncherInspectorTest, CheckOfAGoodFileSaysOK) {
    // Instructions, a descriptor, a jar and a verify class together leave PayloadChecker with
    // nothing to report.
    CheckResult r = check(LauncherFileFixture::build(
        {{0, 0, "setup.ins", "INSTRUCTIONS:  LAUNCH @S2@ 0\n"},
         {1, 1, "a.jvm", "JVM_EXE: bin/java\nJVM_PROPERTIES: java.class.version=...\n"},
         {3, 2, "app.jar", "jar"},
         {5, 3, "JVMVerify.class", "class"}}));
    EXPECT_TRUE(r.good);
    EXPECT_EQ(r.out, dir.file("setup.bin") + ": OK, 4 files\n");
    EXPECT_EQ(r.problems, "");
}

TEST_F(LauncherInspectorTest, CheckReadsTheFilesAsTheLauncherWould) {
    const std::string path = dir.file("setup.bin");
    struct Row {
        std::vector<File> files;
        bool good;
        std::string problems;
    } rows[] = {
        // an error in the instructions, at its line: no summary
        {{{0, 0, "setup.ins", "INSTRUCTIONS:\n  GOTO nowhere\n/:\n"}},
         false,
         path + ": setup.ins:2: error: Label not found (nowhere)\n"},
        // a warning only: the file is good
        {{{0, 0, "setup.ins", "INSTRUCTIONS:  INITIALIZE_UI\nTITLE: x\n"}},
         true,
         path + ": setup.ins:2: warning: tag TITLE is not read: an instructions file holds only INSTRUCTIONS\n"},
        // descriptors without a verify class: about the launcher file as a whole
        {{{1, 0, "a.jvm", "JVM_EXE: bin/java\nJVM_PROPERTIES: java.class.version=...\n"}},
         false,
         path + ": error: JVM descriptors are packed but no verify class: the launcher could verify no JVM, and "
                "every search would end in \"No matching JVM was found.\" (pack verifyclass=JVMVerify.class)\n"},
    };
    for (const Row& row : rows) {
        CheckResult r = check(LauncherFileFixture::build(row.files));
        EXPECT_EQ(r.good, row.good) << row.problems;
        EXPECT_EQ(r.problems, row.problems);
        // The summary line is printed only for a good file; a warning alone still allows it.
        EXPECT_EQ(r.out, row.good ? path + ": OK, 1 file\n" : "");
    }
}

TEST_F(LauncherInspectorTest, CheckReportsEveryFault) {
    const std::string& programBytes = LauncherFileFixture::programBytes();
    const std::string path = dir.file("setup.bin");
    // Data for the entries, then the index; the entries point where the row says.
    const std::string data = "INSTRUCTIONS:\n  LAUNCH\n";  // a block without its completer
    // Lays out program, data, count, raw entries, and a trailer that points at the index, so each
    // entry can claim any offset.
    auto fileWith = [&](const std::string& entries, long count) {
        std::string out = programBytes + data;
        long index = static_cast<long>(out.size());
        out += LauncherLayout::encodeFileCount(count) + entries + LauncherLayout::encodeTrailer(index);
        return out;
    };
    const long dataAt = program;
    // Its first entry's data starts 50 bytes before the end of the file and is 100 bytes long.
    const long faultsSize = static_cast<long>(fileWith(std::string(4 * 15 + 5 + 8 + 5 + 9, 'x'), 4).size());
    const std::string faults = fileWith(LauncherLayout::encodeEntry(3, 0, 100, faultsSize - 50, "a.jar") +
                                            LauncherLayout::encodeEntry(3, 1, 1, dataAt, "../b.jar") +
                                            LauncherLayout::encodeEntry(3, 2, 1, dataAt, "a.jar") +
                                            LauncherLayout::encodeEntry(0, 3, static_cast<long>(data.size()), dataAt,
                                                                        "setup.ins"),
                                        4);
    // This confirms the placeholder length matched the encoded entries, so the offset faultsSize -
    // 50 is right.
    ASSERT_EQ(static_cast<long>(faults.size()), faultsSize);
    struct Row {
        std::string content;
        std::string problems;
    } rows[] = {
        // no payload at all
        {programBytes, path + ": no payload: the file does not end with the launcher identification value\n"},
        // a damaged download
        {programBytes + "xyz", path + ": The launcher file is incomplete or damaged: 3 bytes follow the program, but "
                                      "they do not end with a file index trailer.\n"},
        // an index that cannot be read
        {fileWith(LauncherLayout::encodeEntry(6, 0, 0, dataAt, "a"), 1), path + ": Invalid file type in file index.\n"},
        // data past the end, an unsafe name, a duplicate name, a tag file that does not parse
        {faults,
         path + ": entry 0 (a.jar): its data (100 bytes at " + std::to_string(faultsSize - 50) +
             ") runs past the end of the file (" + std::to_string(faultsSize) + " bytes)\n" +
         path + ": entry 1 (../b.jar): The file name ../b.jar in the file index has a \"..\" component that "
                    "leaves the target directory; refusing to extract it.\n" +
             path + ": entry 2 (a.jar): another entry has the same name; extraction would overwrite one with the "
                    "other\n" +
             path + ": entry 3 (setup.ins): Syntax error in setup.ins at line 1 ==> Missing /: tag completer.\n"},
        // data inside the program and over the index
        {fileWith(LauncherLayout::encodeEntry(3, 0, 10, 0, "a.jar") +
                      LauncherLayout::encodeEntry(3, 1, 10, dataAt + static_cast<long>(data.size()), "b.jar"),
                  2),
         path + ": entry 0 (a.jar): its data starts inside the program\n" + path +
             ": entry 1 (b.jar): its data overlaps the file index\n"},
    };
    // Every faulty file returns false and prints no summary line.
    for (const Row& row : rows) {
        CheckResult r = check(row.content);
        EXPECT_FALSE(r.good);
        EXPECT_EQ(r.problems, row.problems);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(LauncherInspectorTest, UnopenableFileIsAnError) {
    std::ostringstream out;
    try {
        LauncherInspector(dir.file("missing.bin")).list(out);
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        // The message comes from Stream's constructor: the path followed by the strerror text.
        EXPECT_EQ(e.message().str(), "cannot open " + dir.file("missing.bin") + ": No such file or directory");
    }
}

}  // namespace
