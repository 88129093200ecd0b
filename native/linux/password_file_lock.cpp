#include "password_file_lock.h"

#include <shadow.h>

PasswordFileLock::PasswordFileLock()
    : m_held(lckpwdf() == 0)
{
}

PasswordFileLock::~PasswordFileLock()
{
    if (m_held) {
        ulckpwdf();
    }
}

bool PasswordFileLock::held() const
{
    return m_held;
}
