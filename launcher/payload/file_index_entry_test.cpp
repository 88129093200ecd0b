// One file index entry: the number readers, loading an entry and extracting
// its data from a real launcher file.
#include "payload/file_index_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "base/launcher_exception.h"
#include "payload/launcher_file_fixture.h"
#include "payload/launcher_layout.h"
#include "platform/platform_impl.h"
#include "testing/forked_child.h"
#include "testing/temp_dir.h"

namespace {

// A read-only stream over bytes held in memory.
class ByteStream {
public:
    // The stream reads straight from the member copy `m_bytes`, which is declared before `m_file`
    // and so is built first and lives as long as the stream does.
    explicit ByteStream(const std::string& bytes) : m_bytes(bytes) {
        m_file = fmemopen(m_bytes.empty() ? nullptr : m_bytes.data(), m_bytes.empty() ? 1 : m_bytes.size(), "rb");
        if (m_bytes.empty())
            std::fgetc(m_file);  // an empty buffer is not allowed: start at its end instead
    }
    // The object owns the stream it opened, and the stream is closed once, here.
    ~ByteStream() { std::fclose(m_file); }
    FILE* get() const { return m_file; }

private:
    // Backing store for `m_file`; its data must outlive the stream.
    std::string m_bytes;
    FILE* m_file;
};

// Each value is cut to a char, so 0xFF becomes the byte 255 and lets a test spell out an entry
// byte by byte.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

class FileIndexEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before and after each test, so progress counted by one extraction never carries
        // into the next.
        PlatformImpl::resetForTesting();
        g_enableOutput = false;
    }
    void TearDown() override { PlatformImpl::resetForTesting(); }

    // Writes a launcher file holding `files`.
    std::string useLauncherFile(const std::vector<LauncherFileFixture::File>& files) {
        // Every call writes the same path, so within a loop each new launcher file replaces the
        // one before it.
        std::string path = dir.file("setup.bin");
        LauncherFileFixture::writeFile(path, LauncherFileFixture::build(files));
        return path;
    }

    // The index entries of the launcher file, read the launcher's way.
    std::unique_ptr<FileIndexEntryPtrDeque> readIndex(const std::string& path) {
        // The index is read the way the launcher reads it: find the payload's offset, then read
        // the entries that follow it, with the path passed along for extraction.
        auto index = std::make_unique<FileIndexEntryPtrDeque>();
        FILE* f = std::fopen(path.c_str(), "rb");
        long offset = LauncherLayout::locatePayload(f);
        LauncherLayout::readFileIndex(f, SString(path.c_str()), offset, *index);
        // Closing here is harmless, because extract() opens the launcher file again by its name
        // and loadTagFile() is given its own stream.
        std::fclose(f);
        return index;
    }

    TempDir dir;
};

// The four bytes are joined most significant first and then read as a signed 32-bit value; for
// example 0xFFFFFFFE becomes -2, and 0xCA82CA82 (3397569154) becomes 3397569154 - 4294967296 =
// -897398142.
TEST_F(FileIndexEntryTest, LoadLongValueReadsSignedBigEndian) {
    struct Row {
        std::string in;
        long expected;
    } rows[] = {
        {bytes({0x01, 0x02, 0x03, 0x04}), 0x01020304},  // most significant byte first
        {bytes({0xFF, 0xFF, 0xFF, 0xFE}), -2},          // two's complement
        {bytes({0x7F, 0xFF, 0xFF, 0xFF}), 2147483647},  // largest
        {bytes({0xCA, 0x82, 0xCA, 0x82}), -897398142},  // the identification value is negative as a field
    };
    for (const Row& row : rows) {
        ByteStream s(row.in);
        EXPECT_EQ(loadLongValue(s.get(), "short"), row.expected);
    }
}

TEST_F(FileIndexEntryTest, LoadLongValueWithFewerThanFourBytesThrowsTheGivenMessage) {
    // getBytes() returns 3, which is fewer than 4, so the caller's own message is thrown
    // unchanged.
    ByteStream s(bytes({0x01, 0x02, 0x03}));
    try {
        loadLongValue(s.get(), "Unable to load file id.");
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Unable to load file id.");
    }
}

