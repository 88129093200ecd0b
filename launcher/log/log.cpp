#include "log/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/file_ptr.h"
#include "base/unique_fd.h"

SString Log::m_logFileName;
Log::RefusalNotice Log::m_refusalNotice = nullptr;
bool Log::m_logFileInitialized = false;
bool Log::m_logFileRefused = false;

namespace {
// Whether a log file with these attributes is refused: anything but a
// regular file, and as root a file of another user or one with a second name
// (a hard link planted to a file root owns) is someone else's to aim.
bool refusedLogFile(const struct stat& st) {
    const uid_t self = geteuid();
    return !S_ISREG(st.st_mode) || (self == 0 && (st.st_uid != self || st.st_nlink != 1));
}

// Opens the log for one line. `refused` tells that the name must not be used
// at all: another user may have put a link, a FIFO or a file of their own
// there to make this run write (as root) where they choose. Any other failure
// only loses this line.
UniqueFd openLogFile(const SString& name, bool& refused) {
    // O_NONBLOCK: a FIFO under the name must not stall the run until someone reads it.
    UniqueFd fd(open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat st;
    if (!fd) {
        // ELOOP: a symbolic link; ENXIO: a FIFO nobody reads, or a socket;
        // EISDIR: a directory. Protections for sticky directories may deny
        // the open of another user's link or file instead (EACCES): what the
        // name holds tells then. Nothing was opened either way.
        refused = errno == ELOOP || errno == ENXIO || errno == EISDIR ||
                  (lstat(name.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || refusedLogFile(st)));
        return fd;
    }
    // What was opened decides, not what the name showed a moment earlier.
    refused = fstat(fd.get(), &st) != 0 || refusedLogFile(st);
    if (refused)
        fd.reset();
    return fd;
}
} // namespace

void Log::setFileName(const SString& name, RefusalNotice notice) {
    m_logFileName = name;
    m_refusalNotice = notice;
    m_logFileRefused = false;
}

SString Log::getFileName() { return m_logFileName; }

void Log::write(const SString& text, LogMessageType type) { write(text.c_str(), type); }

void Log::write(const char* text, LogMessageType type) {
    if (m_logFileName.empty() || m_logFileRefused)
        return;
    // Opened and closed per line: the log is complete up to the last line even
    // if the run ends abruptly, and its name may change between lines.
    bool refused = false;
    UniqueFd fd = openLogFile(m_logFileName, refused);
    if (refused) {
        m_logFileRefused = true;
        if (m_refusalNotice)
            m_refusalNotice(m_logFileName);
        return;
    }
    FilePtr log(fd ? fdopen(fd.get(), "a") : nullptr);
    if (!log)
        return;
    fd.release();
    if (!m_logFileInitialized) {
        std::fputs("------------------\n", log.get());
        m_logFileInitialized = true;
    }
    const char* prefix = type == LOG_WARNING ? "WARNING: " : type == LOG_ERROR ? "ERROR: " : "";
    std::fprintf(log.get(), "%s%s\n", prefix, text);
    std::fflush(log.get());
}

void Log::resetForTesting() {
    m_logFileName.erase();
    m_refusalNotice = nullptr;
    m_logFileInitialized = false;
    m_logFileRefused = false;
}
