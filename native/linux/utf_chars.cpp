/*
 * Obtains a Java string's modified UTF-8 characters on construction and gives them back in the
 * destructor, but only if obtaining them succeeded.
 */
#include "utf_chars.h"

UtfChars::UtfChars(JNIEnv* env, jstring string)
    : m_env(env), m_string(string), m_chars(nullptr)
{
    if (m_string != nullptr && !m_env->ExceptionCheck()) {
        m_chars = m_env->GetStringUTFChars(m_string, nullptr);
    }
}

UtfChars::~UtfChars()
{
    if (m_chars != nullptr) {
        m_env->ReleaseStringUTFChars(m_string, m_chars);
    }
}

const char* UtfChars::c_str() const
{
    return m_chars;
}
