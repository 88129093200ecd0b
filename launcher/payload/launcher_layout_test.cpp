// The launcher file layout: encoding, locating the payload, reading the index,
// the program's own size and the names that may be extracted.
#include "payload/launcher_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/launcher_exception.h"
#include "payload/launcher_file_fixture.h"
#include "testing/temp_dir.h"

namespace {

// Builds a byte string from small integers, each narrowed to one char, so that expected encodings
// can be written byte by byte; bytes({0, 2, 'a'}) is three bytes long.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Stores `value` in `size` bytes at `pos`, in the given byte order.
void put(std::string& image, std::size_t pos, unsigned long long value, int size, bool bigEndian) {
    // For size 4 in big-endian order, byte i takes shift 24, 16, 8 and then 0, so the most
    // significant byte lands at pos; little-endian reverses this, so 52 in four bytes becomes 52,
    // 0, 0, 0. The caller keeps pos + size within the image, since operator[] never grows it.
    for (int i = 0; i < size; ++i) {
        int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        image[pos + i] = static_cast<char>((value >> shift) & 0xFF);
    }
}

// Each test gets its own temporary directory. Teardown closes only the file that open last
// returned, so a test that opens several files closes and clears m_file itself.
class LauncherLayoutTest : public ::testing::Test {
protected:
    // Opens bytes written to a file in the test directory.
    FILE* open(const std::string& content) {
        std::string path = dir.write("file.bin", content);
        m_file = std::fopen(path.c_str(), "rb");
        return m_file;
    }
    void TearDown() override {
        if (m_file != nullptr)
            std::fclose(m_file);
    }

    // The message of the LauncherException that locatePayload throws on `content`.
    std::string locateFailure(const std::string& content) {
        // A missing throw comes back as the text "no exception", so the comparison fails with a
        // readable message instead of the test aborting.
        try {
            LauncherLayout::locatePayload(open(content));
        } catch (const LauncherException& e) {
            return e.message().str();
        }
        return "no exception";
    }

    TempDir dir;
    FILE* m_file = nullptr;
};

TEST_F(LauncherLayoutTest, EntryIsTypeIdLengthOffsetNameLengthAndNameBigEndian) {
    // Type 3 takes one byte, the id, length and offset four bytes each, and the name length two: 1
    // + 4 + 4 + 4 + 2 = 15 bytes, which is entryHeaderSize, before the two name bytes.
    EXPECT_EQ(LauncherLayout::encodeEntry(3, 0x01020304, 5, 0x0A0B0C0D, "ab"),
              bytes({3, 1, 2, 3, 4, 0, 0, 0, 5, 0x0A, 0x0B, 0x0C, 0x0D, 0, 2, 'a', 'b'}));
}

TEST_F(LauncherLayoutTest, TrailerIsIndexOffsetAndIdentification) {
    // The index offset comes first and the identification value last, so a file that carries a
    // payload always ends in 0xCA 0x82 0xCA 0x82.
    EXPECT_EQ(LauncherLayout::encodeTrailer(0x12345678), bytes({0x12, 0x34, 0x56, 0x78, 0xCA, 0x82, 0xCA, 0x82}));
    EXPECT_EQ(LauncherLayout::encodeFileCount(2), bytes({0, 0, 0, 2}));
}

TEST_F(LauncherLayoutTest, LocatesTheIndexOfAWellFormedFile) {
    long indexOffset = 0;
    // The fixture writes the program followed by one type 0 entry and reports through the pointer
    // where it put the index.
    std::string content = LauncherFileFixture::build({{0, 1, "a.ins", "INSTRUCTIONS: x\n"}},
                                                     LauncherFileFixture::programBytes(), &indexOffset);
    FILE* f = open(content);
    EXPECT_EQ(LauncherLayout::locatePayload(f), indexOffset);
    // locatePayload also leaves the file positioned at the index, not only returning its offset.
    EXPECT_EQ(std::ftell(f), indexOffset);
    FileIndexEntryPtrDeque index;
    // An empty file name is enough here, because the entries are only read and never extracted.
    LauncherLayout::readFileIndex(f, SString(), indexOffset, index);
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index.at(0)->getFileName(), "a.ins");
    // The first embedded file starts right after the program bytes.
    EXPECT_EQ(index.at(0)->getOffset(), static_cast<long>(LauncherFileFixture::programBytes().size()));
}

