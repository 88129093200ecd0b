/*
 * Implements the launcher's entry point and its class-wide state. process stores the launcher file
 * name and hands the arguments to processCmdLine. processCmdLine walks them once, applying -qf:
 * options in order and keeping the rest as pass-through arguments, then either lists JVMs or loads
 * the launcher file and runs the instructions. An input file named by -qf:in instead picks one JVM
 * action through its ACTION tag. runStatus turns the recorded launch or action outcome into the
 * exit status. Failures leave as LauncherException, with m_errorShown recording whether their text
 * already reached the console.
 */
#include "launcher.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/file_ptr.h"
#include "base/text_helpers.h"
#include "catalog/msg_catalog.h"
#include "instructions/instructions.h"
#include "instructions/instructions_exception.h"
#include "instructions/launcher_variables.h"
#include "input_file_check.h"
#include "launcher_help.h"
#include "launcher_input_files.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"

// Class-wide state, in the order it must be built (and destroyed in reverse).
// The log's name and its separator line belong to Log.
SString Launcher::m_launcherFileName;
// Indexed with n - 1 by the string-variable accessors, so variable 1 lives in slot 0.
SString Launcher::m_stringVariables[10];
LauncherInputFiles Launcher::m_inputFiles;
StringDeque Launcher::m_passThroughArgs;
SString Launcher::m_userJavaHome;
// Held as long but written only through setLongVariable, which truncates each value to 32 bits.
long Launcher::m_numericVariables[5] = {0, 0, 0, 0, 0};
bool Launcher::m_showJavaConsole = false;
int Launcher::m_exitStatus = 0;
// Set only by setExitStatus; once true, runStatus returns m_exitStatus whatever the action outcome
// says.
bool Launcher::m_launched = false;
// Overwritten by each find, verify, install or list action, so only the last one decides
// runStatus.
Launcher::ActionOutcome Launcher::m_actionOutcome = Launcher::ACTION_NONE;
bool Launcher::m_errorShown = false;

namespace {
// The text -qf:version shows.
const char kVersion[] = "1.51";
// Catalog texts for paths that a command would interpret.
const int kMsgUnsafeJavaHome = 38;
const int kMsgUnsafeLauncherFile = 39;

// Formats catalog entry `index` with `arg` and copies it into an SString; the owned buffer is
// freed at the end of the statement.
SString catalogText(int index, const SString& arg) { return SString(get_msg_owned(index, arg.c_str()).get()); }
} // namespace

// Cleanup runs when the Launcher object goes out of scope, even though all the state it works on
// is static.
Launcher::~Launcher() { PlatformImpl::cleanup(); }

int Launcher::process(StringDeque& args, const SString& launcherFileName) {
    m_launcherFileName = launcherFileName;
    processCmdLine(args);
    return runStatus();
}

// For example, an installer that exited with 3 gives 3 even if a later action failed. With no
// launch, ACTION_FOUND_NO_JVM gives 83 and ACTION_FAILED gives 1.
int Launcher::runStatus() {
    if (m_launched)
        return m_exitStatus;
    // A script cannot read the console: how the run ended must show in the status.
    switch (m_actionOutcome) {
    case ACTION_FOUND_NO_JVM:
        return kExitNoJVMFound;
    case ACTION_FAILED:
        return kExitActionFailed;
    case ACTION_NONE:
    case ACTION_SUCCEEDED:
        break;
    }
    return 0;
}

void Launcher::setActionOutcome(ActionOutcome outcome) { m_actionOutcome = outcome; }

