#include "generic_linux_commands.h"

#include "file_times.h"
#include "password_file_lock.h"
#include "user_database.h"
#include "utf_chars.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kPasswordFile = "/etc/passwd";
const unsigned int kDefaultGroupId = 100;
const char* const kDefaultShell = "/bin/bash";

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Progress texts go out at once: the JVM writes to the same descriptor
// through buffers of its own.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_chown(
    JNIEnv* env, jobject, jstring jpath, jstring jowner, jstring jgroup)
{
    UtfChars path(env, jpath);
    if (jowner != nullptr) {
        UtfChars owner(env, jowner);
        const int uid = owner.c_str() == nullptr ? -1 : getUserID(owner.c_str());
        if (uid != -1) {
            (void)::chown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(-1));
        }
    }
    if (jgroup != nullptr) {
        UtfChars group(env, jgroup);
        const int gid = group.c_str() == nullptr ? -1 : getGroupID(group.c_str());
        if (gid != -1) {
            (void)::chown(path.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(gid));
        }
    }
}

JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_chmod(
    JNIEnv* env, jobject, jstring jpath, jint mode)
{
    UtfChars path(env, jpath);
    (void)::chmod(path.c_str(), static_cast<mode_t>(mode));
}

JNIEXPORT jint JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetAttributes(
    JNIEnv* env, jobject, jstring jpath)
{
    UtfChars path(env, jpath);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return 0;
    }
    return static_cast<jint>(status.st_mode);
}

JNIEXPORT jstring JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetFileOwner(
    JNIEnv* env, jobject, jstring jpath)
{
    const char* name = nullptr;
    {
        UtfChars path(env, jpath);
        struct stat status;
        if (::stat(path.c_str(), &status) == 0) {
            name = getUserName(status.st_uid);
        }
    }
    return name == nullptr ? nullptr : env->NewStringUTF(name);
}

JNIEXPORT jstring JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetFileOwnerGroup(
    JNIEnv* env, jobject, jstring jpath)
{
    const char* name = nullptr;
    {
        UtfChars path(env, jpath);
        struct stat status;
        if (::stat(path.c_str(), &status) == 0) {
            name = getGroupName(status.st_gid);
        }
    }
    return name == nullptr ? nullptr : env->NewStringUTF(name);
}

JNIEXPORT jlong JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_statGetFileSize(
    JNIEnv* env, jobject, jstring jpath)
{
    UtfChars path(env, jpath);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return 0;
    }
    return static_cast<jlong>(status.st_size);
}

JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_setFileModified(
    JNIEnv* env, jobject, jstring jpath, jlong time)
{
    UtfChars path(env, jpath);
    const struct timespec seconds = wholeSecondsOf(time);
    (void)changeFileTimes(path.c_str(), seconds, seconds);
}

JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_sleep(
    JNIEnv*, jobject, jint seconds)
{
    // A negative count would become an unsigned wait of about 136 years.
    if (seconds > 0) {
        (void)::sleep(static_cast<unsigned int>(seconds));
    }
}

JNIEXPORT void JNICALL Java_com_marrowby_wizard_platform_linux_GenericLinuxCommands_addUser(
    JNIEnv* env, jobject, jstring jname, jstring jpassword, jint uid, jint gid,
    jstring jcomment, jstring jhome)
{
    UtfChars name(env, jname);
    UtfChars password(env, jpassword);
    UtfChars comment(env, jcomment);
    UtfChars home(env, jhome);

    File file(std::fopen(kPasswordFile, "a"));
    if (!file) {
        report("Error opening /etc/passwd file");
        return;
    }
    // Held until the entry is written and the file closed, so the id chosen
    // below is still free when the line lands.
    PasswordFileLock lock;
    if (!lock.held()) {
        report("Error locking /etc/passwd file\n");
        return;
    }
    if (name.c_str() == nullptr || name.c_str()[0] == '\0') {
        report("No login name given\n");
        return;
    }
    if (getUserID(name.c_str()) != -1) {
        report("User %s already exists\n", name.c_str());
        return;
    }

    unsigned int newUid = 501;
    getGeneralUserInfo(&newUid);
    unsigned int newGid = kDefaultGroupId;
    if (uid != -1) {
        newUid = static_cast<unsigned int>(uid);
    }
    if (gid != -1) {
        newGid = static_cast<unsigned int>(gid);
    }
    report("User id: %i\n", static_cast<int>(newUid));
    report("Group id: %i\n", static_cast<int>(newGid));

    struct passwd entry = {};
    entry.pw_name = const_cast<char*>(name.c_str());
    entry.pw_passwd = const_cast<char*>(password.c_str());
    entry.pw_uid = newUid;
    entry.pw_gid = newGid;
    entry.pw_gecos = const_cast<char*>(comment.c_str());
    entry.pw_dir = const_cast<char*>(home.c_str());
    entry.pw_shell = const_cast<char*>(kDefaultShell);
    // putpwent refuses fields that would break the line format (':' or a line
    // feed), writing nothing; like every other failure here that is silent.
    (void)putpwent(&entry, file.get());
    std::fflush(file.get());
    file.reset();
}

} // extern "C"