TEST_F(LauncherLayoutTest, BareLauncherProgramHasNoPayload) {
    // The program's own ELF headers account for every byte of the file, so the missing trailer
    // means no payload (-1) rather than damage.
    EXPECT_EQ(LauncherLayout::locatePayload(open(LauncherFileFixture::programBytes())), -1);
}

TEST_F(LauncherLayoutTest, FileThatIsNoProgramAndHasNoTrailerHasNoPayload) {
    // A file that is neither ELF nor ends in a trailer also yields -1 and does not throw.
    EXPECT_EQ(LauncherLayout::locatePayload(open("just some text, no payload")), -1);
}

TEST_F(LauncherLayoutTest, FileShorterThanTheTrailerIsNoLauncherFormat) {
    // Seven bytes are one short of trailerSize, so no trailer can even be read.
    EXPECT_EQ(locateFailure("1234567"), "Invalid launcher format.");
}

TEST_F(LauncherLayoutTest, NegativeIndexOffsetIsInvalid) {
    // The offset field is signed, so -1 is encoded as four 0xFF bytes and rejected when it is read
    // back.
    EXPECT_EQ(locateFailure(LauncherFileFixture::programBytes() + LauncherLayout::encodeTrailer(-1)),
              "Invalid file index offset.");
}

TEST_F(LauncherLayoutTest, IndexOffsetPastTheEndFailsReadingTheCount) {
    // size covers the whole file, the program plus the 8-byte trailer. locatePayload accepts an
    // offset 1000 bytes past that end; the fault only shows when readFileIndex seeks there and
    // cannot read the four count bytes.
    const long size = static_cast<long>(LauncherFileFixture::programBytes().size()) + 8;
    FILE* f = open(LauncherFileFixture::programBytes() + LauncherLayout::encodeTrailer(size + 1000));
    long offset = LauncherLayout::locatePayload(f);
    EXPECT_EQ(offset, size + 1000);
    FileIndexEntryPtrDeque index;
    try {
        LauncherLayout::readFileIndex(f, SString(), offset, index);
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Unable to read the file count.");
    }
}

TEST_F(LauncherLayoutTest, ProgramFollowedByBytesWithoutTrailerIsReportedDamaged) {
    // The ten trailing bytes are enough for a trailer, but their last four are not the
    // identification value. The message counts the bytes that lie beyond the end of the program
    // image.
    EXPECT_EQ(locateFailure(LauncherFileFixture::programBytes() + "0123456789"),
              "The launcher file is incomplete or damaged: 10 bytes follow the program, but they do not end with a "
              "file index trailer.");
}

TEST_F(LauncherLayoutTest, ProgramCutShortIsReportedDamaged) {
    const std::string& program = LauncherFileFixture::programBytes();
    // The shortfall is the image end given by the ELF headers minus the file size, here exactly
    // the 100 bytes cut off.
    EXPECT_EQ(locateFailure(program.substr(0, program.size() - 100)),
              "The launcher file is incomplete or damaged: it ends 100 bytes before the end of the program.");
}

TEST_F(LauncherLayoutTest, ReadFileIndexKeepsTheEntriesBeforeAFault) {
    // The count promises three entries, but the third one starts with type byte 9, outside 0 to 5.
    // The two entries decoded before it stay in the index.
    std::string raw = LauncherLayout::encodeFileCount(3) + LauncherLayout::encodeEntry(3, 1, 0, 0, "a.jar") +
                      LauncherLayout::encodeEntry(3, 2, 0, 0, "b.jar") + bytes({9});
    FILE* f = open(LauncherFileFixture::withRawIndex(raw));
    long offset = LauncherLayout::locatePayload(f);
    FileIndexEntryPtrDeque index;
    try {
        LauncherLayout::readFileIndex(f, SString(), offset, index);
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Invalid file type in file index.");
    }
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index.at(1)->getFileName(), "b.jar");
}

TEST_F(LauncherLayoutTest, CountOfZeroOrLessMeansNoEntries) {
    // Both 0 and a negative signed count give an empty index, not a count read as a huge number.
    for (long count : {0L, -5L}) {
        FILE* f = open(LauncherFileFixture::withRawIndex(LauncherLayout::encodeFileCount(count)));
        FileIndexEntryPtrDeque index;
        LauncherLayout::readFileIndex(f, SString(), LauncherLayout::locatePayload(f), index);
        EXPECT_EQ(index.size(), 0) << count;
        // Closed on every pass, because open replaces m_file without closing the previous file.
        std::fclose(m_file);
        m_file = nullptr;
    }
}

