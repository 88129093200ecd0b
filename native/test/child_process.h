#ifndef NATIVE_TEST_CHILD_PROCESS_H
#define NATIVE_TEST_CHILD_PROCESS_H

#include "file_descriptor.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program run as a child with its standard output and standard error
// captured together, in the order written. The child is reaped (killed first
// if still running) when the object goes.
class ChildProcess {
public:
    struct Result {
        int exitCode;        // exit status, or 128 + signal number
        std::string output;  // standard output and standard error
    };
    // Runs in the child before exec; a non-empty text vetoes the exec, which
    // makes the child print the text and exit with kPreparationFailed.
    using Preparation = std::function<std::string()>;

    static const int kPreparationFailed = 125;
    static const int kExecFailed = 127;

    // Starts argv[0] (a path) with argv and exactly environment (NAME=value
    // texts), standard input from /dev/null. Throws std::runtime_error when
    // the child cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const Preparation& prepare = Preparation());
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's process id.
    pid_t pid() const;

    // Reads the output until the child closes it, waits for the child and
    // returns how it ended. Call once.
    Result finish();

private:
    pid_t m_pid;
    FileDescriptor m_output;
};

#endif
