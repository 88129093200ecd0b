#include "service_exception.h"

#include <cstring>

namespace {

const char* const kServiceExceptionClass = "com/quillfen/wizard/service/ServiceException";

// True when the previous JNI call left an exception pending: whatever it is,
// that exception is what the Java caller will see, so stop here.
bool exceptionPending(JNIEnv* env)
{
    return env->ExceptionCheck() == JNI_TRUE;
}

// Looks up the exception class and the code held in its field codeField.
// Returns false with a JNI error pending when any lookup fails.
bool lookUpCode(JNIEnv* env, const char* codeField, const char* ctorSignature,
                jclass& cls, jmethodID& ctor, jint& code)
{
    cls = env->FindClass(kServiceExceptionClass);
    if (exceptionPending(env) || cls == nullptr) {
        return false;
    }
    ctor = env->GetMethodID(cls, "<init>", ctorSignature);
    if (exceptionPending(env) || ctor == nullptr) {
        return false;
    }
    jfieldID field = env->GetStaticFieldID(cls, codeField, "I");
    if (exceptionPending(env) || field == nullptr) {
        return false;
    }
    code = env->GetStaticIntField(cls, field);
    return !exceptionPending(env);
}

} // namespace

void throwServiceException(JNIEnv* env, const char* codeField)
{
    jclass cls = nullptr;
    jmethodID ctor = nullptr;
    jint code = 0;
    if (!lookUpCode(env, codeField, "(I)V", cls, ctor, code)) {
        return;
    }
    jobject exception = env->NewObject(cls, ctor, code);
    if (exceptionPending(env) || exception == nullptr) {
        return;
    }
    env->Throw(static_cast<jthrowable>(exception));
}

void throwServiceException(JNIEnv* env, const char* codeField, const char* message)
{
    if (message == nullptr) {
        throwServiceException(env, codeField);
        return;
    }
    jclass cls = nullptr;
    jmethodID ctor = nullptr;
    jint code = 0;
    if (!lookUpCode(env, codeField, "(ILjava/lang/String;)V", cls, ctor, code)) {
        return;
    }
    jstring text = env->NewStringUTF(message);
    if (exceptionPending(env) || text == nullptr) {
        return;
    }
    jobject exception = env->NewObject(cls, ctor, code, text);
    if (exceptionPending(env) || exception == nullptr) {
        return;
    }
    env->Throw(static_cast<jthrowable>(exception));
}

void throwSystemErrorText(JNIEnv* env, int errorNumber)
{
    char text[256];
    std::strncpy(text, std::strerror(errorNumber), sizeof text - 1);
    text[sizeof text - 1] = '\0';
    throwServiceException(env, "ERROR", text);
}