// (0x01 << 8) | 0xFF = 511, and 0xFFFF read as a short is -1; a single byte left in the stream
// throws.
TEST_F(FileIndexEntryTest, LoadShortValueReadsSignedBigEndian) {
    struct Row {
        std::string in;
        short expected;
    } rows[] = {
        {bytes({0x00, 0xC8}), 200},  // a 200-byte name length
        {bytes({0x01, 0xFF}), 511},  // each byte in its own position
        {bytes({0xFF, 0xFF}), -1},   // signed
    };
    for (const Row& row : rows) {
        ByteStream s(row.in);
        EXPECT_EQ(loadShortValue(s.get(), "short"), row.expected);
    }
    ByteStream one(bytes({0x01}));
    EXPECT_THROW(loadShortValue(one.get(), "x"), LauncherException);
}

// getBytes() stops at EOF without failing, so the second call at the end returns 0 rather than
// throwing.
TEST_F(FileIndexEntryTest, GetBytesStopsAtTheEndOfTheStream) {
    ByteStream s("abc");
    char buffer[8] = {};
    EXPECT_EQ(getBytes(s.get(), buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer), "abc");
    EXPECT_EQ(getBytes(s.get(), buffer, 8), 0u);
}

// The defaults come from the member initializers: an id of -1, no tag file and an empty name.
TEST_F(FileIndexEntryTest, NewEntryHasNoTagFileAndIdMinusOne) {
    FileIndexEntry entry;
    EXPECT_EQ(entry.getFileId(), -1);
    EXPECT_EQ(entry.getTagFile(), nullptr);
    EXPECT_EQ(entry.getFileName(), "");
}

TEST_F(FileIndexEntryTest, LoadReadsEveryField) {
    // Type byte 3, then id 00 00 00 07 = 7, length 00 00 01 00 = 256, offset 00 00 00 02 = 2, name
    // length 00 05, then five name bytes. Reading 'r' next shows load() took exactly 1+4+4+4+2+5 =
    // 20 bytes.
    ByteStream s(bytes({3, 0, 0, 0, 7, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 'a', '.', 'j', 'a', 'r'}) + "rest");
    FileIndexEntry entry;
    entry.load(s.get());
    EXPECT_EQ(entry.getFileType(), 3);
    EXPECT_EQ(entry.getFileId(), 7);
    EXPECT_EQ(entry.getLength(), 256);
    EXPECT_EQ(entry.getOffset(), 2);
    EXPECT_EQ(entry.getFileName(), "a.jar");
    EXPECT_EQ(std::fgetc(s.get()), 'r');
}

// A 200-byte name fits easily in the signed 16-bit length, and the buffer is sized from that
// length plus one for the terminator.
TEST_F(FileIndexEntryTest, LoadReadsA200ByteName) {
    std::string name(200, 'n');
    ByteStream s(LauncherLayout::encodeEntry(5, 1, 2, 3, name.c_str()));
    FileIndexEntry entry;
    entry.load(s.get());
    EXPECT_EQ(entry.getFileName().length(), 200u);
    EXPECT_EQ(entry.getFileName(), name.c_str());
}

// load() refuses any type byte at or above LauncherLayout::fileTypeCount; the enum runs from 0 to
// 5, and 6 is refused with the same message as a missing type byte.
TEST_F(FileIndexEntryTest, LoadRejectsTypeSix) {
    ByteStream s(LauncherLayout::encodeEntry(6, 1, 2, 3, "x"));
    FileIndexEntry entry;
    try {
        entry.load(s.get());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Invalid file type in file index.");
    }
}

// The entry's fields lie at byte 0 (type), bytes 1 to 4 (id), 5 to 8 (length), 9 to 12 (offset)
// and 13 to 14 (name length). For example, keeping 4 bytes leaves 3 bytes of the id, so getBytes()
// returns 3 and the id's message is thrown.
TEST_F(FileIndexEntryTest, TruncatedEntryFailsWithTheFirstFieldThatIsIncomplete) {
    const std::string whole = LauncherLayout::encodeEntry(1, 2, 3, 4, "name");
    // An entry cut after `kept` bytes fails in the field that the cut falls into.
    struct Row {
        std::size_t kept;
        const char* message;
    } rows[] = {
        {0, "Invalid file type in file index."},        // nothing at all
        {1, "Unable to load file id."},                 // type only
        {4, "Unable to load file id."},                 // id cut
        {5, "Unable to load file length."},             // up to the id
        {8, "Unable to load file length."},             // length cut
        {9, "Unable to load offset to file bytes."},    // up to the length
        {12, "Unable to load offset to file bytes."},   // offset cut
        {13, "Unable to load the string value."},       // up to the offset
        {14, "Unable to load the string value."},       // name length cut
    };
    // Each row gets a fresh stream over its own prefix and a fresh entry.
    for (const Row& row : rows) {
        ByteStream s(whole.substr(0, row.kept));
        FileIndexEntry entry;
        try {
            entry.load(s.get());
            ADD_FAILURE() << "no exception after " << row.kept << " bytes";
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.message(), row.message) << row.kept << " bytes";
        }
    }
}

