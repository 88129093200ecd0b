#ifndef NATIVE_SOLARIS_J_STRING_H
#define NATIVE_SOLARIS_J_STRING_H

#include <jni.h>

// Scope-bound view of a Java string's characters (modified UTF-8).
// The characters are obtained on construction and given back to the JVM
// when the view goes out of scope.
class JString {
public:
    // Obtains the characters of string; a null string gives null characters.
    // Nothing is obtained while a Java exception is already pending.
    JString(JNIEnv* env, jstring string);
    // Releases the characters when they were obtained.
    ~JString();

    JString(const JString&) = delete;
    JString& operator=(const JString&) = delete;

    // The characters, or null for a null Java string.
    const char* c_str() const;
    // True when a non-null string's characters could not be obtained; a Java
    // exception (usually OutOfMemoryError) is then pending.
    bool failed() const;

private:
    jboolean m_isCopy;
    jstring m_string;
    JNIEnv* m_env;
    const char* m_chars;
};

#endif
