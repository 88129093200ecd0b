#pragma once
// The byte layout of a launcher file: the program, the embedded files, the
// file index and the 8-byte trailer that points to it. The launcher reads it,
// mklauncher writes and inspects it; both go through this one class so the
// two can never disagree. Numbers are big-endian, 32-bit fields signed.

#include <cstdio>
#include <string>

#include "base/sstring.h"
#include "payload/file_index_entry.h"

class LauncherLayout {
public:
    // The last four bytes of a launcher file that carries a payload.
    static constexpr unsigned long identificationValue = 0xCA82CA82UL;
    // Index offset and identification value.
    static constexpr long trailerSize = 8;
    // Type, id, length, offset and name length; the name follows.
    static constexpr long entryHeaderSize = 15;
    // Extraction counts one progress unit per this many bytes copied.
    static constexpr long copyChunkSize = 61439;
    // Largest position or length a signed 32-bit field can record.
    static constexpr long maxPosition = 0x7FFFFFFFL;
    // Longest name a signed 16-bit name length can record.
    static constexpr long maxNameLength = 0x7FFF;
    static constexpr int fileTypeCount = 6;

    // --- Writing ---------------------------------------------------------------
    // Appends `value` as a big-endian 32-bit field (the low 32 bits of it).
    static void appendLongValue(std::string& out, long value);
    // Appends `value` as a big-endian 16-bit field (the low 16 bits of it).
    static void appendShortValue(std::string& out, long value);
    // The bytes of one index entry. The caller keeps the name within maxNameLength.
    static std::string encodeEntry(int fileType, long fileId, long length, long offset, const SString& name);
    // The file count field that starts the index.
    static std::string encodeFileCount(long count);
    // The trailer that points at the index.
    static std::string encodeTrailer(long indexOffset);

    // --- Reading ---------------------------------------------------------------
    // Reads the trailer of an open launcher file. Returns the index offset, or
    // -1 when the file carries no payload. Throws LauncherException with the
    // layout messages ("Invalid launcher format." and the rest), and for an ELF
    // program followed by bytes that do not end in a trailer (a damaged or
    // incomplete download).
    static long locatePayload(FILE* file);
    // Seeks to `indexOffset` of `file`, the open launcher file `fileName`, and
    // appends the entries found there to `index`; they extract from `fileName`.
    // Throws at the first fault; the entries read until then stay in `index`.
    static void readFileIndex(FILE* file, const SString& fileName, long indexOffset, FileIndexEntryPtrDeque& index);
    // The size of the ELF program at the start of `file` as its own headers
    // describe it (ELF header, program and section header tables, segment and
    // section contents); -1 when the file is not ELF. Leaves the position undefined.
    static long programImageEnd(FILE* file);
    // What the ELF header of the program at the start of `file` says it is
    // for: its class (32 or 64 bits), byte order, OS ABI byte and machine
    // number (e_machine). False when the file is not ELF. Leaves the position
    // undefined.
    struct ProgramTarget {
        int bits;
        bool bigEndian;
        unsigned osAbi;
        unsigned machine;
    };
    static bool programTarget(FILE* file, ProgramTarget& target);
    // The file size; -1 when it cannot be told. Leaves the position undefined.
    static long fileSize(FILE* file);

    // --- Names and types -------------------------------------------------------
    // Empty when `name` may be extracted below a directory; otherwise the reason
    // it may not (an empty or absolute name, or one with a ".." component).
    static SString checkEntryName(const SString& name);
    // "instructions", "jvm", "launchscript", "classpath", "jvminstaller",
    // "verifyclass"; null for a type outside 0 ... 5.
    static const char* fileTypeName(int fileType);
    // A type by its name or its digit; -1 when it is neither.
    static int parseFileType(const SString& text);
    // True for the types whose data is a tag file (0, 1 and 2).
    static bool isTagFileType(int fileType) { return fileType >= 0 && fileType <= 2; }
};
