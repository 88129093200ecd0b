#ifndef NATIVE_LINUX_PASSWORD_FILE_LOCK_H
#define NATIVE_LINUX_PASSWORD_FILE_LOCK_H

// The system-wide lock of the password files (lckpwdf), held for the
// lifetime of the object, so that account tools do not write concurrently.
class PasswordFileLock {
public:
    // Tries to take the lock; the C library waits up to 15 seconds.
    PasswordFileLock();
    // Releases the lock when it was taken.
    ~PasswordFileLock();

    PasswordFileLock(const PasswordFileLock&) = delete;
    PasswordFileLock& operator=(const PasswordFileLock&) = delete;

    // True when the lock was taken.
    bool held() const;

private:
    bool m_held;
};

#endif
