/*
 * Points descriptor 0 at an unnamed temporary file holding the text, and restores the saved
 * descriptor on destruction.
 */
#pragma once
// Test support: while alive, standard input reads the given text (then its end).

#include <stdio.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <string>

class StdinFeed {
public:
    explicit StdinFeed(const std::string& text) {
        m_file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), m_file);
        std::fflush(m_file);
        std::rewind(m_file);
        // Drops what stdin already buffered from the old input, so reads start at the fed text;
        // the destructor does the same for the fed text.
        __fpurge(stdin);
        std::clearerr(stdin);
        m_saved = dup(STDIN_FILENO);
        dup2(fileno(m_file), STDIN_FILENO);
    }
    ~StdinFeed() {
        __fpurge(stdin);
        std::clearerr(stdin);
        dup2(m_saved, STDIN_FILENO);
        close(m_saved);
        std::fclose(m_file);
    }
    StdinFeed(const StdinFeed&) = delete;
    StdinFeed& operator=(const StdinFeed&) = delete;

private:
    FILE* m_file;
    int m_saved;
};
