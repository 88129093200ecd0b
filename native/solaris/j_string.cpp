#include "j_string.h"

JString::JString(JNIEnv* env, jstring string)
    : m_isCopy(JNI_FALSE), m_string(string), m_env(env), m_chars(nullptr)
{
    // A JNI call with an exception pending is undefined; leave the characters
    // null and let failed() tell the caller.
    if (m_string != nullptr && !m_env->ExceptionCheck()) {
        m_chars = m_env->GetStringUTFChars(m_string, &m_isCopy);
    }
}

JString::~JString()
{
    if (m_string != nullptr && m_chars != nullptr) {
        m_env->ReleaseStringUTFChars(m_string, m_chars);
    }
}

const char* JString::c_str() const
{
    return m_chars;
}

bool JString::failed() const
{
    return m_string != nullptr && m_chars == nullptr;
}
