/*
 * Exports JVMSpecification's loadFromJVM as a native method that does nothing.
 */
#include "jvm_specification.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_util_JVMSpecification_loadFromJVM(
    JNIEnv*, jobject)
{
}

} // extern "C"
