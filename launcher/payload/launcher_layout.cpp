/*
 * Writes and reads the tail of a launcher file: fixed-width big-endian fields for the file index
 * and the trailer that points at it. locatePayload reads the trailer from the file's end, and
 * readFileIndex then loads the entries from the offset it returns. When the trailer is missing,
 * the ELF headers are walked to find where the program image ends, which tells a bare launcher
 * from one with a cut-off or damaged payload. Entry names and file type names are checked and
 * mapped here too.
 */
#include "payload/launcher_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"

namespace {

// Reads `count` bytes at an absolute position; false when fewer are there.
bool readAt(FILE* file, std::uint64_t position, unsigned char* buffer, std::size_t count) {
    // A position beyond four times maxPosition is refused before it is cast to long for fseek.
    if (position > static_cast<std::uint64_t>(LauncherLayout::maxPosition) * 4)
        return false;
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, count, file) == count;
}

// Unsigned integer of `size` bytes in the ELF file's byte order.
std::uint64_t elfValue(const unsigned char* bytes, int size, bool bigEndian) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        // Little-endian bytes are taken from the last one first: {0x34, 0x12} of size 2 gives
        // 0x1234.
        int index = bigEndian ? i : size - 1 - i;
        value = (value << 8) | bytes[index];
    }
    return value;
}

// Where the fields of the ELF header and of its table entries lie, per class.
struct ElfShape {
    // Byte offsets of each field within the ELF header or within one table entry, so one walk
    // serves both classes.
    int addressSize;
    // ELF header
    int phoff, shoff, ehsize, phentsize, phnum, shentsize, shnum;
    // program header: p_offset, p_filesz
    int pOffset, pFilesz;
    // section header: sh_type, sh_offset, sh_size, sh_info
    int shType, shOffset, shSize, shInfo;
    int headerSize;
};

const ElfShape elf32 = {4, 28, 32, 40, 42, 44, 46, 48, 4, 16, 4, 16, 20, 28, 52};
const ElfShape elf64 = {8, 32, 40, 52, 54, 56, 58, 60, 8, 32, 4, 24, 32, 44, 64};

// The shape of an ELF file of a class and byte order this code reads, its
// identification bytes in `ident`; null when the file is no such file.
const ElfShape* readElfIdent(FILE* file, unsigned char (&ident)[16]) {
    // ident[5] is the byte order (1 little, 2 big) and ident[4] the class (1 for 32-bit, 2 for
    // 64-bit); any other value is refused.
    if (!readAt(file, 0, ident, sizeof ident) || std::memcmp(ident, "\177ELF", 4) != 0)
        return nullptr;
    if (ident[5] != 1 && ident[5] != 2)
        return nullptr;
    return ident[4] == 1 ? &elf32 : ident[4] == 2 ? &elf64 : nullptr;
}

// e_machine, the same place in both classes.
const int elfMachineOffset = 18;

// Sections of this type take no bytes in the file, so they cannot extend the image.
const unsigned shtNobits = 8;
// A program header count of this value means the real count is kept in section 0.
const std::uint64_t extendedNumbering = 0xFFFF;

}  // namespace

