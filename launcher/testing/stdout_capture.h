#pragma once
// Test support: while alive, standard output (descriptor 1 and stdout) goes
// to a private file instead of the terminal.

#include <stdio.h>
#include <unistd.h>

#include <string>

class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = dup(STDOUT_FILENO);
        dup2(fileno(m_file), STDOUT_FILENO);
    }
    ~StdoutCapture() {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        std::fclose(m_file);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far.
    std::string text() {
        std::fflush(stdout);
        std::string result;
        char buffer[4096];
        ssize_t n;
        off_t offset = 0;
        while ((n = pread(fileno(m_file), buffer, sizeof buffer, offset)) > 0) {
            result.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
        return result;
    }

private:
    FILE* m_file;
    int m_saved;
};
