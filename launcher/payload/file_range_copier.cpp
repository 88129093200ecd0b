#include "payload/file_range_copier.h"

#include <sys/mman.h>
#ifndef LAUNCHER_PORTABLE
#include <sys/sendfile.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

const FileRangeCopier::Method kFirstMethod = FileRangeCopier::METHOD_MAP_WRITE;

// Mapped at a time: few calls, and little of the source resident at once.
const long kMapWindow = 2L << 20;

// Unmaps what it holds when it goes.
class Mapping {
public:
    Mapping(void* address, std::size_t length) : m_address(address), m_length(length) {}
    ~Mapping() {
        if (m_address != MAP_FAILED)
            ::munmap(m_address, m_length);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool valid() const { return m_address != MAP_FAILED; }
    const char* at(long offset) const { return static_cast<const char*>(m_address) + offset; }

private:
    void* m_address;
    std::size_t m_length;
};

// Errors that mean "this way cannot serve this pair of files", not "the copy
// failed": the bytes then go the next way instead.
bool unsupported(int error) {
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP;
}

#ifndef LAUNCHER_PORTABLE
// The kernel moves at most this much per call (MAX_RW_COUNT, just under
// 2 GiB); asking for more only makes it round down.
const long kLargestRequest = 0x7ffff000L;
#endif

} // namespace

FileRangeCopier::Method FileRangeCopier::firstMethod() { return kFirstMethod; }

FileRangeCopier::FileRangeCopier(int source, int target, long bufferSize, Method first)
    : m_source(source), m_target(target), m_bufferSize(bufferSize), m_method(first) {}

FileRangeCopier::Result FileRangeCopier::copy(long position, long count) {
    Result result;
    while (result.copied < count) {
        ssize_t n = copyOnce(position + result.copied, count - result.copied, result);
        if (n < 0)
            return result;
        if (n == 0) {
            result.sourceEnded = true;
            return result;
        }
        result.copied += n;
    }
    return result;
}

ssize_t FileRangeCopier::copyOnce(long position, long count, Result& result) {
#ifdef LAUNCHER_PORTABLE
    if (m_method == METHOD_MAP_WRITE) {
        ssize_t n = copyThroughMapping(position, count, result);
        if (n != -2)
            return n;
    }
    m_method = METHOD_READ_WRITE;
    return copyThroughBuffer(position, count, result);
#else
    const std::size_t wanted = static_cast<std::size_t>(std::min(count, kLargestRequest));
    for (;;) {
        off64_t in = position;
        ssize_t n;
        switch (m_method) {
        case METHOD_MAP_WRITE:
            n = copyThroughMapping(position, count, result);
            if (n != -2)
                return n;
            m_method = METHOD_COPY_FILE_RANGE;
            continue;
        case METHOD_COPY_FILE_RANGE:
            n = ::copy_file_range(m_source, &in, m_target, nullptr, wanted, 0);
            break;
        case METHOD_SENDFILE:
            n = ::sendfile64(m_target, m_source, &in, wanted);
            break;
        default:
            return copyThroughBuffer(position, count, result);
        }
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        // Nothing was moved by a call that failed, so the next way starts at
        // the same position.
        if (unsupported(errno)) {
            m_method = static_cast<Method>(m_method + 1);
            continue;
        }
        result.writeError = errno;
        return -1;
    }
#endif
}

ssize_t FileRangeCopier::copyThroughBuffer(long position, long count, Result& result) {
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(static_cast<std::size_t>(m_bufferSize));
    ssize_t n;
    while ((n = ::pread(m_source, m_buffer.get(), static_cast<std::size_t>(std::min(count, m_bufferSize)),
                        position)) < 0) {
        if (errno != EINTR) {
            result.readError = errno;
            return -1;
        }
    }
    return writeAll(m_buffer.get(), n, result);
}

ssize_t FileRangeCopier::writeAll(const char* data, ssize_t n, Result& result) {
    ssize_t left = n;
    while (left > 0) {
        ssize_t written = ::write(m_target, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            result.writeError = written < 0 ? errno : EIO;
            // What did reach the target counts as copied.
            result.copied += n - left;
            return -1;
        }
        data += written;
        left -= written;
    }
    return n;
}

ssize_t FileRangeCopier::copyThroughMapping(long position, long count, Result& result) {
    const long page = ::sysconf(_SC_PAGESIZE);
    struct stat source;
    off_t target = ::lseek(m_target, 0, SEEK_CUR);
    // A target that is no regular file has no position.
    if (page <= 0 || target < 0 || ::fstat(m_source, &source) != 0 || !S_ISREG(source.st_mode))
        return -2;
#ifndef LAUNCHER_PORTABLE
    // Where both start at the same place within a page the kernel's own copy
    // is as good (or clones).
    if ((position - target) % page == 0)
        return -2;
#endif
    // Never mapped past the source's end. The launcher's own code is mapped
    // from the same file: a file that shrinks while it runs ends it either way.
    if (position >= source.st_size)
        return 0;
    const long n = std::min({count, kMapWindow, static_cast<long>(source.st_size) - position});
    const long start = position - position % page;
    const std::size_t length = static_cast<std::size_t>(position - start + n);
#ifdef MAP_POPULATE
    const int flags = MAP_SHARED | MAP_POPULATE;
#else
    const int flags = MAP_SHARED;
#endif
    Mapping mapping(::mmap(nullptr, length, PROT_READ, flags, m_source, start), length);
    if (!mapping.valid())
        return (errno == ENODEV || errno == EACCES || unsupported(errno)) ? -2 : (result.readError = errno, -1);
    return writeAll(mapping.at(position - start), n, result);
}
