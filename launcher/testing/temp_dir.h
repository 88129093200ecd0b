#pragma once
// Test support: a private temporary directory removed with everything in it.

#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // Path of `name` inside the directory.
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes `content` to `name` and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    // The whole content of a file, or "" when it cannot be read.
    static std::string read(const std::string& path);
    // The lines of a launcher log, without the run separator lines.
    static std::vector<std::string> logLines(const std::string& path);

private:
    std::string m_path;
};
