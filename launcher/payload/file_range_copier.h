#pragma once
// Copies byte ranges from one open file to another: in the kernel with
// copy_file_range while the pair of files allows it, through one buffer of
// `bufferSize` bytes once it does not (other file systems, old kernels).

#include <memory>

class FileRangeCopier {
public:
    struct Result {
        long copied = 0;        // bytes written to the target
        bool sourceEnded = false; // the source ended before `count` bytes
        int readError = 0;      // errno of a failed read of the source, else 0
        int writeError = 0;     // errno of a failed copy or write, else 0
    };

    // Neither descriptor is owned.
    FileRangeCopier(int source, int target, long bufferSize);

    // Copies up to `count` bytes from `position` of the source to the target's
    // current position. Stops early at the source's end or at the first error.
    Result copy(long position, long count);

private:
    int m_source;
    int m_target;
    long m_bufferSize;
    bool m_inKernel = true;
    std::unique_ptr<char[]> m_buffer;
};
