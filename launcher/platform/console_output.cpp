#include "platform/console_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

ConsoleOutput::OpenLine ConsoleOutput::m_open = ConsoleOutput::LINE_NONE;
int ConsoleOutput::m_progressLine = -1;
SString ConsoleOutput::m_shown;
SString ConsoleOutput::m_latest;
long long ConsoleOutput::m_lastFlush = 0;
long long ConsoleOutput::m_lastDraw = 0;

namespace {
// Often enough to look continuous, rarely enough to cost nothing.
const long long kFlushIntervalMs = 50;
const long long kRedrawIntervalMs = 80;

// Milliseconds of the monotonic clock; the vDSO answers without a system call.
long long nowMs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Columns the progress line may fill: one less than the terminal's width, so
// the cursor never wraps onto a new line, which the next redraw would leave.
unsigned usableColumns() {
    struct winsize size;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1u;
    return 79;
}

// `text` cut to at most `limit` bytes, never inside a UTF-8 character.
// Counting bytes overestimates the width of multibyte texts: a line may end
// early, it never wraps.
SString cutToWidth(const SString& text, unsigned limit) {
    if (text.size() <= limit)
        return text;
    unsigned end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
} // namespace

void ConsoleOutput::write(const char* text) {
    if (m_open != LINE_NONE)
        endLine();
    std::fputs(text, stdout);
    flushIfDue();
}

void ConsoleOutput::writeMark(const char* mark) {
    if (m_open == LINE_PROGRESS)
        endLine();
    std::fputs(mark, stdout);
    m_open = LINE_MARKS;
    flushIfDue();
}

void ConsoleOutput::writeLine(const char* text) {
    bool wasOpen = m_open != LINE_NONE;
    if (wasOpen) {
        if (m_open == LINE_PROGRESS && !(m_latest == m_shown))
            redraw();
        std::fputc('\n', stdout);
        m_open = LINE_NONE;
        m_shown = SString();
        if (*text == '\0')
            return;
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void ConsoleOutput::endLine() {
    if (m_open != LINE_NONE)
        writeLine("");
    flush();
}

void ConsoleOutput::flush() {
    std::fflush(stdout);
    m_lastFlush = nowMs();
}

void ConsoleOutput::finish() {
    if (m_open == LINE_PROGRESS)
        writeLine("");
    flush();
}

bool ConsoleOutput::hasProgressLine() {
    if (m_progressLine < 0) {
        const char* term = std::getenv("TERM");
        m_progressLine = ::isatty(STDOUT_FILENO) && term && *term && std::strcmp(term, "dumb") != 0 ? 1 : 0;
    }
    return m_progressLine == 1;
}

void ConsoleOutput::drawProgressLine(const SString& text, bool now) {
    if (m_open == LINE_MARKS)
        endLine();
    m_latest = text;
    m_open = LINE_PROGRESS;
    if (m_latest == m_shown)
        return;
    if (now || nowMs() - m_lastDraw >= kRedrawIntervalMs) {
        redraw();
        flush();
    }
}

bool ConsoleOutput::progressLineDue() { return nowMs() - m_lastDraw >= kRedrawIntervalMs; }

void ConsoleOutput::redraw() {
    // Back to the start of the line, the text, and the rest of a longer
    // earlier text erased.
    std::fputc('\r', stdout);
    std::fputs(cutToWidth(m_latest, usableColumns()).c_str(), stdout);
    std::fputs("\033[K", stdout);
    m_shown = m_latest;
    m_lastDraw = nowMs();
}

void ConsoleOutput::flushIfDue() {
    if (nowMs() - m_lastFlush >= kFlushIntervalMs)
        flush();
}

void ConsoleOutput::resetForTesting(bool progressLine) {
    m_open = LINE_NONE;
    m_progressLine = progressLine ? 1 : 0;
    m_shown = SString();
    m_latest = SString();
    m_lastFlush = 0;
    m_lastDraw = 0;
}
