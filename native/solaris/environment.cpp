/*
 * Implements the Environment native methods on the process environment through getenv and putenv.
 * JString turns each Java argument into a C string, and failures become pending exceptions through
 * throwSystemErrorText.
 */
#include "environment.h"

#include "j_string.h"
#include "service_exception.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" {

JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_util_Environment_getenv(
    JNIEnv* env, jobject, jstring jname)
{
    JString name(env, jname);
    // A null name and a failed fetch both end here; after a failed fetch, its exception stays
    // pending.
    if (name.c_str() == nullptr) {
        return nullptr;
    }
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return nullptr;
    }
    return env->NewStringUTF(value);
}

JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_util_Environment_putenv(
    JNIEnv* env, jobject, jstring jtext)
{
    JString text(env, jtext);
    if (text.failed()) {
        return;
    }
    if (text.c_str() == nullptr) {
        throwSystemErrorText(env, EINVAL);
        return;
    }
    // Deliberately never freed once accepted: the process environment keeps this pointer.
    char* copy = strdup(text.c_str());
    if (copy == nullptr) {
        throwSystemErrorText(env, errno);
        return;
    }
    if (putenv(copy) != 0) {
        // errno is saved before free, because free may change it.
        const int error = errno;
        std::free(copy);
        throwSystemErrorText(env, error);
    }
}

} // extern "C"
