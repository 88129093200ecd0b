#ifndef NATIVE_LINUX_GENERIC_LINUX_COMMANDS_H
#define NATIVE_LINUX_GENERIC_LINUX_COMMANDS_H

#include <jni.h>

// Native methods of com.marrowby.wizard.platform.linux.GenericLinuxCommands.
// Only addUser throws a Java exception; elsewhere a failing system call is
// silent or shows only in the returned value. The receiver is never used.
extern "C" {

// Changes the owner (when owner names a known user) and then, by a second call,
// the group (when group names a known group). Null or unknown names are skipped.
JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_chown(
    JNIEnv* env, jobject receiver, jstring path, jstring owner, jstring group);

// Sets the permission bits of path to mode.
JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_chmod(
    JNIEnv* env, jobject receiver, jstring path, jint mode);

// The whole mode word of path, file type bits included; 0 when path cannot be examined.
JNIEXPORT jint JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetAttributes(
    JNIEnv* env, jobject receiver, jstring path);

// The login name owning path; null when there is none or path cannot be examined.
JNIEXPORT jstring JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetFileOwner(
    JNIEnv* env, jobject receiver, jstring path);

// The group name owning path; null when there is none or path cannot be examined.
JNIEXPORT jstring JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetFileOwnerGroup(
    JNIEnv* env, jobject receiver, jstring path);

// The size of path in bytes (64 bits); 0 when path cannot be examined.
JNIEXPORT jlong JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetFileSize(
    JNIEnv* env, jobject receiver, jstring path);

// Sets both the access and the modification time of path to time milliseconds
// after the epoch, truncated toward zero to whole seconds.
JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_setFileModified(
    JNIEnv* env, jobject receiver, jstring path, jlong time);

// Suspends the calling thread for seconds seconds; a negative count does not sleep.
JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_sleep(
    JNIEnv* env, jobject receiver, jint seconds);

// Adds the account name:password:uid:gid:comment:home:/bin/bash as the last
// line of /etc/passwd. A uid of -1 picks the lowest free id from 501, a gid
// of -1 means group 100. Holds the password file lock from before it reads
// the file until the new one is in place; the new file is a complete copy
// renamed over the old one, keeping its owner, mode and SELinux context, so
// on any failure /etc/passwd stays exactly as it was. Prints "User id: N" and
// "Group id: N" lines once the ids are chosen. A failure makes
// com.quillfen.wizard.service.ServiceException (code ERROR, the system's
// text) pending; it prints "Error opening /etc/passwd file" first when the
// file may not be changed or opened, and "Error locking /etc/passwd file"
// when the lock cannot be had within 15 seconds. A missing or already
// existing login name is refused with a printed reason and no exception.
// No group, home directory or shadow entry is made.
JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_addUser(
    JNIEnv* env, jobject receiver, jstring name, jstring password, jint uid, jint gid,
    jstring comment, jstring home);

} // extern "C"

#endif
