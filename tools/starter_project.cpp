/*
 * Creates a new project directory and fills it with the files of an installer that builds as it
 * is. write first makes the directory, or accepts one that exists only if it is empty. It then
 * writes the three tag files of a SimpleInstaller named after the directory's base name, with main
 * class Installer, Java 17 or later and no Java options. Last it copies every compiled-in
 * template, and in build.sh alone it puts the quoted mklauncher path in place of @MKLAUNCHER@ and
 * makes the file executable.
 */
#include "starter_project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/launcher_exception.h"
#include "base/dir_ptr.h"
#include "file_path.h"
#include "file_writer.h"
#include "simple_installer.h"

namespace {

[[noreturn]] void fail(const std::string& text) { throw LauncherException(SString(text.c_str())); }

// Reads errno, so call it right after the failing call, before anything else can change errno.
std::string systemError() { return std::strerror(errno); }

// `text` as one word between single quotes for /bin/sh.
std::string singleQuoted(const std::string& text) {
    std::string word = "'";
    for (char c : text) {
        // A single quote cannot appear inside single quotes, so it closes the quote, adds a
        // backslash-escaped quote and reopens: it's becomes 'it'\''s'.
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

// The next search starts after the inserted value, so a value that itself contains the placeholder
// is not replaced again and the loop ends.
std::string replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (std::string::size_type at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

bool isEmptyDirectory(const std::string& path) {
    // O_NOFOLLOW makes a symbolic link fail to open, so a link to an empty directory counts as not
    // empty and is refused, as the test shows; a regular file also fails to open and is refused
    // the same way.
    DirPtr dir = openDirectory(path.c_str(), O_NOFOLLOW);
    if (!dir)
        return false;
    while (struct dirent* entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return false;
    }
    return true;
}

}  // namespace

void StarterProject::write(const std::string& directory, const std::string& mklauncher) {
    // 0777 and 0666 below are reduced by the umask; mkdir failing with EEXIST falls through to the
    // emptiness check, and any other error, such as a missing parent, ends with the system's
    // message.
    if (::mkdir(directory.c_str(), 0777) != 0) {
        if (errno != EEXIST)
            fail("cannot create " + directory + ": " + systemError());
        if (!isEmptyDirectory(directory))
            fail(directory + " already exists and is not an empty directory; give a new one");
    }
    const SimpleInstaller installer(FilePath::baseName(directory), "Installer", "[17,)", {});
    FileWriter::createNew(directory + "/" + SimpleInstaller::instructionsName, installer.instructions(), 0666);
    FileWriter::createNew(directory + "/" + SimpleInstaller::launchScriptName, installer.launchScript(), 0666);
    FileWriter::createNew(directory + "/" + SimpleInstaller::descriptorName, installer.descriptor(), 0666);
    for (std::size_t i = 0; i < templateCount; ++i) {
        const Template& file = templates[i];
        // The template is taken by its size, not by a terminating zero byte.
        std::string content(reinterpret_cast<const char*>(file.data), file.size);
        const bool script = std::strcmp(file.name, "build.sh") == 0;
        if (script)
            content = replaced(content, "@MKLAUNCHER@", singleQuoted(mklauncher));
        // build.sh gets 0777 so it can be run directly; all other files get 0666. Files written
        // before a failing createNew stay in the directory.
        FileWriter::createNew(directory + "/" + file.name, content, script ? 0777 : 0666);
    }
}