// "name.jar" has 8 bytes and the last 4 are dropped, so the loop meets EOF after "name". The
// zero-filled buffer ends the string there, and no exception is thrown.
TEST_F(FileIndexEntryTest, NameCutByTheEndOfTheStreamIsKeptShort) {
    std::string whole = LauncherLayout::encodeEntry(3, 2, 3, 4, "name.jar");
    ByteStream s(whole.substr(0, whole.size() - 4));
    FileIndexEntry entry;
    entry.load(s.get());
    EXPECT_EQ(entry.getFileName(), "name");
}

// A line feed ends the loop early, so the name is "ab" and "cd" is left unread in the stream.
TEST_F(FileIndexEntryTest, NameEndsAtALineFeedOrANul) {
    ByteStream feed(LauncherLayout::encodeEntry(3, 2, 3, 4, SString("ab\ncd", 5)));
    FileIndexEntry a;
    a.load(feed.get());
    EXPECT_EQ(a.getFileName(), "ab");

    // A NUL is stored like any other byte, and building the SString stops at it, so the name is
    // "ab" even though the loop read all five bytes.
    ByteStream nul(LauncherLayout::encodeEntry(3, 2, 3, 4, SString("ab\0cd", 5)) + "X");
    FileIndexEntry b;
    b.load(nul.get());
    EXPECT_EQ(b.getFileName(), "ab");
    // All five name bytes were consumed.
    EXPECT_EQ(std::fgetc(nul.get()), 'X');
}

// The name length 0x8000 read as a short is -32768, which the negative check refuses before any
// buffer is allocated.
TEST_F(FileIndexEntryTest, NegativeNameLengthIsRefused) {
    std::string raw = bytes({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x80, 0x00});
    ByteStream s(raw);
    FileIndexEntry entry;
    try {
        entry.load(s.get());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Invalid file name length in file index.");
    }
}

// Only entries whose type LauncherLayout::isTagFileType accepts get a TagFile; here types 0 and 2
// do, and type 3 keeps a null pointer.
TEST_F(FileIndexEntryTest, LoadTagFileParsesOnlyTypesZeroToTwo) {
    std::string path = useLauncherFile({{0, 1, "a.ins", "INSTRUCTIONS:\n  LAUNCH\n/:\n"},
                                        {2, 2, "a.ls", "DESC:  My installer\nCOMMAND: java\n"},
                                        {3, 3, "a.jar", "PK not a tag file"}});
    auto index = readIndex(path);
    FILE* f = std::fopen(path.c_str(), "rb");
    // Each TagFile is read from the entry's own offset and length, so one stream serves all the
    // entries whatever its position.
    for (long i = 0; i < index->size(); ++i)
        index->at(i)->loadTagFile(f);
    std::fclose(f);
    ASSERT_NE(index->at(0)->getTagFile(), nullptr);
    EXPECT_EQ(index->at(0)->getTagFile()->getTagValue("INSTRUCTIONS", 0), "LAUNCH");
    EXPECT_EQ(index->at(0)->getTagFile()->getFileName(), "a.ins");
    ASSERT_NE(index->at(1)->getTagFile(), nullptr);
    EXPECT_EQ(index->at(1)->getTagFile()->getTagValue("DESC", 0), "My installer");
    // The region ends where the next file starts: no tags of a.jar leak in.
    EXPECT_EQ(index->at(1)->getTagFile()->getTagValueCount("PK not a tag file"), 0u);
    EXPECT_EQ(index->at(2)->getTagFile(), nullptr);
}

