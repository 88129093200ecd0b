// Test-only JNI entry points that reach the Solaris library's internal
// helpers from a real JVM. Built into a library of its own, never shipped.
#include "j_string.h"
#include "service_exception.h"

#include <jni.h>

extern "C" {

JNIEXPORT void JNICALL Java_nativetest_SolarisInternalsProbe_throwCodeOnly(
    JNIEnv* env, jclass, jstring jfield)
{
    JString field(env, jfield);
    if (field.c_str() != nullptr) {
        throwServiceException(env, field.c_str());
    }
}

JNIEXPORT void JNICALL Java_nativetest_SolarisInternalsProbe_throwWithMessage(
    JNIEnv* env, jclass, jstring jfield, jstring jmessage)
{
    JString field(env, jfield);
    JString message(env, jmessage);
    if (field.c_str() != nullptr && !message.failed()) {
        throwServiceException(env, field.c_str(), message.c_str());
    }
}

JNIEXPORT jstring JNICALL Java_nativetest_SolarisInternalsProbe_copyThroughJString(
    JNIEnv* env, jclass, jstring jtext)
{
    JString text(env, jtext);
    return text.c_str() == nullptr ? nullptr : env->NewStringUTF(text.c_str());
}

} // extern "C"
