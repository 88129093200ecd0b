#ifndef NATIVE_LINUX_PASSWORD_FILE_LOCK_H
#define NATIVE_LINUX_PASSWORD_FILE_LOCK_H

// The system-wide lock of the password files, held for the lifetime of the
// object so that account tools do not write them concurrently. It is the
// lock that lckpwdf takes (a write lock on /etc/.pwd.lock), taken here
// without lckpwdf's SIGALRM timeout: in a JVM the alarm may go to another
// thread, and the wait would never end.
class PasswordFileLock {
public:
    // Tries to take the lock for up to 15 seconds.
    PasswordFileLock();
    // Releases the lock when it was taken.
    ~PasswordFileLock();

    PasswordFileLock(const PasswordFileLock&) = delete;
    PasswordFileLock& operator=(const PasswordFileLock&) = delete;

    // True when the lock was taken.
    bool held() const;
    // Why the lock was not taken: the errno of the failing call, or EAGAIN
    // when someone else still held it at the end of the wait. 0 when held.
    int error() const;

private:
    int m_fd;
    int m_error;
};

#endif
