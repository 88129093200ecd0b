#ifndef NATIVE_SOLARIS_ENVIRONMENT_H
#define NATIVE_SOLARIS_ENVIRONMENT_H

#include <jni.h>

// Native methods of com.quillfen.wizard.platform.solaris.util.Environment,
// reading and changing the running process's own environment (not the copy
// that the JVM took at start-up). The receiver is never used.
extern "C" {

// The value of the variable name, or null when it is not set (or name is null).
JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_util_Environment_getenv(
    JNIEnv* env, jobject receiver, jstring name);

// Hands a copy of text (normally NAME=value) to putenv; the copy stays valid
// until the process ends because the environment keeps pointing at it.
// A refusal, or a null text, makes a ServiceException with code ERROR pending.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_util_Environment_putenv(
    JNIEnv* env, jobject receiver, jstring text);

} // extern "C"

#endif
