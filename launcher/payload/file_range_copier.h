#pragma once
// Copies byte ranges from one open file to another with as few system calls
// as the pair of files allows. The ways to copy are tried in one order, and a
// way the pair turns out not to support is left for the next for good:
// mapping the source and writing from the mapping (only where the range does
// not start at the same place within a page in both files: the kernel's own
// copy would then split every page over two target pages), copy_file_range
// (in the kernel, no user buffer), sendfile (in the kernel, any target), then
// read and write through one buffer of `bufferSize` bytes.
// A build with LAUNCHER_PORTABLE maps the source wherever the range starts,
// then reads and writes: the calls that copy in the kernel are Linux's own.

#include <sys/types.h>

#include <memory>

class FileRangeCopier {
public:
    enum Method {
        METHOD_MAP_WRITE,
        METHOD_COPY_FILE_RANGE,
        METHOD_SENDFILE,
        METHOD_READ_WRITE,
    };

    struct Result {
        long copied = 0;        // bytes written to the target
        bool sourceEnded = false; // the source ended before `count` bytes
        int readError = 0;      // errno of a failed read of the source, else 0
        int writeError = 0;     // errno of a failed copy or write, else 0
    };

    // The first way this build tries.
    static Method firstMethod();

    // Neither descriptor is owned. `first` skips the ways before it (tests
    // try each way on its own).
    FileRangeCopier(int source, int target, long bufferSize, Method first = firstMethod());

    // Copies up to `count` bytes from `position` of the source to the target's
    // current position, asking the kernel for all of it at once. Stops early
    // at the source's end or at the first error.
    Result copy(long position, long count);

    // The way the next copy starts with: the first one the build allows, or
    // the one a failure of the ones before it fell back to.
    Method method() const { return m_method; }

private:
    // One request of the current way, falling back along the chain while the
    // pair of files does not support it. Returns the bytes moved, 0 at the
    // source's end, or -1 with the error recorded in `result`.
    ssize_t copyOnce(long position, long count, Result& result);
    // read and write through the buffer; same contract as copyOnce.
    ssize_t copyThroughBuffer(long position, long count, Result& result);
    // write from a mapping of the source; same contract as copyOnce, and -2
    // when the pair of files is not one this way serves.
    ssize_t copyThroughMapping(long position, long count, Result& result);
    // Writes all `n` bytes to the target: `n`, or -1 with the error and the
    // bytes that did reach the target recorded in `result`.
    ssize_t writeAll(const char* data, ssize_t n, Result& result);

    int m_source;
    int m_target;
    long m_bufferSize;
    Method m_method;
    std::unique_ptr<char[]> m_buffer;
};