int Launcher::processCmdLine(const StringDeque& args) {
    PlatformImpl::setUIProgress(0);
    bool runFlag = true;
    // The listing waits for every option: a -qf:javahome or -qf:in after it counts too.
    bool listJVMsAsked = false;
    bool listWithScan = false;
    const long count = args.size();
    for (long i = 0; i < count; ++i) {
        const SString& arg = args.at(i);
        // True when at least one argument follows position i. With count 3, i = 1 gives 3 <= 3,
        // which is true, and i = 2 gives 4 <= 3, which is false. An option that takes a value
        // consumes it with ++i so the loop skips it.
        bool hasValue = i + 2 <= count;
        if (arg == "-qf:log") {
            if (hasValue)
                setLogFileName(args.at(++i));
            else
                PlatformImpl::showUIMessage(PlatformImpl::getMessageText(MSG_LOG_FILE_NAME_MISSING));
        } else if (arg == "-qf:tempdir") {
            // A -qf:tempdir with no value is ignored without a message. A rejected directory ends
            // the whole run through failWithMessage.
            if (hasValue) {
                try {
                    PlatformImpl::setSystemTempDir(args.at(++i));
                } catch (const LauncherException& e) {
                    failWithMessage(e.m_message);
                }
            }
        } else if (arg == "-qf:silent") {
            PlatformImpl::setSilent(true);
        } else if (arg == "-qf:javahome") {
            if (hasValue) {
                // Checked before storing, so an unsafe home is never kept, and failWithMessage
                // throws before the assignment.
                requireSafeJavaHome(args.at(i + 1));
                m_userJavaHome = args.at(++i);
            }
        } else if (arg == "-qf:extract") {
            // Extraction loads the index without tag files. It stops the instructions from
            // running, but later options are still applied.
            requireSafeLauncherFileName();
            extractEmbeddedFiles();
            runFlag = false;
        } else if (arg == "-qf:in") {
            if (hasValue) {
                requireSafeLauncherFileName();
                // The input file's ACTION sets runFlag either way, overriding what earlier options
                // left in it.
                processInputFile(args.at(++i), runFlag);
            } else {
                PlatformImpl::showUIMessage(PlatformImpl::getMessageText(MSG_INPUT_FILE_NAME_MISSING));
                runFlag = false;
            }
        } else if (arg == "-qf:version") {
            PlatformImpl::showUIMessage(kVersion);
            runFlag = false;
        } else if (arg == "-qf:help") {
            PlatformImpl::showUIMessage(LauncherHelp::text(m_launcherFileName));
            runFlag = false;
        } else if (arg == "-qf:javaconsole") {
            m_showJavaConsole = true;
        } else if (arg == "-qf:jvms" || arg == "-qf:alljvms") {
            listJVMsAsked = true;
            // Any -qf:alljvms among the listing options turns on the disk scan.
            listWithScan = listWithScan || arg == "-qf:alljvms";
            runFlag = false;
        } else {
            // Every argument that is not a recognised option is kept in order, including the
            // values of options that lack one.
            m_passThroughArgs.push_back(arg);
        }
    }

    // Acting only after the loop lets the listing use the -qf:javahome from any position.
    if (listJVMsAsked) {
        // The listing is all the run does, and all it prints: the title that
        // loading the launch script shows would be a line of its own.
        PlatformImpl::hideUI(0);
        loadLauncherFile();
        listJVMs(listWithScan);
        runFlag = false;
    }
    if (runFlag) {
        loadLauncherFile();
        run();
        PlatformImpl::setUIProgress(100);
    }
    return 0;
}

// The name is checked before the index is read. A load failure keeps its own message behind the
// catalog's "unable to load" text.
void Launcher::loadLauncherFile() {
    requireSafeLauncherFileName();
    try {
        m_inputFiles.load(true);
    } catch (const LauncherException& e) {
        throw LauncherException(PlatformImpl::getMessageText(MSG_UNABLE_TO_LOAD_INDEX) + e.m_message);
    }
}

// Marking the error as shown before throwing tells the code that catches the exception not to show
// it again.
void Launcher::failWithMessage(const SString& text) {
    PlatformImpl::showUIMessage(text);
    m_errorShown = true;
    throw LauncherException(text);
}

void Launcher::requireSafeJavaHome(const SString& home) {
    if (!PlatformImpl::isSafeInDoubleQuotes(home))
        failWithMessage(catalogText(kMsgUnsafeJavaHome, home));
}

void Launcher::requireSafeLauncherFileName() {
    // %LAUNCHER_FILE%() puts the path between the launch script's double
    // quotes; companion files and the working directory derive from it too.
    if (!PlatformImpl::isSafeInDoubleQuotes(m_launcherFileName))
        failWithMessage(catalogText(kMsgUnsafeLauncherFile, m_launcherFileName));
}

