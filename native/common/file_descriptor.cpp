/*
 * Owns one descriptor that can be moved but not copied; a moved-from object holds -1 and closes
 * nothing.
 */
#include "file_descriptor.h"

#include <unistd.h>

FileDescriptor::FileDescriptor(int fd)
    : m_fd(fd)
{
}

FileDescriptor::~FileDescriptor()
{
    reset();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        reset();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int FileDescriptor::get() const
{
    return m_fd;
}

void FileDescriptor::reset()
{
    (void)close();
}

int FileDescriptor::close()
{
    if (m_fd < 0) {
        return 0;
    }
    const int fd = m_fd;
    // Cleared before ::close, so the descriptor is never closed twice, even when close fails.
    m_fd = -1;
    return ::close(fd);
}
