/*
 * Writes whole files for mklauncher: createNew opens the path exclusively and passes the
 * descriptor to writeAll, which loops until every byte has been written. Each failure throws a
 * LauncherException that carries the path and the strerror text.
 */
#include "file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/launcher_exception.h"
#include "base/unique_fd.h"

namespace {

[[noreturn]] void fail(const std::string& text) { throw LauncherException(SString(text.c_str())); }

}  // namespace

void FileWriter::writeAll(int fd, const std::string& bytes, const std::string& path) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 would make this loop spin forever, so it is reported as "nothing
        // written"; EINTR alone is retried.
        if (n <= 0)
            fail("cannot write " + path + ": " + (n < 0 ? std::strerror(errno) : "nothing written"));
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void FileWriter::createNew(const std::string& path, const std::string& content, mode_t mode) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd)
        fail("cannot create " + path + ": " + std::strerror(errno));
    writeAll(fd.get(), content, path);
    // The result of close is checked because some write errors are only reported when the file is
    // closed.
    if (fd.close() != 0)
        fail("cannot write " + path + ": " + std::strerror(errno));
}
