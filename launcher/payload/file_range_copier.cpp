#include "payload/file_range_copier.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Errors that mean "copy_file_range cannot serve this pair of files", not
// "the copy failed": the bytes then go through the buffer instead.
bool copyRangeUnsupported(int error) {
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP;
}

}  // namespace

FileRangeCopier::FileRangeCopier(int source, int target, long bufferSize)
    : m_source(source), m_target(target), m_bufferSize(bufferSize) {}

FileRangeCopier::Result FileRangeCopier::copy(long position, long count) {
    Result result;
    while (result.copied < count) {
        long wanted = count - result.copied;
        if (m_inKernel) {
            off64_t in = position + result.copied;
            ssize_t n = ::copy_file_range(m_source, &in, m_target, nullptr, static_cast<std::size_t>(wanted), 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (copyRangeUnsupported(errno)) {
                    m_inKernel = false;
                    continue;
                }
                result.writeError = errno;
                return result;
            }
            if (n == 0) {
                result.sourceEnded = true;
                return result;
            }
            result.copied += n;
            continue;
        }

        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(static_cast<std::size_t>(m_bufferSize));
        ssize_t n = ::pread(m_source, m_buffer.get(), static_cast<std::size_t>(std::min(wanted, m_bufferSize)),
                            position + result.copied);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.readError = errno;
            return result;
        }
        if (n == 0) {
            result.sourceEnded = true;
            return result;
        }
        const char* data = m_buffer.get();
        ssize_t left = n;
        while (left > 0) {
            ssize_t written = ::write(m_target, data, static_cast<std::size_t>(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                result.writeError = errno;
                return result;
            }
            if (written == 0) {
                result.writeError = EIO;
                return result;
            }
            data += written;
            left -= written;
            result.copied += written;
        }
    }
    return result;
}
