/*
 * Yields the entries of a borrowed directory descriptor in one of two ways. The first reads 64 KiB
 * blocks with getdents64 and steps through their records. The second reads through a DIR opened on
 * a duplicate of the descriptor. The kernel path switches to readdir only when its very first call
 * fails; after entries have come from it, a failure ends the listing. next drops "." and ".." for
 * either source, and isDirectory uses the type saved with the last entry.
 */
#include "platform/directory_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef LAUNCHER_PORTABLE
#include <sys/syscall.h>
#endif

#include <cerrno>

namespace {
// One call for most directories, and no per-directory bookkeeping calls.
const std::size_t kEntryBufferSize = 64 * 1024;

#ifdef DT_UNKNOWN
const unsigned char kTypeUnknown = DT_UNKNOWN;
#else
const unsigned char kTypeUnknown = 0;
#endif

// Only the exact names match; "..dots" and ".hidden" pass because the character after the dots is
// not NUL.
bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

unsigned char typeOf(const struct dirent* entry) {
#ifdef DT_UNKNOWN
    return entry->d_type;
#else
    (void)entry;
    return kTypeUnknown;
#endif
}
} // namespace

void DirectoryReader::DirCloser::operator()(DIR* dir) const { closedir(dir); }

DirectoryReader::DirectoryReader(int directoryFd, Source source)
    : m_fd(directoryFd), m_useReaddir(source == SOURCE_READDIR) {
#ifdef LAUNCHER_PORTABLE
    m_useReaddir = true;
#endif
}

DirectoryReader::~DirectoryReader() = default;

// Loops so that a skipped dot entry never looks like the end. At the end m_name is cleared so no
// stale pointer into the buffer or DIR remains.
const char* DirectoryReader::next() {
    for (;;) {
        bool got = m_useReaddir ? nextFromReaddir() : nextFromKernel();
        if (!got) {
            m_name = nullptr;
            return nullptr;
        }
        if (!isDotOrDotDot(m_name))
            return m_name;
    }
}

bool DirectoryReader::nextFromKernel() {
#ifdef LAUNCHER_PORTABLE
    return false;
#else
    // A refill happens only when the current block is used up. Since m_count and m_offset both
    // start at 0, the first call always reads. Interrupted calls are retried.
    if (m_offset >= m_count) {
        if (m_buffer.empty())
            m_buffer.resize(kEntryBufferSize);
        long count;
        do
            count = syscall(SYS_getdents64, m_fd, m_buffer.data(), m_buffer.size());
        while (count < 0 && errno == EINTR);
        // Only a failure before any block has been read switches sources. Later, an error or a 0
        // count, which means end of directory, returns false.
        if (count < 0 && !m_kernelStarted) {
            // A kernel or emulator without the call: the C library's way.
            m_useReaddir = true;
            return nextFromReaddir();
        }
        m_kernelStarted = true;
        if (count <= 0)
            return false;
        m_count = count;
        m_offset = 0;
    }
    const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(m_buffer.data() + m_offset);
    // d_reclen is the whole record including padding, so it moves to the next record. The name
    // points into m_buffer and stays valid until the next refill.
    m_offset += entry->d_reclen;
    m_name = entry->d_name;
    m_type = entry->d_type;
    return true;
#endif
}

bool DirectoryReader::nextFromReaddir() {
    if (!m_dir) {
        // fdopendir owns what it is given; the caller keeps its own descriptor.
        int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return false;
        DIR* dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            return false;
        }
        m_dir.reset(dir);
    }
    const struct dirent* entry = readdir(m_dir.get());
    if (!entry)
        return false;
    m_name = entry->d_name;
    m_type = typeOf(entry);
    return true;
}

bool DirectoryReader::isDirectory() const {
#ifdef DT_DIR
    if (m_type != kTypeUnknown)
        return m_type == DT_DIR;
#endif
    struct stat st;
    // Looked up relative to m_fd without following links, so a link is never a directory and a
    // missing name gives false.
    return m_name && fstatat(m_fd, m_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}
