// PlatformImpl: the temporary directory, the cleanup lists and the small file
// and environment services.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "catalog/msg_catalog.h"
#include "log/log.h"
#include "platform/delete_full_dir.h"
#include "platform/file_system_info.h"
#include "platform/platform_impl.h"
#include "platform/termination_signal_block.h"
#include "platform/termination_signals.h"

SString PlatformImpl::m_tempDir;
bool PlatformImpl::m_tempDirGiven = false;
StringDeque PlatformImpl::m_sdqCreatedFiles;
StringDeque PlatformImpl::m_sdqCreatedDrs;

namespace {
const char kDefaultTempDir[] = "/var/tmp/";
// Where programs go when neither TMPDIR nor the default lets them run.
const char kLastTempDir[] = "/tmp/";
const char kTempPrefix[] = "qfj";
// Catalog text for a -qf:tempdir path that a command would interpret.
const int kMsgUnsafeTempDir = 37;
// Catalog text for a temporary directory where programs cannot run.
const int kMsgNoProgramsInTempDir = 53;
const char kUnusableTempDirReason[] =
    "it holds a double quote, a dollar sign, a backquote, a backslash, an at sign or a line break";

// %TEMP_DIR%() puts the directory between the launch script's own double
// quotes. And the JVM descriptors a search generates lie in it: their path
// reaches the instructions in S2, and the instructions read a value again for
// references (LAUNCH @S2@), where an at sign would start one.
bool isUsableTempDirName(const SString& path) {
    return PlatformImpl::isSafeInDoubleQuotes(path) && path.find('@') == SString::npos;
}

bool isDirectoryPath(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// TMPDIR counts when it names a directory we can create entries in.
bool isUsableDirectory(const char* path) {
    return path != nullptr && *path != '\0' && isDirectoryPath(path) && access(path, W_OK | X_OK) == 0;
}

// True when `path` can serve as the temporary directory; `forPrograms`: also
// for programs written there to run.
bool isUsableTempDir(const char* path, bool forPrograms) {
    return isUsableDirectory(path) && isUsableTempDirName(path) &&
           (!forPrograms || FileSystemInfo(path).allowsPrograms());
}

// "<directory>/qfjXXXXXX", ready for mkstemp or mkdtemp.
std::string tempNameTemplate() {
    SString name = PlatformImpl::getSystemTempDirectory();
    appendPathSeparator(name);
    name += kTempPrefix;
    name += "XXXXXX";
    return name.str();
}
} // namespace

SString PlatformImpl::getSystemTempDirectory() {
    if (m_tempDir.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        bool usable = isUsableDirectory(tmpdir);
        if (usable && !isUsableTempDirName(tmpdir)) {
            Log::write("TMPDIR " + escapeControlChars(tmpdir) + " is not used: " + kUnusableTempDirReason + "; using " +
                           kDefaultTempDir,
                       LOG_WARNING);
            usable = false;
        }
        m_tempDir = usable ? SString(tmpdir) : SString(kDefaultTempDir);
    }
    return m_tempDir;
}

void PlatformImpl::setSystemTempDir(const SString& path) {
    if (!isUsableTempDirName(path))
        throw LauncherException(SString(get_msg_owned(kMsgUnsafeTempDir, path.c_str()).get()));
    if (isDirectoryPath(path.c_str())) {
        m_tempDir = path;
        m_tempDirGiven = true;
    }
}

void PlatformImpl::requireProgramsInTempDirectory() {
    const SString current = getSystemTempDirectory();
    if (FileSystemInfo(current).allowsPrograms())
        return;
    if (!m_tempDirGiven) {
        // The choice the launcher made itself gives way to the next place it
        // would have chosen.
        std::vector<SString> candidates;
        const char* tmpdir = std::getenv("TMPDIR");
        if (tmpdir != nullptr && *tmpdir != '\0')
            candidates.push_back(SString(tmpdir));
        candidates.push_back(SString(kDefaultTempDir));
        candidates.push_back(SString(kLastTempDir));
        std::size_t next = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i] == current)
                next = i + 1;
        for (std::size_t i = next; i < candidates.size(); ++i) {
            if (isUsableTempDir(candidates[i].c_str(), true)) {
                Log::write("The temporary directory " + escapeControlChars(current) +
                               " is not used for programs: its file system does not let them run; using " +
                               escapeControlChars(candidates[i]),
                           LOG_WARNING);
                TerminationSignalBlock block;
                m_tempDir = candidates[i];
                return;
            }
        }
    }
    throw LauncherException(SString(get_msg_owned(kMsgNoProgramsInTempDir, current.c_str()).get()));
}