TEST_F(LauncherLayoutTest, ProgramImageEndOfTheRealLauncherIsItsSize) {
    const std::string& program = LauncherFileFixture::programBytes();
    // The real launcher's headers describe exactly its bytes. That is what lets locatePayload tell
    // trailing bytes apart from the program itself.
    EXPECT_EQ(LauncherLayout::programImageEnd(open(program)), static_cast<long>(program.size()));
}

TEST_F(LauncherLayoutTest, ProgramImageEndOfA32BitLittleEndianProgramCountsItsSegments) {
    // 32-bit little-endian: the program header table starts at 52, right after the 52-byte ELF
    // header. Its one 32-byte entry has p_offset 0 and p_filesz 300, so it covers bytes 0 to 300
    // and the image ends at 300.
    std::string image(300, '\0');
    image.replace(0, 7, bytes({0x7F, 'E', 'L', 'F', 1, 1, 1}));
    put(image, 28, 52, 4, false);   // e_phoff
    put(image, 40, 52, 2, false);   // e_ehsize
    put(image, 42, 32, 2, false);   // e_phentsize
    put(image, 44, 1, 2, false);    // e_phnum
    put(image, 52 + 4, 0, 4, false);    // p_offset
    put(image, 52 + 16, 300, 4, false); // p_filesz
    EXPECT_EQ(LauncherLayout::programImageEnd(open(image)), 300);
}

TEST_F(LauncherLayoutTest, ProgramImageEndOfA64BitBigEndianProgramCountsItsSectionsButNotNobits) {
    // 64-bit big-endian: the section header table at 64 holds three 64-byte entries and ends at
    // 256. The progbits section at 256 with size 100 ends at 356. The nobits section would reach
    // 5356 but occupies no file bytes, so the result is 356, the size of the image.
    std::string image(356, '\0');
    image.replace(0, 7, bytes({0x7F, 'E', 'L', 'F', 2, 2, 1}));
    put(image, 40, 64, 8, true);  // e_shoff
    put(image, 52, 64, 2, true);  // e_ehsize
    put(image, 58, 64, 2, true);  // e_shentsize
    put(image, 60, 3, 2, true);   // e_shnum: null, progbits, nobits
    put(image, 128 + 4, 1, 4, true);      // progbits: sh_type
    put(image, 128 + 24, 256, 8, true);   //           sh_offset
    put(image, 128 + 32, 100, 8, true);   //           sh_size
    put(image, 192 + 4, 8, 4, true);      // nobits:   sh_type
    put(image, 192 + 24, 356, 8, true);   //           sh_offset
    put(image, 192 + 32, 5000, 8, true);  //           sh_size (occupies no file bytes)
    EXPECT_EQ(LauncherLayout::programImageEnd(open(image)), 356);
}

TEST_F(LauncherLayoutTest, ProgramImageEndOfSomethingElseIsMinusOne) {
    EXPECT_EQ(LauncherLayout::programImageEnd(open("#!/bin/sh\necho not elf\n")), -1);
    // Only three bytes of the four-byte ELF magic, so this too is not ELF.
    EXPECT_EQ(LauncherLayout::programImageEnd(open("\x7F" "EL")), -1);
}

