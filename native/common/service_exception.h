#ifndef NATIVE_COMMON_SERVICE_EXCEPTION_H
#define NATIVE_COMMON_SERVICE_EXCEPTION_H

#include <jni.h>

// Makes com.quillfen.wizard.service.ServiceException pending in env, built with
// its (int) constructor; the code is the value of the class's static int field
// named codeField. When the class, the constructor or the field cannot be
// found, the JNI error of that lookup is left pending instead.
void throwServiceException(JNIEnv* env, const char* codeField);

// As above, built with the (int, String) constructor and message as its text;
// a null message falls back to the (int) constructor.
void throwServiceException(JNIEnv* env, const char* codeField, const char* message);

// Throws ServiceException with code ERROR and the system's text for errorNumber
// as its message. The text is copied before any JNI call, which may reuse the
// C library's buffer.
void throwSystemErrorText(JNIEnv* env, int errorNumber);

#endif
