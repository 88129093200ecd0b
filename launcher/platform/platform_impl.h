#pragma once
// The platform layer: console, temporary files and cleanup, file and
// environment services, child processes and file search. Class-wide only.

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "base/sstring.h"
#include "base/string_deque.h"

class FileFindListener;

enum UIStatus {
    STATUS_INITIALIZING = 0,
    STATUS_SEARCHING = 1,
    STATUS_LAUNCH_FAILED = 2,
    STATUS_RUNNING = 3,
    STATUS_PREPARING_JVM = 4,
};

enum UISubStatus {
    SUBSTATUS_NONE = 0,
    SUBSTATUS_SEARCHING = 1,
    SUBSTATUS_SCANNING = 2,
    SUBSTATUS_VERIFYING = 3,
};

// Long work that the progress line on a terminal names.
enum UIWork {
    WORK_NONE = 0,
    WORK_EXTRACTING = 1, // amounts in bytes, the total known
    WORK_SCANNING = 2,   // amounts in files examined
    WORK_SEARCHING = 3,  // amounts in JVMs tried
    WORK_CAPTURING = 4,  // amounts in bytes of a command's output
};

// Identifier k is catalog message k + 19.
enum MessageIdentifier {
    MSG_COULD_NOT_LOAD_INPUT_FILE = 0,
    MSG_ERROR_LOADING_INSTRUCTIONS = 1,
    MSG_ERROR_LOADING_LAUNCH_SCRIPT = 2,
    MSG_ERROR_LOADING_JVM_FILE = 3,
    MSG_INVALID_JVM_FILE_ID = 4,
    MSG_INVALID_ACTION = 5,
    MSG_LOG_FILE_NAME_MISSING = 6,
    MSG_UNABLE_TO_EXTRACT = 7,
    MSG_UNABLE_TO_LOAD_INDEX = 8,
    MSG_NO_JVM_INSTALLER = 9,
    MSG_JVM_NOT_VALID = 10,
    MSG_INPUT_FILE_NAME_MISSING = 11,
    MSG_NO_MATCHING_JVM = 12,
    MSG_UNABLE_TO_SEARCH_ALL = 13,
    MSG_UNABLE_TO_OPEN_INPUT_FILE = 14,
};

class PlatformImpl {
public:
    // --- Console -----------------------------------------------------------
    // Unless silent: an empty line, then the status line (status 2: two
    // catalog texts on one line). Unknown values print nothing.
    static void setUIStatus(UIStatus status);
    // Unless silent: shows and records sub-statuses 1-3; any other value
    // prints nothing and records sub-status 0 with an empty text.
    static void setUISubStatus(UISubStatus subStatus, const SString& text);
    // Unless silent: adds `units` to the progress counter, one mark per unit
    // while visible, then a line break after every completed row of 70. On a
    // terminal with a progress line only the counter moves.
    static void advanceUIProgress(long units);
    // Unless silent: sets the progress counter (the row count never shrinks).
    static void setUIProgress(long value);
    // The work the progress line names from now on, and its total amount (0:
    // not known, the line counts instead). UIWorkScope calls it.
    static void setUIWork(UIWork work, long long total, long long done);
    static UIWork getUIWork();
    static long long getUIWorkTotal();
    static long long getUIWorkDone();
    // Adds `amount` to the work done. On a terminal (ConsoleOutput::
    // hasProgressLine), unless silent or hidden, the progress line shows
    // the work, a bar and a percentage where the total is known, else the
    // amount; elsewhere nothing shows (the marks of advanceUIProgress do).
    static void advanceUIWork(long long amount);
    // Unless silent: ends an open row of marks or progress line and sends
    // the console's buffered text, for what is written elsewhere next.
    static void endUILine();
    // Prints `text` on standard error after all console text so far, unless silent.
    static void showUIError(const SString& text);
    // At the end of the run: ends a progress line (a row of marks stays as
    // it is) and sends the console's buffered text.
    static void finishUI();
    // Makes the UI visible, unless silent (then it stays hidden).
    static void showUI();
    // Hides the UI; the argument has no effect on a console.
    static void hideUI(short seconds);
    static void setSilent(bool silent);
    static bool isSilent();
    static bool isUIVisible();
    // Prints even while the UI is hidden; silent mode suppresses it.
    static void showUIMessage(const SString& text);
    // Takes the title through the wide-character round trip (an unconvertible
    // title keeps the previous one) and prints it unless silent.
    static void setUITitle(const SString& title);
    static SString getUITitle();
    // Catalog text of the identifier in the user's language; empty for unknown ids.
    static SString getMessageText(MessageIdentifier id);
    // Empty in silent mode or at the end of input.
    static SString promptJVMDestinationDirectory();
    static UISubStatus getUISubStatus();
    static SString getUISubStatusData();

