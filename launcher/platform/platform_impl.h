#pragma once
// The platform layer: console, temporary files and cleanup, file and
// environment services, child processes and file search. Class-wide only.

#include <cwchar>

#include "tagfile/sstring.h"
#include "tagfile/string_deque.h"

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
    static void setUIStatus(UIStatus status);
    static void setUISubStatus(UISubStatus subStatus, const SString& text);
    static void advanceUIProgress(long units);
    static void setUIProgress(long value);
    static void showUI();
    static void hideUI(short seconds);
    static void setSilent(bool silent);
    static bool isSilent();
    static bool isUIVisible();
    // Prints even while the UI is hidden; silent mode suppresses it.
    static void showUIMessage(const SString& text);
    static void setUITitle(const SString& title);
    static SString getUITitle();
    // Catalog text of the identifier in the user's language; empty for unknown ids.
    static SString getMessageText(MessageIdentifier id);
    // Empty in silent mode or at the end of input.
    static SString promptJVMDestinationDirectory();
    static UISubStatus getUISubStatus();
    static SString getUISubStatusData();

    // --- Temporary files and cleanup ----------------------------------------
    static SString getSystemTempDirectory();
    static void setSystemTempDir(const SString& path);
    static SString createTempSubDirectory();
    static SString createTempFile();
    static void addFileToCleanupList(const SString& path);
    static void removeFileFromCleanupList(const SString& path);
    static void cleanup();
    static void deleteFile(const SString& path);
    static bool fileExists(const SString& path);
    static void setFileExecutable(const SString& path);
    static SString getEnvironmentVariable(const SString& name);
    static void setEnvironmentVariable(const SString& name, const SString& value);
    static SString getPathSeparator();
    static SString getPlatformHint(const SString& hint);
    static long convertToLong(const char* bytes);
    static short convertToShort(const char* bytes);
    static SString wideToMultiByte(const wchar_t* text);

    // --- Child processes ------------------------------------------------------
    // Runs `command` through /bin/sh -c, in `workingDir` unless empty. With
    // `capture`, both output streams are appended to *out and *err (either may
    // be null: the stream is drained and dropped). Returns the command's exit
    // status (128 + n for a command ended by signal n).
    static int executeProcess(const SString& command, const SString& workingDir,
                              bool displayConsole, bool capture, SString* out, SString* err);

    // --- File search -----------------------------------------------------------
    static void findFiles(const StringDeque& names, FileFindListener& listener);
    static void getJVMSearchPartitions(StringDeque& roots);
};

// Low-level console output, gated by the UI's visibility.
void writeLine(const SString& text);
void writeLine(const char* text);
void write(const char* text);
SString getLine();

// Removes one file or empty directory; logs a warning and returns false on failure.
bool deleteOneFile(const SString& path);
void logDeleteFileFailure(const SString& path, int error);