void LauncherLayout::appendLongValue(std::string& out, long value) {
    // Keeps the low 32 bits, most significant byte first: 0x01020304 gives 01 02 03 04, and -1
    // gives FF FF FF FF.
    std::uint32_t v = static_cast<std::uint32_t>(value);
    out += static_cast<char>((v >> 24) & 0xFF);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// Keeps the low 16 bits, high byte first.
void LauncherLayout::appendShortValue(std::string& out, long value) {
    std::uint32_t v = static_cast<std::uint32_t>(value);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// An entry is one type byte, then id, length and offset of four bytes each, a two-byte name length
// and the name: 15 bytes plus the name.
std::string LauncherLayout::encodeEntry(int fileType, long fileId, long length, long offset, const SString& name) {
    std::string out;
    out += static_cast<char>(fileType & 0xFF);
    appendLongValue(out, fileId);
    appendLongValue(out, length);
    appendLongValue(out, offset);
    appendShortValue(out, name.length());
    out.append(name.data(), name.length());
    return out;
}

std::string LauncherLayout::encodeFileCount(long count) {
    std::string out;
    appendLongValue(out, count);
    return out;
}

// Eight bytes: the index offset, then the identification value. locatePayload reads them back from
// trailerSize bytes before the end.
std::string LauncherLayout::encodeTrailer(long indexOffset) {
    std::string out;
    appendLongValue(out, indexOffset);
    appendLongValue(out, static_cast<long>(identificationValue));
    return out;
}

long LauncherLayout::locatePayload(FILE* file) {
    if (std::fseek(file, -trailerSize, SEEK_END) != 0)
        throw LauncherException("Invalid launcher format.");
    long indexOffset = loadLongValue(file, "Unable to read file index offset.");
    long identification = loadLongValue(file, "Unable to read launcher identification value.");
    // The identification is compared as the 32 bits that appendLongValue wrote.
    if (static_cast<std::uint32_t>(identification) != identificationValue) {
        // Without a trailer the file should be the bare program. Anything else
        // is a launcher whose payload was cut short or damaged on its way here,
        // and running it as a bare launcher would silently do nothing.
        long size = fileSize(file);
        long imageEnd = programImageEnd(file);
        // A file that is not ELF, whose size is unknown, or that ends exactly at the image end is
        // a bare launcher with no payload.
        if (imageEnd < 0 || size < 0 || size == imageEnd)
            return -1;
        // For example, a 10000-byte file whose image ends at 9000 has 1000 stray bytes after the
        // program.
        if (size > imageEnd)
            throw LauncherException("The launcher file is incomplete or damaged: " +
                                    convertToString(size - imageEnd) +
                                    " bytes follow the program, but they do not end with a file index trailer.");
        throw LauncherException("The launcher file is incomplete or damaged: it ends " +
                                convertToString(imageEnd - size) + " bytes before the end of the program.");
    }
    // On success the file is left at the start of the index.
    if (indexOffset < 0 || std::fseek(file, indexOffset, SEEK_SET) != 0)
        throw LauncherException("Invalid file index offset.");
    return indexOffset;
}

void LauncherLayout::readFileIndex(FILE* file, const SString& fileName, long indexOffset,
                                   FileIndexEntryPtrDeque& index) {
    if (indexOffset < 0 || std::fseek(file, indexOffset, SEEK_SET) != 0)
        throw LauncherException("Invalid file index offset.");
    long count = loadLongValue(file, "Unable to read the file count.");
    for (long i = 0; i < count; ++i) {
        // Only complete entries join the index: one that fails half-way is dropped,
        // the ones before it stay.
        auto entry = std::make_unique<FileIndexEntry>();
        entry->load(file);
        // Each entry records which launcher file it came from.
        entry->m_launcherFileName = fileName;
        index.push_back(std::move(entry));
    }
}

long LauncherLayout::fileSize(FILE* file) {
    // This moves the file position to the end.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(file);
}

long LauncherLayout::programImageEnd(FILE* file) {
    unsigned char ident[16];
    const ElfShape* shape = readElfIdent(file, ident);
    if (shape == nullptr)
        return -1;
    bool bigEndian = ident[5] == 2;
    int a = shape->addressSize;

    unsigned char header[64];
    if (!readAt(file, 0, header, shape->headerSize))
        return -1;
    std::uint64_t phoff = elfValue(header + shape->phoff, a, bigEndian);
    std::uint64_t shoff = elfValue(header + shape->shoff, a, bigEndian);
    std::uint64_t ehsize = elfValue(header + shape->ehsize, 2, bigEndian);
    std::uint64_t phentsize = elfValue(header + shape->phentsize, 2, bigEndian);
    std::uint64_t phnum = elfValue(header + shape->phnum, 2, bigEndian);
    std::uint64_t shentsize = elfValue(header + shape->shentsize, 2, bigEndian);
    std::uint64_t shnum = elfValue(header + shape->shnum, 2, bigEndian);

    // Header values come from the file: every sum is clamped so that garbage
    // gives a large end (the file is then reported damaged), never an overflow.
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(maxPosition) * 4;
    // Both operands are at most limit, so the sum cannot overflow 64 bits.
    auto clampedEnd = [](std::uint64_t start, std::uint64_t size) {
        return start > limit || size > limit ? limit : start + size;
    };
    std::uint64_t end = ehsize;
    unsigned char entry[64];

    // Tables of more than 0xFFFF entries keep their real counts in section 0.
    if (shoff != 0 && shentsize >= static_cast<std::uint64_t>(shape->shInfo + 4) && shentsize <= sizeof entry &&
        (shnum == 0 || phnum == extendedNumbering) && readAt(file, shoff, entry, shentsize)) {
        if (shnum == 0)
            shnum = elfValue(entry + shape->shSize, a, bigEndian);
        if (phnum == extendedNumbering)
            phnum = elfValue(entry + shape->shInfo, 4, bigEndian);
    }

    if (phoff != 0 && phnum != 0) {
        // The table itself counts toward the end even if its entries cannot be read. Both factors
        // are bounded, so the product fits in 64 bits.
        end = std::max(end, clampedEnd(phoff, phnum * phentsize));
        // Entries too small to hold p_filesz, larger than the buffer, or too many make the image
        // count as ending at limit, which marks the file as damaged.
        if (phentsize < static_cast<std::uint64_t>(shape->pFilesz + a) || phentsize > sizeof entry || phnum > 0x10000)
            return static_cast<long>(limit);
        for (std::uint64_t i = 0; i < phnum; ++i) {
            // An entry that cannot be read ends the walk, and the end found so far stands.
            if (!readAt(file, phoff + i * phentsize, entry, phentsize))
                break;
            std::uint64_t offset = elfValue(entry + shape->pOffset, a, bigEndian);
            std::uint64_t filesz = elfValue(entry + shape->pFilesz, a, bigEndian);
            // Segments with no bytes in the file are skipped.
            if (filesz != 0)
                end = std::max(end, clampedEnd(offset, filesz));
        }
    }
    if (shoff != 0 && shnum != 0) {
        end = std::max(end, clampedEnd(shoff, shnum * shentsize));
        // Same bounds as for program headers, with sh_size as the last field read.
        if (shentsize < static_cast<std::uint64_t>(shape->shSize + a) || shentsize > sizeof entry || shnum > 0x10000)
            return static_cast<long>(limit);
        for (std::uint64_t i = 0; i < shnum; ++i) {
            if (!readAt(file, shoff + i * shentsize, entry, shentsize))
                break;
            std::uint64_t type = elfValue(entry + shape->shType, 4, bigEndian);
            std::uint64_t offset = elfValue(entry + shape->shOffset, a, bigEndian);
            std::uint64_t size = elfValue(entry + shape->shSize, a, bigEndian);
            if (type != shtNobits && size != 0)
                end = std::max(end, clampedEnd(offset, size));
        }
    }
    // Stays within limit, so the cast to long cannot overflow.
    return static_cast<long>(std::min(end, limit));
}

bool LauncherLayout::programTarget(FILE* file, ProgramTarget& target) {
    unsigned char ident[16];
    const ElfShape* shape = readElfIdent(file, ident);
    unsigned char machine[2];
    if (shape == nullptr || !readAt(file, elfMachineOffset, machine, sizeof machine))
        return false;
    // Reports class, byte order, OS ABI (ident[7]) and e_machine, read in the file's own byte
    // order.
    target.bits = shape == &elf64 ? 64 : 32;
    target.bigEndian = ident[5] == 2;
    target.osAbi = ident[7];
    target.machine = static_cast<unsigned>(elfValue(machine, 2, target.bigEndian));
    return true;
}

// Returns an empty string for an acceptable name, otherwise the message to show.
SString LauncherLayout::checkEntryName(const SString& name) {
    if (name.empty())
        return "A file in the file index has an empty name.";
    if (name[0] == '/')
        return "The file name " + name + " in the file index is an absolute path; refusing to extract it.";
    unsigned start = 0;
    // The condition uses <= so that after a trailing slash the empty last component is still
    // visited. For "a/../b" the components are a, .. and b, and .. is refused.
    while (start <= name.length()) {
        unsigned slash = name.find('/', start);
        unsigned stop = slash == SString::npos ? name.length() : slash;
        if (stop - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return "The file name " + name +
                   " in the file index has a \"..\" component that leaves the target directory; refusing to extract it.";
        if (slash == SString::npos)
            break;
        start = slash + 1;
    }
    // A name ending in '/' has an empty last part, and so does "dir/", so both count as naming a
    // directory.
    unsigned lastStart = name.rfind('/') == SString::npos ? 0 : name.rfind('/') + 1;
    SString last = name.substr(lastStart);
    if (last.empty() || last == ".")
        return "The file name " + name + " in the file index names a directory; refusing to extract it.";
    return SString();
}

const char* LauncherLayout::fileTypeName(int fileType) {
    static const char* const names[fileTypeCount] = {"instructions", "jvm",          "launchscript",
                                                     "classpath",    "jvminstaller", "verifyclass"};
    // Types outside the table give null, and parseFileType never matches them.
    return fileType >= 0 && fileType < fileTypeCount ? names[fileType] : nullptr;
}

int LauncherLayout::parseFileType(const SString& text) {
    for (int type = 0; type < fileTypeCount; ++type) {
        if (text == fileTypeName(type))
            return type;
    }
    // A single digit also names a type: "1" gives 1, the same as "jvm".
    if (text.length() == 1 && text[0] >= '0' && text[0] < '0' + fileTypeCount)
        return text[0] - '0';
    return -1;
}
