#pragma once
// The one log of a run: a text file that every part of the launcher appends
// lines to. It lies below everything that writes to it, the console included,
// so the console learns of a refused log name only through the notice that
// its owner hands in with the name.

#include "base/sstring.h"

enum LogMessageType {
    LOG_INFO = 0,
    LOG_WARNING = 1,
    LOG_ERROR = 2,
};

class Log {
public:
    // Told once that `name` is refused as a log file.
    using RefusalNotice = void (*)(const SString& name);

    // Names the log file; an empty name switches logging off. A new name is
    // tried afresh, even after one was refused. `notice`, when not null, is
    // told if this name is refused.
    static void setFileName(const SString& name, RefusalNotice notice = nullptr);
    static SString getFileName();

    // Appends one line: the prefix of `type` ("WARNING: ", "ERROR: ", none
    // for LOG_INFO or any other value) and `text`, after the run's separator
    // line of eighteen hyphens before its first line. The file is opened for
    // each line without following a symbolic link, created with mode 0600
    // when missing. A name that is a link or anything but a regular file, or
    // for a run as root a file that another user owns or that has more than
    // one name, is refused: the notice is told once and nothing more is
    // written until a new name is set. Any other failure to open loses the
    // line silently. Texts carrying names from the file system or the
    // environment pass them through escapeControlChars.
    static void write(const char* text, LogMessageType type);
    static void write(const SString& text, LogMessageType type);

    // Forgets the name, the notice, a refusal and the separator line; for tests.
    static void resetForTesting();

private:
    static SString m_logFileName;
    static RefusalNotice m_refusalNotice;
    static bool m_logFileInitialized;
    static bool m_logFileRefused;
};
