/*
 * Creates a uniquely named directory under $TMPDIR, or under /tmp when that is unset or empty, and
 * removes the whole tree on destruction. file and writeFile build paths below it.
 */
#include "temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <stdexcept>
#include <vector>

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // Errors are ignored so the walk goes on; with FTW_DEPTH a directory's contents come first, so
    // std::remove finds each directory already empty.
    std::remove(path);
    return 0;
}

} // namespace

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                          "/native-test-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp failed: ") + std::strerror(errno));
    }
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // FTW_PHYS removes links themselves and never walks into what they point to; 16 caps the
    // descriptors nftw keeps open.
    nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

const std::string& TempDir::path() const
{
    return m_path;
}

std::string TempDir::file(const std::string& name) const
{
    return m_path + "/" + name;
}

std::string TempDir::writeFile(const std::string& name, const std::string& contents) const
{
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    out.close();
    // Checking after close also catches a failed final flush, not only failed writes.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}