// Each stage prefixes its failure with its own catalog text, so the message tells loading from
// extracting. Neither path sets m_errorShown.
void Launcher::extractEmbeddedFiles() {
    try {
        m_inputFiles.load(false);
    } catch (const LauncherException& e) {
        throw LauncherException(PlatformImpl::getMessageText(MSG_UNABLE_TO_LOAD_INDEX) + e.m_message);
    }
    try {
        m_inputFiles.extractAll();
    } catch (const LauncherException& e) {
        throw LauncherException(PlatformImpl::getMessageText(MSG_UNABLE_TO_EXTRACT) + e.m_message);
    }
    PlatformImpl::setUIProgress(100);
}

void Launcher::processInputFile(const SString& fileName, bool& runFlag) {
    TagFile input;
    try {
        FilePtr file(std::fopen(fileName.c_str(), "r"));
        if (!file) {
            // errno is read at once, before any later call can overwrite it.
            int error = errno;
            throw LauncherException(PlatformImpl::getMessageText(MSG_UNABLE_TO_OPEN_INPUT_FILE) + " " +
                                    InputFileCheck::openFailure(fileName, error));
        }
        // The name is escaped so control characters in a path never reach the log.
        logMessage("Loading input file " + escapeControlChars(fileName), LOG_INFO);
        input.load(file.get(), fileName, 0, -1);
        // The file is closed before the tag files are loaded.
        file.reset();
        // The input file's LOGFILE replaces any name an earlier -qf:log set.
        setLogFileName(input.getTagValue("LOGFILE", 0));
    } catch (const LauncherException& e) {
        PlatformImpl::showUIMessage(PlatformImpl::getMessageText(MSG_COULD_NOT_LOAD_INPUT_FILE) + e.m_message);
        m_errorShown = true;
        throw;
    }

    // Console visibility is settled before the tag files are loaded: loading a
    // launch script prints its title, which must not reach tooling that reads
    // the result lines on standard output unless it asked for the console.
    bool showProgress = input.getBoolTagValue("SHOW_PROGRESS", false);
    bool showFailMsg = input.getBoolTagValue("SHOW_FAIL_MSG", false);
    // Either tag set to true keeps the console.
    if (!showProgress && !showFailMsg)
        PlatformImpl::hideUI(0);
    else
        PlatformImpl::showUI();

    try {
        m_inputFiles.load(input);
    } catch (const LauncherException& e) {
        PlatformImpl::showUIMessage(e.m_message);
        m_errorShown = true;
        throw;
    }

    // The launcher file is loaded after the input file's files, and after the console decision
    // above, so its title cannot show unless asked for.
    loadLauncherFile();

    if (showProgress)
        PlatformImpl::setUIProgress(0);

    // ACTION values match exactly; anything else, including an empty value, ends the run with
    // MSG_INVALID_ACTION.
    SString action = input.getTagValue("ACTION", 0);
    if (action == "RUN_INSTRUCTIONS") {
        runFlag = true;
    } else if (action == "SEARCH") {
        runFlag = false;
        search(showProgress, showFailMsg);
        PlatformImpl::setUIProgress(100);
    } else if (action == "SEARCH_ALL") {
        runFlag = false;
        searchAll(showProgress, showFailMsg);
        PlatformImpl::setUIProgress(100);
    } else if (action == "VERIFY_JVM") {
        runFlag = false;
        SString file = input.getTagValue("VERIFY_JVM_FILE", 0);
        SString home = input.getTagValue("VERIFY_JVM_HOME", 0);
        // Both keys must be non-empty; otherwise the failure is logged and
        // InputFileCheck::requireKeys reports which keys are missing.
        if (!file.empty() && !home.empty()) {
            verifyJVM(showProgress, showFailMsg, file, home);
            PlatformImpl::setUIProgress(100);
        } else {
            logMessage("TO execute the VERIFY_JVM action, you must also provide values in the input file "
                       "for VERIFY_JVM_FILE and VERIFY_JVM_HOME.",
                       LOG_ERROR);
            InputFileCheck::requireKeys(input, fileName, "VERIFY_JVM", {"VERIFY_JVM_FILE", "VERIFY_JVM_HOME"});
        }
    } else if (action == "INSTALL_JVM") {
        runFlag = false;
        SString exe = input.getTagValue("INSTALL_JVM_EXE", 0);
        SString dest = input.getTagValue("INSTALL_JVM_DEST", 0);
        // The values are read before the keys are checked, and installJVM receives whatever
        // strings were read.
        InputFileCheck::requireKeys(input, fileName, "INSTALL_JVM", {"INSTALL_JVM_EXE", "INSTALL_JVM_DEST"});
        installJVM(showProgress, showFailMsg, exe, dest);
        PlatformImpl::setUIProgress(100);
    } else {
        runFlag = false;
        SString text = PlatformImpl::getMessageText(MSG_INVALID_ACTION) + action;
        PlatformImpl::showUIMessage(text);
        m_errorShown = true;
        throw LauncherException(text);
    }
}

