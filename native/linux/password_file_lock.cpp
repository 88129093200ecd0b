#include "password_file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kLockFile = "/etc/.pwd.lock";
// The same patience as lckpwdf: 15 seconds, polled every tenth of a second.
const int kAttempts = 150;
const useconds_t kPause = 100000;

} // namespace

PasswordFileLock::PasswordFileLock()
    : m_fd(-1), m_error(0)
{
    const int fd = ::open(kLockFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Some systems say EACCES for a lock held by someone else, which would
    // read as a permission problem: the wait simply ran out.
    m_error = EAGAIN;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (::fcntl(fd, F_SETLK, &lock) == 0) {
            m_fd = fd;
            m_error = 0;
            return;
        }
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
            m_error = errno;
            break;
        }
        ::usleep(kPause);
    }
    ::close(fd);
}

PasswordFileLock::~PasswordFileLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PasswordFileLock::held() const
{
    return m_fd >= 0;
}

int PasswordFileLock::error() const
{
    return m_error;
}
