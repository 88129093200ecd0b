#ifndef NATIVE_COMMON_FILE_DESCRIPTOR_H
#define NATIVE_COMMON_FILE_DESCRIPTOR_H

// Sole owner of an open file descriptor, closed when the object goes.
class FileDescriptor {
public:
    // Takes ownership of fd (-1 for none).
    explicit FileDescriptor(int fd = -1);
    ~FileDescriptor();

    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    // The descriptor, or -1.
    int get() const;
    // Closes the descriptor now.
    void reset();
    // Closes the descriptor now and returns close's result (0 when none was
    // held): a writer must see the errors that only close reports.
    int close();

private:
    int m_fd;
};

#endif