TEST_F(LauncherLayoutTest, ProgramTargetReadsClassByteOrderOsAbiAndMachine) {
    struct Row {
        std::vector<int> ident; // the first eight bytes
        std::vector<int> machine; // bytes 18 and 19
        bool elf;
        int bits;
        bool bigEndian;
        unsigned osAbi;
        unsigned machineNumber;
    } rows[] = {
        // 64-bit little-endian x86-64 (62)
        {{0x7F, 'E', 'L', 'F', 2, 1, 1, 0}, {62, 0}, true, 64, false, 0, 62},
        // 64-bit big-endian s390 (22) with the Linux OS ABI (3)
        {{0x7F, 'E', 'L', 'F', 2, 2, 1, 3}, {0, 22}, true, 64, true, 3, 22},
        // 32-bit little-endian ARM (40)
        {{0x7F, 'E', 'L', 'F', 1, 1, 1, 0}, {40, 0}, true, 32, false, 0, 40},
        // an unknown class
        {{0x7F, 'E', 'L', 'F', 3, 1, 1, 0}, {62, 0}, false, 0, false, 0, 0},
        // an unknown byte order
        {{0x7F, 'E', 'L', 'F', 2, 0, 1, 0}, {62, 0}, false, 0, false, 0, 0},
        // no ELF at all
        {{'#', '!', '/', 'b', 'i', 'n', '/', 's'}, {'h', '\n'}, false, 0, false, 0, 0},
    };
    for (const Row& row : rows) {
        // 64 zero bytes are enough for a 64-bit ELF header; only the identification bytes and the
        // machine field are set.
        std::string image(64, '\0');
        for (std::size_t i = 0; i < row.ident.size(); ++i)
            image[i] = static_cast<char>(row.ident[i]);
        // e_machine is read in the header's own byte order: 62, 0 in little-endian is 62, and 0,
        // 22 in big-endian is 22.
        image[18] = static_cast<char>(row.machine[0]);
        image[19] = static_cast<char>(row.machine[1]);
        LauncherLayout::ProgramTarget target{};
        // The machine number is streamed to show which row failed; every non-ELF row shares the
        // value 0.
        ASSERT_EQ(LauncherLayout::programTarget(open(image), target), row.elf) << row.machineNumber;
        std::fclose(m_file);
        m_file = nullptr;
        if (!row.elf)
            continue;
        EXPECT_EQ(target.bits, row.bits);
        EXPECT_EQ(target.bigEndian, row.bigEndian);
        EXPECT_EQ(target.osAbi, row.osAbi);
        EXPECT_EQ(target.machine, row.machineNumber);
    }
    // A header cut off before the machine field.
    LauncherLayout::ProgramTarget target{};
    // The explicit length of 18 keeps the embedded zero bytes. The data stops before byte 19 of
    // the machine field, so the result is false even though the magic, class and byte order are
    // valid.
    EXPECT_FALSE(LauncherLayout::programTarget(open(std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\0\0", 18)), target));
}

TEST_F(LauncherLayoutTest, EntryNamesThatMayBeExtracted) {
    // Names that stay below the target directory.
    for (const char* name : {"a.jar", "lib/a.jar", "..a", "a..", "a/..b/c", "./a.jar"})
        EXPECT_EQ(LauncherLayout::checkEntryName(name), "") << name;
}

TEST_F(LauncherLayoutTest, EntryNamesThatMayNotBeExtracted) {
    struct Row {
        const char* name;
        const char* message;
    } rows[] = {
        // empty
        {"", "A file in the file index has an empty name."},
        // absolute
        {"/etc/passwd", "The file name /etc/passwd in the file index is an absolute path; refusing to extract it."},
        // parent at the start, in the middle, alone, at the end
        {"../x", "The file name ../x in the file index has a \"..\" component that leaves the target directory; "
                 "refusing to extract it."},
        {"a/../../x", "The file name a/../../x in the file index has a \"..\" component that leaves the target "
                      "directory; refusing to extract it."},
        {"..", "The file name .. in the file index has a \"..\" component that leaves the target directory; "
               "refusing to extract it."},
        {"a/..", "The file name a/.. in the file index has a \"..\" component that leaves the target directory; "
                 "refusing to extract it."},
        // no file name at the end
        {"dir/", "The file name dir/ in the file index names a directory; refusing to extract it."},
        {".", "The file name . in the file index names a directory; refusing to extract it."},
    };
    // Each message names the offending entry. A trailing slash or a lone "." leaves no file name
    // to extract.
    for (const Row& row : rows)
        EXPECT_EQ(LauncherLayout::checkEntryName(row.name), row.message) << row.name;
}

TEST_F(LauncherLayoutTest, FileTypesByNameOrNumber) {
    const char* names[] = {"instructions", "jvm", "launchscript", "classpath", "jvminstaller", "verifyclass"};
    // Each type number from 0 to 5 parses both from its name and from its single digit.
    for (int type = 0; type < 6; ++type) {
        EXPECT_STREQ(LauncherLayout::fileTypeName(type), names[type]);
        EXPECT_EQ(LauncherLayout::parseFileType(names[type]), type);
        EXPECT_EQ(LauncherLayout::parseFileType(std::to_string(type).c_str()), type);
    }
    // Not types: out of range, other case, empty, more than a digit.
    for (const char* text : {"6", "-1", "JVM", "", "01", "jar"})
        EXPECT_EQ(LauncherLayout::parseFileType(text), -1) << text;
    // fileTypeName gives null on both sides of the range 0 to 5.
    EXPECT_EQ(LauncherLayout::fileTypeName(6), nullptr);
    EXPECT_EQ(LauncherLayout::fileTypeName(-1), nullptr);
}

}  // namespace
