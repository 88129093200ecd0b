#pragma once
// Standard output of the console. It is buffered: progress marks and lines
// collect in stdio's buffer and go out at most every few hundredths of a
// second, at the end of the run, and before anything else writes to the same
// place (standard error, a child on the terminal), so a mark costs no system
// call. It knows whether a line is open, a row of progress marks or, on a
// terminal, the progress line redrawn in place, and no other text ever
// continues one.

#include "base/sstring.h"

class ConsoleOutput {
public:
    // Text that continues the line on screen (the first half of a status
    // line); an open row of marks or progress line is ended first.
    static void write(const char* text);
    // One progress mark, continuing the row of marks.
    static void writeMark(const char* mark);
    // `text` and a line break. An open line is ended first; an empty text
    // then prints nothing more, since ending the row was what it was for.
    static void writeLine(const char* text);
    // Ends an open line with a line break and sends everything buffered: for
    // text that goes elsewhere (standard error, a child) but must follow.
    static void endLine();
    // Sends everything buffered.
    static void flush();
    // At the end of the run: a progress line is ended so the shell's prompt
    // gets a line of its own; a row of marks is left as it always was.
    static void finish();

    // True when standard output is a terminal and TERM names one that is not
    // "dumb": long work then shows one line redrawn in place instead of rows
    // of marks. Decided at the first call.
    static bool hasProgressLine();
    // Shows `text` as the progress line, cut to the terminal's width. Redraws
    // at most every few hundredths of a second unless `now`; the latest text
    // is drawn at the latest when the line is ended.
    static void drawProgressLine(const SString& text, bool now);
    // True when drawProgressLine would redraw now: callers that count fast
    // compose the text only then.
    static bool progressLineDue();

    // Forgets open lines and the terminal decision; `progressLine` forces it.
    static void resetForTesting(bool progressLine);

private:
    static void flushIfDue();
    static void redraw();

    enum OpenLine { LINE_NONE, LINE_MARKS, LINE_PROGRESS };
    static OpenLine m_open;
    static int m_progressLine; // -1 undecided, 0 no, 1 yes
    static SString m_shown;    // the progress line on screen
    static SString m_latest;   // the progress line to show
    static long long m_lastFlush;
    static long long m_lastDraw;
};
