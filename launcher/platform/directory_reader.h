#pragma once
// Reads the entries of an open directory one at a time, "." and ".." left
// out: in blocks straight from the kernel (getdents64) on Linux, through
// readdir in the LAUNCHER_PORTABLE build and wherever the kernel call fails.

#include <dirent.h>

#include <memory>
#include <vector>

class DirectoryReader {
public:
    enum Source {
        SOURCE_KERNEL_BLOCKS, // getdents64, readdir when that fails (the only source when portable)
        SOURCE_READDIR,       // readdir alone
    };

    // `directoryFd` is borrowed: it must stay open while entries are read,
    // and its position is advanced.
    explicit DirectoryReader(int directoryFd, Source source = SOURCE_KERNEL_BLOCKS);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // The next entry's name, valid until the next call; nullptr at the end
    // and when the directory cannot be read any further.
    const char* next();
    // True when the last entry is a directory, never for a link: its type
    // when the file system gives one, else fstatat.
    bool isDirectory() const;

private:
    bool nextFromKernel();
    bool nextFromReaddir();

    struct DirCloser {
        void operator()(DIR* dir) const;
    };

    int m_fd;
    bool m_useReaddir;
    std::unique_ptr<DIR, DirCloser> m_dir;
    std::vector<char> m_buffer;
    long m_count = 0;
    long m_offset = 0;
    bool m_kernelStarted = false;
    const char* m_name = nullptr;
    unsigned char m_type = 0;
};
