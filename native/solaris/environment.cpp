#include "environment.h"

#include "j_string.h"
#include "service_exception.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {

JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_util_Environment_getenv(
    JNIEnv* env, jobject, jstring jname)
{
    JString name(env, jname);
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
        throwServiceException(env, "ERROR", std::strerror(EINVAL));
        return;
    }
    // Deliberately never freed once accepted: the process environment keeps this pointer.
    char* copy = strdup(text.c_str());
    if (copy == nullptr) {
        const std::string message = std::strerror(errno);
        throwServiceException(env, "ERROR", message.c_str());
        return;
    }
    if (putenv(copy) != 0) {
        const std::string message = std::strerror(errno);
        std::free(copy);
        throwServiceException(env, "ERROR", message.c_str());
    }
}

} // extern "C"
