#pragma once
// The launcher's entry, its class-wide state (file names, variables S1-S10 and
// N1-N5, the loaded input files, the installer's arguments) and its actions.

#include "base/launcher_exception.h"
#include "base/sstring.h"
#include "base/string_deque.h"
#include "instructions/launcher_actions.h"
#include "log/log.h"

class LauncherInputFiles;
class TagFile;

class Launcher {
public:
    Launcher() = default;
    // Ends the run: every registered temporary file and directory is removed.
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // --- Entry -----------------------------------------------------------------
    // The exit status of a run that ended without starting the installer
    // because no JVM was found.
    static constexpr int kExitNoJVMFound = 83;
    // The exit status of a run whose last action failed otherwise.
    static constexpr int kExitActionFailed = 1;

    // Stores the launcher file name and processes the arguments; returns the
    // run's exit status: the started installer's status when one was
    // started; else kExitNoJVMFound when the last action that finds,
    // verifies or installs a JVM found none, kExitActionFailed when it failed
    // otherwise (or -qf:jvms saw no accepted JVM), else 0.
    static int process(StringDeque& args, const SString& launcherFileName);
    // Applies the -qf: options in order and runs the instructions unless an
    // option or input-file action ended the run. Failures leave as LauncherException.
    static int processCmdLine(const StringDeque& args);
    // Runs the instructions script, if any.
    static void run();

    // --- State -----------------------------------------------------------------
    static SString getLauncherFileName();
    static void setLauncherFileName(const SString& name);
    // Log::setFileName with a notice that shows a refused name on the console.
    // A new name (empty: no log) is tried afresh, even after one was refused.
    static void setLogFileName(const SString& name);
    static SString getLogFileName();
    // Log::write: one line, with the run's separator line before the first one.
    static void logMessage(const char* text, LogMessageType type);
    static void logMessage(const SString& text, LogMessageType type);

    static bool isValidStringVariable(long n);
    static SString getStringVariable(long n);
    static void setStringVariable(long n, const SString& value);
    static bool isValidLongVariable(long n);
    static long getLongVariable(long n);
    static void setLongVariable(long n, long value);

    static LauncherInputFiles& inputFiles();
    static const StringDeque& passThroughArgs();
    static bool showJavaConsole();
    // The exit status of the last installer started; 0 when none ran.
    static int exitStatus();
    // Records the status of an installer that was started.
    static void setExitStatus(int status);
    // The status process() returns for the run so far.
    static int runStatus();
    // Whether the failure that ends the run was already shown on the console.
    static bool errorShown();

    // --- Actions ---------------------------------------------------------------
    static void findJVM(bool showUI, bool showFailMsg);
    static void search(bool showUI, bool showFailMsg);
    static void searchAll(bool showUI, bool showFailMsg);
    static void verifyJVM(bool showUI, bool showFailMsg, long fileId);
    static void verifyJVM(bool showUI, bool showFailMsg, TagFile& descriptor, const SString& javaHome);
    static void verifyJVM(bool showUI, bool showFailMsg, const SString& descriptorPath, const SString& javaHome);
    static void installJVM(InstallJVMOption option);
    static void installJVM(bool showProgress, bool showFailMsg, const SString& installer, const SString& installDir);
    static void launch(const SString& descriptorPath, short seconds);
    static void ilaunch(long fileId, short seconds);
    static void initializeUI();
    // -qf:jvms (and with `withScan` -qf:alljvms): one line per JVM home the
    // search can reach, "home<TAB>java.version<TAB>java.vendor<TAB>source<TAB>
    // ids", the ids (file ids of embedded descriptors, paths of an input
    // file's) of the descriptors that accept it, or "-". The run's status is
    // 0 when a descriptor accepts one, else kExitActionFailed.
    static void listJVMs(bool withScan);

    // Restores the initial state; for tests that drive several runs in one process.
    static void resetForTesting();

private:
    static void processInputFile(const SString& fileName, bool& runFlag);
    // Loads the launcher file with its tag files unless that happened already.
    static void loadLauncherFile();
    // What the last action that finds, verifies or installs a JVM left.
    enum ActionOutcome { ACTION_NONE, ACTION_SUCCEEDED, ACTION_FOUND_NO_JVM, ACTION_FAILED };
    static void setActionOutcome(ActionOutcome outcome);
    static void extractEmbeddedFiles();
    // Shows `text` on the console and ends the run with it as the failure.
    [[noreturn]] static void failWithMessage(const SString& text);
    // Fails with the console text that says why, unless `home` can stand
    // between the launch script's double quotes (PlatformImpl::isSafeInDoubleQuotes).
    static void requireSafeJavaHome(const SString& home);
    // Fails with the console text asking to move or rename the launcher file
    // unless its path can stand between the launch script's double quotes.
    static void requireSafeLauncherFileName();

    static SString m_launcherFileName;
    static SString m_stringVariables[10];
    static LauncherInputFiles m_inputFiles;
    static StringDeque m_passThroughArgs;
    static SString m_userJavaHome;
    static long m_numericVariables[5];
    static bool m_showJavaConsole;
    static int m_exitStatus;
    static bool m_launched;
    static ActionOutcome m_actionOutcome;
    static bool m_errorShown;
};
