#ifndef NATIVE_SOLARIS_SOLARIS_FILE_SERVICE_IMPL_H
#define NATIVE_SOLARIS_SOLARIS_FILE_SERVICE_IMPL_H

#include <jni.h>

// Native methods of com.quillfen.wizard.platform.solaris.SolarisFileServiceImpl.
// The receiver is never used, so the Java side may declare them static or not.
// Every failure makes a ServiceException pending and returns 0, null or nothing:
// code INVALID_PARAMETER_LIST for a missing argument, ERROR otherwise, with the
// system's error text unless a fixed text is named below.
extern "C" {

// Changes the owner and/or the group of path (a null name leaves that id as it is).
// Fails with "Must supply either a owner or group name" when both names are null,
// then "Must supply a file name" when path is null, then "Must supply an existing
// user name" / "Must supply an existing group name" for an unknown name.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_chown(
    JNIEnv* env, jobject receiver, jstring path, jstring owner, jstring group);

// The whole mode word of path, file type bits included.
JNIEXPORT jint JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getFileMode(
    JNIEnv* env, jobject receiver, jstring path);

// The user name owning path; fails when the owner's id has no user entry.
JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getFileOwner(
    JNIEnv* env, jobject receiver, jstring path);

// The group name owning path; fails when the group id has no group entry.
JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getFileOwnerGroup(
    JNIEnv* env, jobject receiver, jstring path);

// Free bytes on the file system holding path, counting the blocks reserved
// for the superuser (fragment size times free fragments).
JNIEXPORT jlong JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getPartitionFreeSpace(
    JNIEnv* env, jobject receiver, jstring path);

// Sets the permission bits of path to mode.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_setFileMode(
    JNIEnv* env, jobject receiver, jstring path, jint mode);

// Sets the modification time of path to time milliseconds after the epoch,
// truncated toward zero to whole seconds; the access time stays exactly as it
// was, to the nanosecond. Fails only when path cannot be examined; a failing
// update is silent.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_setFileModified(
    JNIEnv* env, jobject receiver, jstring path, jlong time);

// Sets the access time to t2 and the modification time to t3 (milliseconds,
// truncated toward zero to seconds); t1 is not used on this platform. Never fails.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_setFileTimes(
    JNIEnv* env, jobject receiver, jstring path, jlong t1, jlong t2, jlong t3);

} // extern "C"

#endif
