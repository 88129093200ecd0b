#include "generic_linux_commands.h"

#include "file_descriptor.h"
#include "file_replacement.h"
#include "file_times.h"
#include "password_file_lock.h"
#include "service_exception.h"
#include "user_database.h"
#include "utf_chars.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kPasswordFile = "/etc/passwd";
const unsigned int kDefaultGroupId = 100;
const char* const kDefaultShell = "/bin/bash";

const char* const kPasswordDirectory = "/etc";
const char* const kPasswordFileName = "passwd";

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

// Reports that the password file cannot be opened for the change, as text
// for the console and as the exception for the caller.
void failOpening(JNIEnv* env, int error)
{
    report("Error opening /etc/passwd file");
    throwSystemErrorText(env, error);
}

struct MemoryFree {
    void operator()(char* text) const { std::free(text); }
};

// A password file line made in memory.
struct EntryLine {
    std::unique_ptr<char, MemoryFree> text;
    size_t length = 0;
};

// Formats entry as one password file line. putpwent makes it, so that the C
// library's checks of the fields apply (it refuses a ':' or a line feed in
// most of them); it goes to memory so that a file only ever gets whole lines.
bool formatEntry(const struct passwd& entry, EntryLine& line)
{
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = ::open_memstream(&text, &length);
    if (stream == nullptr) {
        return false;
    }
    const bool formatted = putpwent(&entry, stream) == 0;
    const int error = errno;
    const bool closed = std::fclose(stream) == 0;
    line.text.reset(text);
    line.length = length;
    if (!formatted) {
        errno = error;
        return false;
    }
    return closed;
}

// Copies all that from holds to to; lastByte is the last byte copied, or a
// line feed when there was nothing.
bool copyAll(int from, FileReplacement& to, char& lastByte)
{
    char buffer[8192];
    lastByte = '\n';
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (!to.write(buffer, static_cast<size_t>(count))) {
            return false;
        }
        lastByte = buffer[count - 1];
    }
}

// Puts a password file in place that holds everything passwordFile holds
// plus line. On failure the password file is left exactly as it was.
bool appendLine(int passwordFile, const struct stat& status, const EntryLine& line)
{
    FileReplacement copy(kPasswordDirectory, kPasswordFileName);
    char lastByte = '\n';
    if (!copy.create() || !copyAll(passwordFile, copy, lastByte)) {
        return false;
    }
    // A file edited by hand may lack its last line feed; the new entry must
    // not be glued to that line.
    if (lastByte != '\n' && !copy.write("\n", 1)) {
        return false;
    }
    return copy.write(line.text.get(), line.length) && copy.replace(passwordFile, status);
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

    // A caller who may not change the password file hears so at once rather
    // than after waiting for a lock that it may not take either.
    if (::faccessat(AT_FDCWD, kPasswordFile, W_OK, AT_EACCESS) != 0) {
        failOpening(env, errno);
        return;
    }
    // Held until the new file is in place, so the id chosen below is still
    // free when the entry lands.
    PasswordFileLock lock;
    if (!lock.held()) {
        report("Error locking /etc/passwd file\n");
        throwSystemErrorText(env, lock.error());
        return;
    }
    // Opened only under the lock: a tool that put a new file in place while
    // we waited has its file extended, not the one it replaced.
    FileDescriptor passwordFile(::open(kPasswordFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (passwordFile.get() < 0 || ::fstat(passwordFile.get(), &status) != 0) {
        failOpening(env, errno);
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
    EntryLine line;
    if (!formatEntry(entry, line) || !appendLine(passwordFile.get(), status, line)) {
        throwSystemErrorText(env, errno);
    }
}

} // extern "C"
