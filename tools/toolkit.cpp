/*
 * Finds the files mklauncher needs, relative to where the program itself lies. The constructor
 * turns the program's path and the relative path set by the build into one toolkit directory, and
 * every method below builds on it. platforms lists, in sorted order, the subdirectories of the
 * stubs directory that hold a regular stub file. stub and verifyClass return a path only when a
 * regular file is there, and an empty string otherwise.
 */
#include "toolkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/dir_ptr.h"
#include "file_path.h"

// The build writes the layout it installs into these (tools/CMakeLists.txt).
const char* const Toolkit::directoryFromProgram = MKLAUNCHER_TOOLKIT_FROM_PROGRAM;
const char* const Toolkit::stubsDirectory = MKLAUNCHER_STUBS_DIRECTORY;
const char* const Toolkit::stubName = MKLAUNCHER_STUB_NAME;
const char* const Toolkit::verifyClassPath = MKLAUNCHER_VERIFY_CLASS;

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Toolkit::Toolkit(const std::string& programPath) : m_directory(FilePath::directoryOf(programPath)) {
    // "../lib/launcher" taken apart, so that messages show a plain path.
    std::string rest = directoryFromProgram;
    // Each leading "../" is replaced by moving to the parent of m_directory, for example
    // /opt/kit/bin with "../lib/launcher" gives /opt/kit/lib/launcher. The loop stops at "/", ".",
    // "..", or a path ending in "/..", where taking the parent would not go up, and leaves the
    // remaining "../" in place.
    while (rest.compare(0, 3, "../") == 0 && m_directory != "/" && m_directory != "." &&
           m_directory.compare(m_directory.size() - std::min<std::size_t>(m_directory.size(), 3), 3, "/..") != 0 &&
           m_directory != "..") {
        m_directory = FilePath::directoryOf(m_directory);
        rest.erase(0, 3);
    }
    m_directory += "/" + rest;
}

std::string Toolkit::runningProgram(const char* argv0) {
    char buffer[PATH_MAX];
    // readlink does not end the path with a zero byte, so only length bytes are taken.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        return std::string(buffer, static_cast<std::size_t>(length));
    // An argv[0] with no slash was found through PATH and gives no location, so the result is
    // empty.
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr)
        return argv0;
    return std::string();
}

std::vector<std::string> Toolkit::platforms() const {
    std::vector<std::string> names;
    const std::string stubs = m_directory + "/" + stubsDirectory;
    DirPtr dir = openDirectory(stubs.c_str());
    if (!dir)
        return names;
    while (struct dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Hidden names are skipped. DT_UNKNOWN and DT_LNK are let through because some file
        // systems do not report a type and a link may point to a directory; the stat check below
        // decides.
        if (name[0] == '.' || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK))
            continue;
        if (isRegularFile(stubs + "/" + name + "/" + stubName))
            names.push_back(name);
    }
    // readdir returns entries in no fixed order, so the list is sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Toolkit::stub(const std::string& platform) const {
    // Rejecting an empty name, a leading dot or any slash keeps the platform one entry inside the
    // stubs directory.
    if (platform.empty() || platform[0] == '.' || platform.find('/') != std::string::npos)
        return std::string();
    std::string path = m_directory + "/" + stubsDirectory + "/" + platform + "/" + stubName;
    return isRegularFile(path) ? path : std::string();
}

std::string Toolkit::verifyClass() const {
    std::string path = m_directory + "/" + verifyClassPath;
    return isRegularFile(path) ? path : std::string();
}