bool PlatformImpl::isSafeInDoubleQuotes(const SString& path) {
    return path.find_first_of("\"$`\\\n") == SString::npos;
}

const char* PlatformImpl::unsafeInDoubleQuotesReason() {
    return "it holds a double quote, a dollar sign, a backquote, a backslash or a line break";
}

SString PlatformImpl::createTempSubDirectory() {
    std::string name = tempNameTemplate();
    // Created and registered as one step, so that no signal finds it unlisted.
    TerminationSignalBlock block;
    if (mkdtemp(&name[0]) == nullptr)
        throw LauncherException(SString(std::strerror(errno)));
    m_sdqCreatedDrs.push_back(SString(name));
    return SString(name);
}

SString PlatformImpl::createTempFile() {
    const std::string pattern = tempNameTemplate();
    std::string name = pattern;
    TerminationSignalBlock block;
    int fd = mkstemp(&name[0]);
    if (fd < 0)
        throw LauncherException("Error creating tmp file " + SString(pattern));
    m_sdqCreatedFiles.push_back(SString(name));
    close(fd);
    return SString(name);
}

void PlatformImpl::addFileToCleanupList(const SString& path) {
    TerminationSignalBlock block;
    m_sdqCreatedFiles.push_back(path);
}

void PlatformImpl::removeFileFromCleanupList(const SString& path) {
    TerminationSignalBlock block;
    for (long i = 0; i < m_sdqCreatedFiles.size(); ++i) {
        if (m_sdqCreatedFiles.at(i) == path) {
            m_sdqCreatedFiles.erase(i);
            return;
        }
    }
}

void PlatformImpl::cleanup() {
    for (long i = 0; i < m_sdqCreatedFiles.size(); ++i)
        deleteFile(m_sdqCreatedFiles.at(i));
    for (long i = 0; i < m_sdqCreatedDrs.size(); ++i)
        deleteFile(m_sdqCreatedDrs.at(i));
}

void PlatformImpl::deleteFile(const SString& path) {
    if (FileNavigator::isDirectory(path.c_str())) {
        DeleteFullDir deleter;
        deleter.process(path);
    } else {
        deleteOneFile(path);
    }
}

bool PlatformImpl::fileExists(const SString& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void PlatformImpl::setFileExecutable(const SString& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        chmod(path.c_str(), (st.st_mode & 07777) | 0111);
}

SString PlatformImpl::getEnvironmentVariable(const SString& name) {
    const char* value = std::getenv(name.c_str());
    return value ? SString(value) : SString();
}

void PlatformImpl::setEnvironmentVariable(const SString& name, const SString& value) {
    // setenv keeps its own copy for the rest of the process.
    setenv(name.c_str(), value.c_str(), 1);
}

SString PlatformImpl::getPathSeparator() { return SString(pathSeparator); }

SString PlatformImpl::getPlatformHint(const SString&) { return SString(); }

long PlatformImpl::convertToLong(const char* bytes) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    std::uint32_t value = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                          (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
    return static_cast<long>(static_cast<std::int32_t>(value));
}

short PlatformImpl::convertToShort(const char* bytes) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    std::uint16_t value = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return static_cast<short>(static_cast<std::int16_t>(value));
}

SString PlatformImpl::wideToMultiByte(const wchar_t* text) {
    if (text == nullptr)
        return SString();
    std::size_t length = std::wcstombs(nullptr, text, 0);
    if (length == static_cast<std::size_t>(-1))
        return SString();
    std::unique_ptr<char[]> buffer(new char[length + 1]());
    std::wcstombs(buffer.get(), text, length + 1);
    return SString(buffer.get(), static_cast<unsigned>(length));
}

void PlatformImpl::installSignalHandlers() { TerminationSignals::install(); }

bool deleteOneFile(const SString& path) {
    if (std::remove(path.c_str()) == 0)
        return true;
    logDeleteFileFailure(path, errno);
    return false;
}

void logDeleteFileFailure(const SString& path, int error) {
    Log::write("Could not delete " + escapeControlChars(path) + " :  " + std::strerror(error), LOG_WARNING);
}