    // --- Temporary files and cleanup ----------------------------------------
    // The directory temporary names are made in: -qf:tempdir when given,
    // else TMPDIR when it names a usable directory whose path isSafeInDoubleQuotes
    // and holds no at sign (otherwise a log line says why it is passed over),
    // else "/var/tmp/".
    static SString getSystemTempDirectory();
    // Takes `path` (unchanged) when it is an existing directory, as the
    // user's own choice; else ignored.
    // A path that is not isSafeInDoubleQuotes or holds an at sign is refused
    // with a LauncherException carrying the console text that says why.
    static void setSystemTempDir(const SString& path);
    // Before a program is written into the temporary directory to run there
    // (the bundled JVM installer, and the JVM it installs there): makes sure
    // the directory's file system lets programs run. A directory that came
    // from TMPDIR or the default gives way to the next of TMPDIR,
    // "/var/tmp/" and "/tmp/" that is usable and lets programs run (a log
    // line says why); one given with -qf:tempdir, or the want of any, ends
    // with a LauncherException carrying the console text that names the
    // directory and -qf:tempdir.
    static void requireProgramsInTempDirectory();
    // True when `path` can stand between the double quotes of a launch script
    // as it is: it holds no double quote, dollar sign, backquote, backslash
    // or line break. Temporary directories, Java homes and the launcher file
    // reach the installer's command that way.
    static bool isSafeInDoubleQuotes(const SString& path);
    // The English reason for log lines and errors about such a path:
    // "it holds a double quote, a dollar sign, a backquote, a backslash or a line break".
    static const char* unsafeInDoubleQuotesReason();
    // A new directory "qfj......" (mode 0700), registered for removal.
    // Throws LauncherException with the system's error text alone.
    static SString createTempSubDirectory();
    // A new empty file "qfj......" (mode 0600), registered for removal.
    // Throws LauncherException "Error creating tmp file " + name.
    static SString createTempFile();
    static void addFileToCleanupList(const SString& path);
    // Drops the first registration of exactly `path` from the file list.
    static void removeFileFromCleanupList(const SString& path);
    // Removes every registered file, then every registered directory tree;
    // failures are logged as warnings and never stop it.
    static void cleanup();
    // Removes a file, a symbolic link, or a directory with everything below it.
    static void deleteFile(const SString& path);
    static bool fileExists(const SString& path);
    // Adds execute permission for owner, group and others to an existing path.
    static void setFileExecutable(const SString& path);
    static SString getEnvironmentVariable(const SString& name);
    // name=value for this process and the children started afterwards.
    static void setEnvironmentVariable(const SString& name, const SString& value);
    static SString getPathSeparator();
    static SString getPlatformHint(const SString& hint);
    // Big-endian signed 32-bit and 16-bit values at `bytes`.
    static long convertToLong(const char* bytes);
    static short convertToShort(const char* bytes);
    // Multibyte text of the current locale; empty when it cannot be represented.
    static SString wideToMultiByte(const wchar_t* text);

    // --- Child processes ------------------------------------------------------
    // Runs `command` through /bin/sh -c, in `workingDir` unless empty, in a
    // process group of its own (see JobControl). With `capture`, both output
    // streams are appended to *out and *err (either may be null: the stream
    // is drained and dropped); without, the command works on the terminal,
    // which it gets while it runs when the launcher has it. Returns the
    // command's exit status (128 + n for a command ended by signal n; 255 when
    // the child could not set up the command, having written the reason to
    // its standard error). A command that held the terminal and died of
    // SIGINT or SIGQUIT (Ctrl-C, Ctrl-\) ends the run with that signal.
    // Throws LauncherException for pipe, fork and wait failures.
    static int executeProcess(const SString& command, const SString& workingDir,
                              bool displayConsole, bool capture, SString* out, SString* err);

    // --- Interruption --------------------------------------------------------
    // Called once by main before anything is created. From then on every
    // signal that asks the process to end (TerminationSignals: SIGINT,
    // SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the others whose default action
    // ends it, faults aside) ends the run at any point: the process group of
    // a command being waited for is ended and waited for, every registered
    // temporary file and directory is removed, and the process exits with
    // 128 + the signal number. Signals that were ignored when the launcher
    // started stay ignored.
    static void installSignalHandlers();

    // --- File search -----------------------------------------------------------
    // Walks every search root with one FindFiles; stops after the first walk the
    // listener stopped.
    static void findFiles(const StringDeque& names, FileFindListener& listener);
    // Appends this platform's search roots: "/".
    static void getJVMSearchPartitions(StringDeque& roots);

    // Restores the initial console state, forgets the temporary directory and
    // empties the cleanup lists (nothing is deleted); for tests only.
    static void resetForTesting();

private:
    friend class TerminationSignals;

    static bool m_silent;
    static UIWork m_work;
    static long long m_workTotal;
    static long long m_workDone;
    static UISubStatus m_subStatus;
    static SString m_subStatusData;
    static SString m_tempDir;
    // m_tempDir came from -qf:tempdir.
    static bool m_tempDirGiven;
    static StringDeque m_sdqCreatedFiles;
    static StringDeque m_sdqCreatedDrs;
};

// Console state shared by the operations above.
extern bool g_enableOutput;
extern SString g_title;
extern std::int32_t ui_progress;
extern std::int32_t ui_progressBlock;

// Low-level console output, gated by the UI's visibility.
void writeLine(const SString& text);
void writeLine(const char* text);
// Prints `text` literally (never as a format); it goes out with the next
// flush of the console's buffer (ConsoleOutput).
void write(const char* text);
// One whitespace-delimited word from standard input, at most 1023 characters;
// empty at the end of input.
SString getLine();

// Removes one file or empty directory; logs a warning and returns false on failure.
bool deleteOneFile(const SString& path);
// Logs "Could not delete <path> :  <system text>" as a warning.
void logDeleteFileFailure(const SString& path, int error);

// Reads `stream` to its end in chunks of up to 4096 bytes, appending each chunk
// (up to its first NUL byte) to *text unless text is null, with one progress
// unit per read attempt. Returns the byte count of the last read.
unsigned readFromFile(FILE* stream, SString* text);
