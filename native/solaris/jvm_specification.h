#ifndef NATIVE_SOLARIS_JVM_SPECIFICATION_H
#define NATIVE_SOLARIS_JVM_SPECIFICATION_H

#include <jni.h>

// Native method of com.quillfen.wizard.platform.solaris.util.JVMSpecification.
extern "C" {

// Nothing to load on this platform: returns at once.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_util_JVMSpecification_loadFromJVM(
    JNIEnv* env, jobject receiver);

} // extern "C"

#endif
