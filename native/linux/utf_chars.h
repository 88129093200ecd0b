#ifndef NATIVE_LINUX_UTF_CHARS_H
#define NATIVE_LINUX_UTF_CHARS_H

#include <jni.h>

// The modified UTF-8 characters of a Java string for the length of a scope.
// A null string (or one whose characters cannot be had) gives null characters.
class UtfChars {
public:
    // Obtains the characters of string unless it is null or an exception is pending.
    UtfChars(JNIEnv* env, jstring string);
    // Gives the characters back to the JVM when they were obtained.
    ~UtfChars();

    UtfChars(const UtfChars&) = delete;
    UtfChars& operator=(const UtfChars&) = delete;

    // The characters, or null.
    const char* c_str() const;

private:
    JNIEnv* m_env;
    jstring m_string;
    const char* m_chars;
};

#endif
