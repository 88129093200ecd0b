/*
 * Implements the native file operations of SolarisFileServiceImpl. Each entry point wraps its Java
 * string arguments in JString and returns at once when a fetch failed with an exception already
 * pending. It then calls the matching system function and turns a failure into a pending
 * ServiceException. Values returned on an error path (0 or null) reach the Java side only together
 * with that exception.
 */
#include "solaris_file_service_impl.h"

#include "file_times.h"
#include "j_string.h"
#include "service_exception.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Throws ERROR with the text of the current errno.
void throwSystemError(JNIEnv* env)
{
    // Reads errno itself, so it must be called right after the failing system call, before
    // anything else can change errno.
    throwSystemErrorText(env, errno);
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_chown(
    JNIEnv* env, jobject, jstring jpath, jstring jowner, jstring jgroup)
{
    JString path(env, jpath);
    JString owner(env, jowner);
    JString group(env, jgroup);
    // All three arguments are wrapped before this check, so a failure in any one of them returns
    // with its exception pending and no further JNI calls are made.
    if (path.failed() || owner.failed() || group.failed()) {
        return;
    }
    // Checked before the path, so a call with all three arguments null reports the missing owner
    // or group.
    if (owner.c_str() == nullptr && group.c_str() == nullptr) {
        throwServiceException(env, "INVALID_PARAMETER_LIST", "Must supply either a owner or group name");
        return;
    }
    if (path.c_str() == nullptr) {
        throwServiceException(env, "INVALID_PARAMETER_LIST", "Must supply a file name");
        return;
    }
    // An id of -1 asks chown to leave that id as it is, so a call naming only a group keeps the
    // current owner.
    uid_t uid = static_cast<uid_t>(-1);
    if (owner.c_str() != nullptr) {
        const struct passwd* entry = getpwnam(owner.c_str());
        if (entry == nullptr) {
            throwServiceException(env, "ERROR", "Must supply an existing user name");
            return;
        }
        uid = entry->pw_uid;
    }
    gid_t gid = static_cast<gid_t>(-1);
    if (group.c_str() != nullptr) {
        const struct group* entry = getgrnam(group.c_str());
        if (entry == nullptr) {
            throwServiceException(env, "ERROR", "Must supply an existing group name");
            return;
        }
        gid = entry->gr_gid;
    }
    if (::chown(path.c_str(), uid, gid) != 0) {
        throwSystemError(env);
    }
}

JNIEXPORT jint JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getFileMode(
    JNIEnv* env, jobject, jstring jpath)
{
    JString path(env, jpath);
    if (path.failed()) {
        return 0;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        throwSystemError(env);
        return 0;
    }
    // st_mode carries the file type bits as well as the permission bits; for example, a regular
    // file with permissions 0644 gives 0100644.
    return static_cast<jint>(status.st_mode);
}

JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getFileOwner(
    JNIEnv* env, jobject, jstring jpath)
{
    JString path(env, jpath);
    if (path.failed()) {
        return nullptr;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        throwSystemError(env);
        return nullptr;
    }
    // Maps the numeric owner to its login name; an id that has no password entry is reported as a
    // system error.
    const struct passwd* entry = getpwuid(status.st_uid);
    if (entry == nullptr) {
        throwSystemError(env);
        return nullptr;
    }
    return env->NewStringUTF(entry->pw_name);
}

JNIEXPORT jstring JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getFileOwnerGroup(
    JNIEnv* env, jobject, jstring jpath)
{
    JString path(env, jpath);
    if (path.failed()) {
        return nullptr;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        throwSystemError(env);
        return nullptr;
    }
    const struct group* entry = getgrgid(status.st_gid);
    if (entry == nullptr) {
        throwSystemError(env);
        return nullptr;
    }
    return env->NewStringUTF(entry->gr_name);
}

JNIEXPORT jlong JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_getPartitionFreeSpace(
    JNIEnv* env, jobject, jstring jpath)
{
    JString path(env, jpath);
    if (path.failed()) {
        return 0;
    }
    struct statvfs fs;
    if (::statvfs(path.c_str(), &fs) != 0) {
        throwSystemError(env);
        return 0;
    }
    // f_bfree counts all free blocks, including any kept for the superuser, and each block is
    // f_frsize bytes, so 1000 free blocks of 4096 bytes give 4096000. The product is formed in
    // unsigned long long so it does not wrap in a narrower type.
    return static_cast<jlong>(static_cast<unsigned long long>(fs.f_frsize) *
                              static_cast<unsigned long long>(fs.f_bfree));
}

JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_setFileMode(
    JNIEnv* env, jobject, jstring jpath, jint mode)
{
    JString path(env, jpath);
    if (path.failed()) {
        return;
    }
    // The Java int is narrowed to mode_t unchanged, so the caller supplies the complete permission
    // bits.
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) {
        throwSystemError(env);
    }
}

// Sets only the modification time and passes unchangedTime() for the access time; a missing path
// is reported, but a later refusal is not.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_setFileModified(
    JNIEnv* env, jobject, jstring jpath, jlong time)
{
    JString path(env, jpath);
    if (path.failed()) {
        return;
    }
    // Examined only so that a path that is not there is reported; the
    // access time itself stays with the file.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        throwSystemError(env);
        return;
    }
    // The caller treats the new time as a hint: a refused update is not reported.
    (void)changeFileTimes(path.c_str(), unchangedTime(), wholeSecondsOf(time));
}

// The first time argument is not used, and t2 and t3 go to changeFileTimes. Its result is dropped
// and no stat is made first, so nothing is reported here even for a path that does not exist.
JNIEXPORT void JNICALL Java_com_quillfen_wizard_platform_solaris_SolarisFileServiceImpl_setFileTimes(
    JNIEnv* env, jobject, jstring jpath, jlong, jlong t2, jlong t3)
{
    JString path(env, jpath);
    if (path.failed()) {
        return;
    }
    (void)changeFileTimes(path.c_str(), wholeSecondsOf(t2), wholeSecondsOf(t3));
}

} // extern "C"
