#include "payload/file_index_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "base/unique_fd.h"
#include "payload/file_range_copier.h"
#include "payload/launcher_layout.h"
#include "platform/platform_impl.h"
#include "platform/termination_signals.h"
#include "platform/ui_work_scope.h"

namespace {

SString systemError(int error) { return SString(std::strerror(error)); }

[[noreturn]] void failCreate(const SString& path, const SString& reason) {
    throw LauncherException("Unable to create file " + path + ": " + reason);
}

// Opens (creating it where it is missing) `name` below `directory` for
// writing, and sets `existingSize` to the size it had. Every
// component of the name is opened without following symbolic links, so the
// file written is always inside the directory, and never a file that a link
// at the target path points to. Refuses the launcher file itself.
UniqueFd openTarget(const SString& directory, const SString& name, const SString& path, const struct stat& source,
                    off_t& existingSize) {
    UniqueFd dir;
    int dirFd = AT_FDCWD;
    if (!directory.empty()) {
        dir = UniqueFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir)
            failCreate(path, systemError(errno));
        dirFd = dir.get();
    }

    SString walked = directory;
    unsigned start = 0;
    for (;;) {
        unsigned slash = name.find('/', start);
        if (slash == SString::npos)
            break;
        SString component = name.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".")
            continue;
        appendPathSeparator(walked);
        walked += component;
        UniqueFd next(::openat(dirFd, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            int error = errno;
            struct stat st;
            if (::fstatat(dirFd, component.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                failCreate(path, walked + " is a symbolic link, which extraction never follows.");
            failCreate(path, systemError(error));
        }
        dir = std::move(next);
        dirFd = dir.get();
    }

    SString last = name.substr(start);
    // Never truncated: the file might turn out to be the launcher itself, and
    // an existing one is written over in place (see extract()).
    // O_NONBLOCK keeps a FIFO at the path from blocking the open.
    UniqueFd target(::openat(dirFd, last.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!target) {
        int error = errno;
        struct stat st;
        if (::fstatat(dirFd, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            failCreate(path, "it is a symbolic link, which extraction never writes through.");
        failCreate(path, systemError(error));
    }
    struct stat st;
    if (::fstat(target.get(), &st) != 0)
        failCreate(path, systemError(errno));
    if (!S_ISREG(st.st_mode))
        failCreate(path, "it exists and is not a regular file.");
    if (st.st_dev == source.st_dev && st.st_ino == source.st_ino)
        failCreate(path, "it is the launcher file itself.");
    existingSize = st.st_size;
    int flags = ::fcntl(target.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(target.get(), F_SETFL, flags & ~O_NONBLOCK);
    return target;
}

// The kernel is asked for this much per call: few enough calls to copy at the
// speed of cp, often enough to keep the console's progress moving.
const long kCopyRequest = 16L << 20;
// While a file is written, a run ended by a signal cuts it to the new bytes
// copied so far: an existing file is then what emptying it first would have
// left, never new bytes followed by old ones, and no block taken ahead for
// the rest stays with it.
class CopyInProgress {
public:
    explicit CopyInProgress(int fd) { TerminationSignals::setFileBeingWritten(fd, 0); }
    ~CopyInProgress() { TerminationSignals::setFileBeingWritten(-1, 0); }
    CopyInProgress(const CopyInProgress&) = delete;
    CopyInProgress& operator=(const CopyInProgress&) = delete;
    void copied(long length) { TerminationSignals::setLengthWritten(length); }
};

// Takes the blocks for a new file's `length` bytes at once, beyond its end so
// that a copy that stops early leaves no file longer than what it wrote (the
// blocks go again when the file is cut to that). Writes into blocks the file
// already has skip ext4's reservation of space page by page, close to a tenth
// of the time a copy takes. Where the file system cannot, writes take them.
void reserveBlocks(int fd, long length) {
#if defined(__linux__) && !defined(LAUNCHER_PORTABLE)
    if (length > 0)
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
#else
    (void)fd;
    (void)length;
#endif
}

// Where the kernel cannot copy, bytes go through a buffer of this size.
const long kCopyBufferSize = 128L << 10;

// The console counts one progress unit per chunk of copyChunkSize bytes, as
// a copy in such chunks would: one for every chunk begun, and one for a last
// attempt that found the source at its end or failed before moving a byte.
long progressUnits(long copied, bool stoppedEarly) {
    const long chunk = LauncherLayout::copyChunkSize;
    return copied / chunk + ((copied % chunk != 0 || stoppedEarly) ? 1 : 0);
}

}  // namespace

unsigned getBytes(FILE* file, char* buffer, unsigned count) {
    unsigned read = 0;
    while (read < count) {
        int c = std::getc(file);
        if (c == EOF)
            break;
        buffer[read++] = static_cast<char>(c);
    }
    return read;
}

long loadLongValue(FILE* file, const char* errorMessage) {
    unsigned char bytes[4];
    if (getBytes(file, reinterpret_cast<char*>(bytes), 4) < 4)
        throw LauncherException(errorMessage);
    std::uint32_t value = (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
                          (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
    return static_cast<std::int32_t>(value);
}

short loadShortValue(FILE* file, const char* errorMessage) {
    unsigned char bytes[2];
    if (getBytes(file, reinterpret_cast<char*>(bytes), 2) < 2)
        throw LauncherException(errorMessage);
    return static_cast<short>(static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]));
}

void FileIndexEntry::load(FILE* file) {
    int type = std::getc(file);
    if (type == EOF || type >= LauncherLayout::fileTypeCount)
        throw LauncherException("Invalid file type in file index.");
    m_fileType = type;
    m_fileId = loadLongValue(file, "Unable to load file id.");
    m_length = loadLongValue(file, "Unable to load file length.");
    m_offset = loadLongValue(file, "Unable to load offset to file bytes.");
    short nameLength = loadShortValue(file, "Unable to load the string value.");
    if (nameLength < 0)
        throw LauncherException("Invalid file name length in file index.");

    std::unique_ptr<char[]> buffer(new char[nameLength + 1]());
    for (short i = 0; i < nameLength; ++i) {
        int c = std::getc(file);
        if (c == EOF || c == '\n')
            break;
        buffer[i] = static_cast<char>(c);
    }
    m_fileName = SString(buffer.get());
}

void FileIndexEntry::loadTagFile(FILE* file) {
    if (!LauncherLayout::isTagFileType(m_fileType))
        return;
    m_tagFile = std::make_unique<TagFile>();
    m_tagFile->load(file, m_fileName, m_offset, m_length);
}

SString FileIndexEntry::extract(const SString& directory) const {
    SString path = directory;
    appendPathSeparator(path);
    path += m_fileName;

    SString nameProblem = LauncherLayout::checkEntryName(m_fileName);
    if (!nameProblem.empty())
        throw LauncherException(nameProblem);
    if (m_offset < 0 || m_length < 0)
        throw LauncherException("The file " + m_fileName + " has a negative offset or length in the file index.");

    UniqueFd source(::open(m_launcherFileName.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat;
    if (!source || ::fstat(source.get(), &sourceStat) != 0)
        throw LauncherException("Unable to open launcher file " + m_launcherFileName + ": " + systemError(errno));
    off_t existingSize = 0;
    UniqueFd target = openTarget(directory, m_fileName, path, sourceStat, existingSize);

    UIWorkScope work(WORK_EXTRACTING, m_length);
    FileRangeCopier copier(source.get(), target.get(), kCopyBufferSize);
    long copied = 0;
    long unitsShown = 0;
    int readError = 0;
    int writeError = 0;
    {
        // An existing file is written over rather than emptied first: on ext4
        // emptying it frees every block (with discard, the device is told of
        // each) only to take as many anew, and has the whole file written out
        // when it is closed: more than twice the time of the copy itself.
        CopyInProgress progress(target.get());
        if (existingSize == 0)
            reserveBlocks(target.get(), m_length);
        bool stoppedEarly = false;
        while (copied < m_length && !stoppedEarly) {
            FileRangeCopier::Result part = copier.copy(m_offset + copied, std::min(kCopyRequest, m_length - copied));
            copied += part.copied;
            progress.copied(copied);
            readError = part.readError;
            if (readError != 0)
                break;
            writeError = part.writeError;
            stoppedEarly = part.sourceEnded || writeError != 0;
            // Unit by unit: the row of marks breaks after the 70th as it always has.
            for (long units = progressUnits(copied, stoppedEarly); unitsShown < units; ++unitsShown)
                PlatformImpl::advanceUIProgress(1);
            PlatformImpl::advanceUIWork(part.copied);
        }
        // Whatever the copy's end, none of the old bytes stay after the new,
        // and a copy that stopped early keeps no blocks taken for the rest.
        if ((existingSize > copied || copied < m_length) && ::ftruncate(target.get(), copied) != 0 &&
            writeError == 0)
            writeError = errno;
    }
    if (readError != 0)
        throw LauncherException("Error reading launcher file " + m_launcherFileName + ": " + systemError(readError));
    // Some file systems only report a full disk or quota when the file is closed.
    if (target.close() != 0 && writeError == 0)
        writeError = errno;

    if (writeError != 0)
        throw LauncherException(writeErrorMessage(writeError));
    if (m_fileType == FILE_TYPE_JVM_INSTALLER)
        PlatformImpl::setFileExecutable(path);
    return path;
}

SString FileIndexEntry::writeErrorMessage(int error) {
    return "Error writing file = " + convertToString(error) +
           " There may not be enough temporary disk space. Try using -qf:tempdir to use a temporary directory on a "
           "partition with more disk space.";
}