// With length 0 the copy loop never runs and no blocks are reserved. Since nothing existed and
// copied equals the length, no truncate happens, and progressUnits() is never reached, so progress
// stays at 0.
TEST_F(FileIndexEntryTest, ExtractingAZeroByteEntryCreatesAnEmptyFile) {
    std::string path = useLauncherFile({{3, 1, "empty.jar", ""}});
    auto index = readIndex(path);
    PlatformImpl::setUIProgress(0);
    SString written = index->at(0)->extract(dir.path().c_str());
    EXPECT_EQ(written, (dir.path() + "/empty.jar").c_str());
    struct stat st;
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(ui_progress, 0);
}

// The tests take copyChunkSize as 61439, so 61440 bytes is 1 whole chunk with a remainder of 1,
// giving 2 units. The whole entry fits in one 16 MiB request.
TEST_F(FileIndexEntryTest, Extracting61440BytesWritesTwoChunksWithTwoProgressSteps) {
    std::string data(61440, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    std::string path = useLauncherFile({{3, 1, "big.jar", data}});
    auto index = readIndex(path);
    PlatformImpl::setUIProgress(0);
    SString written = index->at(0)->extract(dir.path().c_str());
    EXPECT_EQ(TempDir::read(written.c_str()), data);
    EXPECT_EQ(ui_progress, 2);
}

// 61439 / 61439 = 1 with no remainder and no early stop, so 1 unit.
TEST_F(FileIndexEntryTest, ExactlyOneChunkIsOneProgressStep) {
    std::string path = useLauncherFile({{3, 1, "one.jar", std::string(61439, 'x')}});
    auto index = readIndex(path);
    PlatformImpl::setUIProgress(0);
    index->at(0)->extract(dir.path().c_str());
    EXPECT_EQ(ui_progress, 1);
}

// The units follow from bytes copied, not from how many copy calls were made. 3 MiB + 5 = 3145733
// = 51 * 61439 + 12344, giving 52 units. When the source ends after 2 whole chunks, the early stop
// adds a third unit. In the last case, chunk + 4 bytes leaves a part chunk, giving 2.
TEST_F(FileIndexEntryTest, ProgressCountsOneUnitPerChunkOfBytesHoweverFewCallsCopyThem) {
    const long chunk = 61439;
    struct Case {
        long available; // bytes of the entry the launcher file holds
        long length;    // bytes the index claims
        int units;
    } cases[] = {
        {3 * 1024 * 1024 + 5, 3 * 1024 * 1024 + 5, 52}, // 51 full chunks and a part of one
        {2 * chunk, 2 * chunk, 2},                      // whole chunks only
        {2 * chunk, 2 * chunk + 100, 3},                // a third chunk finds the source's end
        {chunk + 4, chunk + 100, 2},                    // the source ends inside the second chunk
    };
    for (const Case& c : cases) {
        std::string data(static_cast<std::size_t>(c.available), '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 7 + i / 251);
        std::string path = useLauncherFile({{3, 1, "big.jar", data}});
        auto index = readIndex(path);
        FileIndexEntry& entry = *index->at(0);
        // The entry is made the last `available` bytes of the file.
        std::string whole = TempDir::read(path);
        // Placing the entry at the file's tail makes any read past `available` bytes hit the
        // source's end, which is how the claimed length is made larger than the data.
        entry.m_offset = static_cast<long>(whole.size()) - c.available;
        entry.m_length = c.length;
        PlatformImpl::setUIProgress(0);
        SString written = entry.extract(dir.path().c_str());
        EXPECT_EQ(TempDir::read(written.c_str()), whole.substr(whole.size() - c.available)) << c.length;
        EXPECT_EQ(ui_progress, c.units) << c.length;
    }
}

// Only FILE_TYPE_JVM_INSTALLER is passed to setFileExecutable(). The others keep the 0666 mode the
// open asks for, less the umask, which umask(0) reads and then puts back.
TEST_F(FileIndexEntryTest, ExtractedJVMInstallerIsExecutableOtherTypesKeepTheDefaultMode) {
    std::string path = useLauncherFile({{4, 1, "install.sh", "#!/bin/sh\necho hi\n"}, {5, 2, "Verify.class", "cafe"}});
    auto index = readIndex(path);
    struct stat st;
    ASSERT_EQ(::stat(index->at(0)->extract(dir.path().c_str()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0111u);
    ASSERT_EQ(::stat(index->at(1)->extract(dir.path().c_str()).c_str(), &st), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// An empty directory makes openTarget() work relative to AT_FDCWD, and the path returned is just
// the name. The working directory is put back even when extract() throws.
TEST_F(FileIndexEntryTest, EmptyDirectoryExtractsIntoTheWorkingDirectory) {
    std::string path = useLauncherFile({{5, 1, "Verify.class", "bytes"}});
    auto index = readIndex(path);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    SString written;
    try {
        written = index->at(0)->extract(SString());
    } catch (...) {
        ::chdir(cwd);
        throw;
    }
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(written, "Verify.class");
    EXPECT_EQ(TempDir::read(dir.file("Verify.class")), "bytes");
}

// appendPathSeparator() adds nothing when the directory already ends in one.
TEST_F(FileIndexEntryTest, DirectoryWithTrailingSeparatorGetsNoSecondOne) {
    std::string path = useLauncherFile({{5, 1, "Verify.class", "bytes"}});
    auto index = readIndex(path);
    EXPECT_EQ(index->at(0)->extract((dir.path() + "/").c_str()), (dir.path() + "/Verify.class").c_str());
}

// LauncherLayout::checkEntryName() refuses these names in extract() before either file is opened.
// Each row rewrites setup.bin with its own name.
TEST_F(FileIndexEntryTest, UnsafeNamesAreRefusedAndNothingIsWritten) {
    ASSERT_EQ(::mkdir(dir.file("target").c_str(), 0755), 0);
    // Each name would leave the target directory or is no file name at all.
    struct Row {
        const char* name;
        const char* message;
    } rows[] = {
        {"../escape.jar",
         "The file name ../escape.jar in the file index has a \"..\" component that leaves the target directory; "
         "refusing to extract it."},
        {"sub/../../escape.jar",
         "The file name sub/../../escape.jar in the file index has a \"..\" component that leaves the target "
         "directory; refusing to extract it."},
        {"..", "The file name .. in the file index has a \"..\" component that leaves the target directory; "
               "refusing to extract it."},
        {"/tmp/escape.jar",
         "The file name /tmp/escape.jar in the file index is an absolute path; refusing to extract it."},
        {"sub/", "The file name sub/ in the file index names a directory; refusing to extract it."},
    };
    for (const Row& row : rows) {
        std::string path = useLauncherFile({{3, 1, row.name, "data"}});
        auto index = readIndex(path);
        try {
            index->at(0)->extract(dir.file("target").c_str());
            ADD_FAILURE() << "extracted " << row.name;
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.message(), row.message);
        }
    }
    // escape.jar would land in the parent of "target"; it never appears there.
    EXPECT_FALSE(PlatformImpl::fileExists(dir.file("escape.jar").c_str()));
}

// Directory parts of a name are opened but never created, so "lib" must exist first. It is opened
// with O_NOFOLLOW before a.jar is created inside it.
TEST_F(FileIndexEntryTest, NameWithADirectoryPartIsWrittenBelowTheDirectory) {
    ASSERT_EQ(::mkdir(dir.file("lib").c_str(), 0755), 0);
    std::string path = useLauncherFile({{3, 1, "lib/a.jar", "data"}});
    auto index = readIndex(path);
    EXPECT_EQ(index->at(0)->extract(dir.path().c_str()), (dir.path() + "/lib/a.jar").c_str());
    EXPECT_EQ(TempDir::read(dir.file("lib/a.jar")), "data");
}

// Opening the missing directory itself fails with ENOENT, and the message names the full target
// path with strerror's text.
TEST_F(FileIndexEntryTest, MissingDirectoryFailsNamingThePathAndTheSystemError) {
    std::string path = useLauncherFile({{3, 1, "a.jar", "data"}});
    auto index = readIndex(path);
    try {
        index->at(0)->extract(dir.file("missing").c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to create file " + dir.file("missing/a.jar") + ": No such file or directory").c_str());
    }
}

// Opening the component "lib" fails, and fstatat also fails because nothing is there, so the plain
// system error is reported rather than the symbolic link message.
TEST_F(FileIndexEntryTest, MissingDirectoryPartOfTheNameFailsNamingThePath) {
    std::string path = useLauncherFile({{3, 1, "lib/a.jar", "data"}});
    auto index = readIndex(path);
    try {
        index->at(0)->extract(dir.path().c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to create file " + dir.file("lib/a.jar") + ": No such file or directory").c_str());
    }
}

// The launcher file is opened before the target, so a source that cannot be opened leaves no empty
// a.jar behind.
TEST_F(FileIndexEntryTest, UnopenableLauncherFileFailsNamingThePathAndTheSystemError) {
    std::string path = useLauncherFile({{3, 1, "a.jar", "data"}});
    auto index = readIndex(path);
    index->at(0)->m_launcherFileName = dir.file("gone.bin").c_str();
    try {
        index->at(0)->extract(dir.path().c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to open launcher file " + dir.file("gone.bin") + ": No such file or directory").c_str());
    }
    EXPECT_FALSE(PlatformImpl::fileExists(dir.file("a.jar").c_str()));
}

// The final open uses O_NOFOLLOW and fails on the link; fstatat then sees a link and gives that
// reason, and the file the link points to keeps its bytes.
TEST_F(FileIndexEntryTest, ExistingSymbolicLinkAtTheTargetIsNeverWrittenThrough) {
    std::string victim = dir.write("victim.txt", "precious");
    ASSERT_EQ(::mkdir(dir.file("target").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("target/a.jar").c_str()), 0);
    std::string path = useLauncherFile({{3, 1, "a.jar", "data"}});
    auto index = readIndex(path);
    try {
        index->at(0)->extract(dir.file("target").c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to create file " + dir.file("target/a.jar") +
                                ": it is a symbolic link, which extraction never writes through.").c_str());
    }
    EXPECT_EQ(TempDir::read(victim), "precious");
}

// The "lib" component is opened with O_DIRECTORY and O_NOFOLLOW, so the link fails, and the
// message names the walked prefix target/lib.
TEST_F(FileIndexEntryTest, SymbolicLinkInTheDirectoryPartOfTheNameIsNeverFollowed) {
    ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("target").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("target/lib").c_str()), 0);
    std::string path = useLauncherFile({{3, 1, "lib/a.jar", "data"}});
    auto index = readIndex(path);
    try {
        index->at(0)->extract(dir.file("target").c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to create file " + dir.file("target/lib/a.jar") + ": " +
                                dir.file("target/lib") + " is a symbolic link, which extraction never follows.")
                                   .c_str());
    }
    EXPECT_FALSE(PlatformImpl::fileExists(dir.file("elsewhere/a.jar").c_str()));
}

// The entry's path is the launcher file itself; fstat on the opened target matches the source's
// device and inode. The open does not truncate, so the launcher's bytes are unchanged.
TEST_F(FileIndexEntryTest, ExtractingOverTheLauncherFileItselfIsRefused) {
    std::string path = useLauncherFile({{3, 1, "setup.bin", "data"}});
    std::string before = TempDir::read(path);
    auto index = readIndex(path);
    try {
        index->at(0)->extract(dir.path().c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), ("Unable to create file " + path + ": it is the launcher file itself.").c_str());
    }
    EXPECT_EQ(TempDir::read(path), before);
}

// 100 bytes are claimed but only 4 remain, so the copy stops with the source ended, the file is
// cut to the 4 copied, and no error is raised.
TEST_F(FileIndexEntryTest, SourceEndingEarlyGivesAShorterFileWithoutError) {
    std::string path = useLauncherFile({{3, 1, "a.jar", "0123456789"}});
    auto index = readIndex(path);
    FileIndexEntry& entry = *index->at(0);
    long size = static_cast<long>(TempDir::read(path).size());
    entry.m_offset = size - 4;
    entry.m_length = 100;
    EXPECT_EQ(TempDir::read(entry.extract(dir.path().c_str()).c_str()).size(), 4u);
}

// 64 MiB is beyond one 16 MiB request. On Linux, blocks for the whole length are reserved first,
// and the cut to the 4 bytes copied gives them back, so at most 64 KiB stays allocated.
TEST_F(FileIndexEntryTest, ACopyThatStopsEarlyKeepsNoSpaceTakenForTheRest) {
    // The index promises 64 MiB; the launcher file holds 4 bytes of it.
    std::string path = useLauncherFile({{3, 1, "a.jar", "0123456789"}});
    auto index = readIndex(path);
    FileIndexEntry& entry = *index->at(0);
    std::string whole = TempDir::read(path);
    entry.m_offset = static_cast<long>(whole.size()) - 4;
    entry.m_length = 64L << 20;
    SString written = entry.extract(dir.path().c_str());
    EXPECT_EQ(TempDir::read(written.c_str()), whole.substr(whole.size() - 4));
    struct stat st;
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_LE(st.st_blocks * 512, 64 * 1024);
}

// The negative check comes right after the name check, before any file is opened.
TEST_F(FileIndexEntryTest, NegativeOffsetOrLengthIsRefused) {
    std::string path = useLauncherFile({{3, 1, "a.jar", "data"}});
    auto index = readIndex(path);
    index->at(0)->m_offset = -5;
    try {
        index->at(0)->extract(dir.path().c_str());
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "The file a.jar has a negative offset or length in the file index.");
    }
}

// Extracts the entry in a child whose file size limit makes writes past
// `limit` bytes fail as a full disk would (EFBIG): the test process keeps its
// own limits. Returns the exception's message.
std::string extractWithFileSizeLimit(FileIndexEntry& entry, const std::string& directory, rlim_t limit) {
    // Both the file size limit and the ignored SIGXFSZ apply only in the child. With the signal
    // ignored, a write past the limit fails with EFBIG instead of ending the process.
    return runInForkedChild([&]() -> std::string {
               std::signal(SIGXFSZ, SIG_IGN);
               struct rlimit fileSize = {limit, limit};
               ::setrlimit(RLIMIT_FSIZE, &fileSize);
               try {
                   entry.extract(directory.c_str());
               } catch (const LauncherException& e) {
                   return e.message().str();
               }
               return "no exception";
           })
        .text;
}

// The same text writeErrorMessage() builds, with EFBIG's number in decimal.
const std::string kDiskSpaceMessageForEFBIG =
    "Error writing file = " + std::to_string(EFBIG) +
    " There may not be enough temporary disk space. Try using -qf:tempdir to use a temporary directory on a partition "
    "with more disk space.";

// 200000 bytes against a limit of 100000: the write past the limit fails, and extract() reports it
// with the disk space message.
TEST_F(FileIndexEntryTest, WriteErrorGivesTheDiskSpaceMessage) {
    std::string path = useLauncherFile({{3, 1, "big.jar", std::string(200000, 'b')}});
    auto index = readIndex(path);
    EXPECT_EQ(extractWithFileSizeLimit(*index->at(0), dir.path(), 100000), kDiskSpaceMessageForEFBIG);
}

// Each case refills the file with old bytes and mode 0640 and records its inode. The longer file
// is cut after the copy, the same-sized one needs no cut, the shorter one grows, and the empty one
// also gets its blocks reserved first.
TEST_F(FileIndexEntryTest, AnExistingFileEndsUpHoldingExactlyTheNewBytes) {
    std::string data(200000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    struct Case {
        const char* what;
        std::size_t oldSize;
    } cases[] = {
        {"a longer file", 3 * data.size() + 17},
        {"a file of the same size", data.size()},
        {"a shorter file", 10},
        {"an empty file", 0},
    };
    std::string path = useLauncherFile({{3, 1, "big.jar", data}});
    auto index = readIndex(path);
    std::string target = dir.file("big.jar");
    for (const Case& c : cases) {
        dir.write("big.jar", std::string(c.oldSize, 'o'));
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        struct stat before;
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        // The file is written over in place, and O_CREAT's mode applies only to new files, so both
        // the inode and the 0640 mode hold.
        index->at(0)->extract(dir.path().c_str());

        EXPECT_EQ(TempDir::read(target), data) << c.what;
        struct stat after;
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        // The same file, not one put in its place: links to it and its mode hold.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(after.st_mode & 07777, 0640u) << c.what;
    }
}

// The old file is 300000 bytes and the copy fails at 100000, so existingSize is greater than
// copied. The file is cut to 100000, and the error reported is still the write's EFBIG.
TEST_F(FileIndexEntryTest, AWriteErrorOverALongerFileLeavesOnlyTheNewBytesWritten) {
    // What reached the file before the error is there, and none of the old
    // bytes after it: no file that looks whole but is not.
    std::string path = useLauncherFile({{3, 1, "big.jar", std::string(200000, 'b')}});
    auto index = readIndex(path);
    dir.write("big.jar", std::string(300000, 'o'));
    EXPECT_EQ(extractWithFileSizeLimit(*index->at(0), dir.path(), 100000), kDiskSpaceMessageForEFBIG);
    EXPECT_EQ(TempDir::read(dir.file("big.jar")), std::string(100000, 'b'));
}

}  // namespace