// A launcher file without an instructions script runs nothing. An InstructionsException becomes a
// LauncherException that carries its line number.
void Launcher::run() {
    Instructions* instructions = m_inputFiles.getInstructions();
    if (!instructions)
        return;
    try {
        instructions->execute();
    } catch (const InstructionsException& e) {
        throw LauncherException("Error in instructions. " + e.message() + " Line number (" +
                                convertToString(e.lineNumber()) + ")");
    }
}

SString Launcher::getLauncherFileName() { return m_launcherFileName; }
void Launcher::setLauncherFileName(const SString& name) { m_launcherFileName = name; }

namespace {
// Catalog text shown when the named log file is not used.
const int kMsgLogFileRefused = 36;

// The log lies below the console: this is how a refused name reaches it.
void showLogFileRefusal(const SString& name) {
    // The refused name is escaped before formatting, so control characters cannot reach the
    // console.
    std::unique_ptr<char[]> notice = get_msg_owned(kMsgLogFileRefused, escapeControlChars(name).c_str());
    PlatformImpl::showUIMessage(notice.get());
}
} // namespace

// Log calls the notice for a refused name, since the log cannot report its own failure.
void Launcher::setLogFileName(const SString& name) { Log::setFileName(name, &showLogFileRefusal); }
SString Launcher::getLogFileName() { return Log::getFileName(); }

void Launcher::logMessage(const char* text, LogMessageType type) { Log::write(text, type); }
void Launcher::logMessage(const SString& text, LogMessageType type) { Log::write(text, type); }

// Variable numbers are 1-based: 0 and anything above the count are rejected.
bool Launcher::isValidStringVariable(long n) { return n >= 1 && n <= LauncherVariables::stringVariableCount; }
bool Launcher::isValidLongVariable(long n) { return n >= 1 && n <= LauncherVariables::longVariableCount; }

SString Launcher::getStringVariable(long n) {
    if (!isValidStringVariable(n))
        throw LauncherException("Invalid string variable number: " + convertToString(n));
    return m_stringVariables[n - 1];
}

void Launcher::setStringVariable(long n, const SString& value) {
    if (!isValidStringVariable(n))
        throw LauncherException("Invalid string variable number: " + convertToString(n));
    m_stringVariables[n - 1] = value;
}

long Launcher::getLongVariable(long n) {
    if (!isValidLongVariable(n))
        throw LauncherException("Invalid numeric variable number: " + convertToString(n));
    return m_numericVariables[n - 1];
}

void Launcher::setLongVariable(long n, long value) {
    if (!isValidLongVariable(n))
        throw LauncherException("Invalid numeric variable number: " + convertToString(n));
    // The variables are signed 32-bit, as the scripts that read them expect.
    m_numericVariables[n - 1] = static_cast<int32_t>(value);
}

LauncherInputFiles& Launcher::inputFiles() { return m_inputFiles; }
const StringDeque& Launcher::passThroughArgs() { return m_passThroughArgs; }
bool Launcher::showJavaConsole() { return m_showJavaConsole; }
int Launcher::exitStatus() { return m_exitStatus; }
// Recording a status marks the installer as launched, so runStatus reports this status from then
// on.
void Launcher::setExitStatus(int status) {
    m_exitStatus = status;
    m_launched = true;
}
bool Launcher::errorShown() { return m_errorShown; }

// Clears every static member back to its initial value, along with the log's own state, so one
// process can run several launches in turn.
void Launcher::resetForTesting() {
    Log::resetForTesting();
    m_launcherFileName.erase();
    for (SString& s : m_stringVariables)
        s.erase();
    m_inputFiles.reset();
    m_passThroughArgs.clear();
    m_userJavaHome.erase();
    for (long& n : m_numericVariables)
        n = 0;
    m_showJavaConsole = false;
    m_exitStatus = 0;
    m_launched = false;
    m_actionOutcome = ACTION_NONE;
    m_errorShown = false;
}
