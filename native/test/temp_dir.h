#ifndef NATIVE_TEST_TEMP_DIR_H
#define NATIVE_TEST_TEMP_DIR_H

#include <string>

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    // Creates the directory; throws std::runtime_error when that fails.
    TempDir();
    // Removes the directory tree (without following symbolic links).
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's absolute path.
    const std::string& path() const;
    // The path of name inside the directory.
    std::string file(const std::string& name) const;
    // Creates (or truncates) name inside the directory with contents; returns its path.
    std::string writeFile(const std::string& name, const std::string& contents) const;

private:
    std::string m_path;
};

#endif
