// The launcher actions: find, verify and install a JVM, launch the installer
// with one, and prepare the console. Results go to N1, S1 and S2, or to
// standard output for the input-file actions.
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/text_helpers.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_files.h"
#include "jvm/jvm_match.h"
#include "jvm/jvm_sighting.h"
#include "jvm_refusal_report.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "launchscript/command_words.h"
#include "launchscript/launch_script.h"
#include "payload/extraction_check.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"

namespace {
void showOrHide(bool showUI) {
    if (showUI) {
        PlatformImpl::setUIStatus(STATUS_SEARCHING);
        PlatformImpl::showUI();
    } else {
        PlatformImpl::hideUI(0);
    }
}

// Result lines of the input-file actions are read by installer tooling: each
// goes out whole and at once, on a line of its own.
void printLine(const SString& text) {
    PlatformImpl::endUILine();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void printNumber(long n) {
    PlatformImpl::endUILine();
    std::printf("%ld\n", n);
    std::fflush(stdout);
}

SString jvmFileIn(const SString& directory) {
    SString path = directory;
    appendPathSeparator(path);
    return path + "jvm";
}

// Rewrites an installed JVM's descriptor with its dynamic tags. A descriptor
// that could not be written in full (a full disk, a link at its name) must
// not be handed on as the installed JVM's.
void writeInstalledDescriptor(TagFile& descriptor, const SString& jvmFile) {
    if (int error = descriptor.write(jvmFile))
        throw LauncherException("Unable to write the JVM file " + jvmFile + ": " + std::strerror(error));
}
} // namespace

void Launcher::findJVM(bool showUI, bool showFailMsg) {
    logMessage("Finding a JVM", LOG_INFO);
    showOrHide(showUI);
    setStringVariable(1, "");
    setStringVariable(2, "");
    setLongVariable(1, 0);
    // A Java home the user named and that is not used is news to whoever
    // watches the console; why nothing was found belongs with the failure
    // message, which a script that has a way out (INSTALL_JVM) turns off.
    // Tooling that reads result lines and asked for no console gets nothing.
    JVMRefusalReport report(showUI || showFailMsg, showFailMsg);
    try {
        JVMMatchPtrDeque matches;
        m_inputFiles.getJVMFiles().search(matches, m_userJavaHome, &report);
        JVMMatch* match = matches.at(0);
        if (match) {
            SString jvmFile = match->writeNewJVMFile();
            SString home = match->getJVMHome();
            logMessage("Matching JVM home is " + escapeControlChars(home), LOG_INFO);
            logMessage("Matching JVM file is " + escapeControlChars(jvmFile), LOG_INFO);
            setStringVariable(1, home);
            setStringVariable(2, jvmFile);
            setLongVariable(1, 1);
            setActionOutcome(ACTION_SUCCEEDED);
        } else {
            SString text = PlatformImpl::getMessageText(MSG_NO_MATCHING_JVM);
            logMessage(text, LOG_INFO);
            if (showFailMsg)
                PlatformImpl::showUIMessage(text);
            report.listAttempts(m_inputFiles.getJVMFiles().attempts().all());
            setActionOutcome(ACTION_FOUND_NO_JVM);
        }
    } catch (const LauncherException& e) {
        setActionOutcome(ACTION_FAILED);
        SString text = PlatformImpl::getMessageText(MSG_NO_MATCHING_JVM) + e.m_message;
        logMessage(escapeControlChars(text), LOG_ERROR);
        if (showFailMsg)
            PlatformImpl::showUIMessage(text);
        throw LauncherException(e.m_message);
    }
}

void Launcher::search(bool showUI, bool showFailMsg) {
    try {
        findJVM(showUI, showFailMsg);
        long found = getLongVariable(1);
        printNumber(found);
        if (found != 0) {
            printLine(getStringVariable(1));
            printLine(getStringVariable(2));
        }
        // The caller reads the descriptor after the launcher has ended.
        PlatformImpl::removeFileFromCleanupList(getStringVariable(2));
    } catch (const LauncherException&) {
        // Already logged (and shown when asked) by findJVM.
    } catch (...) {
        logMessage("Unexpected failure in search.", LOG_ERROR);
    }
}

void Launcher::searchAll(bool showUI, bool showFailMsg) {
    logMessage("Finding all matching JVMs", LOG_INFO);
    showOrHide(showUI);
    try {
        JVMMatchPtrDeque matches;
        m_inputFiles.getJVMFiles().searchAll(matches, false);
        setActionOutcome(matches.empty() ? ACTION_FOUND_NO_JVM : ACTION_SUCCEEDED);
        printNumber(matches.size());
        for (long i = 0; i < matches.size(); ++i) {
            JVMMatch* match = matches.at(i);
            SString jvmFile = match->writeNewJVMFile();
            PlatformImpl::removeFileFromCleanupList(jvmFile);
            printLine(match->getJVMHome());
            printLine(jvmFile);
        }
    } catch (const LauncherException& e) {
        setActionOutcome(ACTION_FAILED);
        SString text = PlatformImpl::getMessageText(MSG_UNABLE_TO_SEARCH_ALL) + e.m_message;
        logMessage(escapeControlChars(text), LOG_ERROR);
        if (showFailMsg)
            PlatformImpl::showUIMessage(text);
        printNumber(0);
    }
}

void Launcher::verifyJVM(bool showUI, bool showFailMsg, long fileId) {
    showOrHide(showUI);
    const FileIndexEntry* entry = m_inputFiles.getFile(fileId);
    if (!entry)
        throw LauncherException("Cannot verify jvm file at index " + convertToString(fileId) +
                                " because it does not exist.");
    if (entry->getFileType() != FILE_TYPE_JVM)
        throw LauncherException("To verify a JVM, use an index of a jvm file. The index passed in was " +
                                convertToString(fileId) + " which corresponds to the file named " +
                                entry->getFileName());
    if (!entry->getTagFile())
        throw LauncherException("The jvm file with file id " + convertToString(fileId) + " could not be read.");
    verifyJVM(showUI, showFailMsg, *entry->getTagFile(), SString());
}

void Launcher::verifyJVM(bool showUI, bool showFailMsg, TagFile& descriptor, const SString& javaHome) {
    setLongVariable(1, 0);
    setActionOutcome(ACTION_FAILED);
    if (showUI)
        PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, descriptor.getTagValue("DESC", 0));
    JVMFile jvm(descriptor, m_inputFiles);
    // A JVM that a search of this run started already is not started again.
    jvm.setProbes(&m_inputFiles.getJVMFiles().probes());
    SString dir, name;
    m_inputFiles.getJVMFiles().writeVerifyClass(dir, name);
    std::unique_ptr<JVMMatch> match(javaHome.empty() ? jvm.verify(dir, name) : jvm.verify(javaHome, dir, name));
    if (match) {
        setLongVariable(1, 1);
        setActionOutcome(ACTION_SUCCEEDED);
        SString home = descriptor.getTagValue("JVM_HOME", 0);
        setStringVariable(1, home);
        logMessage("After VERIFY, the jvm home is " + escapeControlChars(home), LOG_INFO);
    } else {
        if (showFailMsg)
            PlatformImpl::showUIMessage(PlatformImpl::getMessageText(MSG_JVM_NOT_VALID));
        logMessage("In VERIFY, the jvm is invalid.", LOG_INFO);
    }
}

void Launcher::verifyJVM(bool showUI, bool showFailMsg, const SString& descriptorPath, const SString& javaHome) {
    TagFile descriptor(descriptorPath);
    verifyJVM(showUI, showFailMsg, descriptor, javaHome);
    printNumber(getLongVariable(1));
}

void Launcher::installJVM(InstallJVMOption option) {
    setLongVariable(1, 0);
    setStringVariable(1, "");
    setActionOutcome(ACTION_FAILED);
    if (option == INSTALL_JVM_TEMP_SILENT) {
        PlatformImpl::hideUI(0);
    } else {
        PlatformImpl::showUI();
        PlatformImpl::setUIStatus(STATUS_PREPARING_JVM);
    }

    const FileIndexEntry* installer = nullptr;
    for (long i = 0; i < m_inputFiles.getFileCount() && !installer; ++i) {
        const FileIndexEntry* entry = m_inputFiles.getFileAt(i);
        if (entry->getFileType() == FILE_TYPE_JVM_INSTALLER)
            installer = entry;
    }
    if (!installer)
        throw LauncherException(PlatformImpl::getMessageText(MSG_NO_JVM_INSTALLER));

    SString directory = option == INSTALL_JVM_PROMPT ? PlatformImpl::promptJVMDestinationDirectory()
                                                     : ExtractionCheck::makeTempDirectoryForProgram(*installer);
    if (directory.empty())
        return;
    // The directory becomes the installed JVM's home.
    requireSafeJavaHome(directory);

    SString program = installer->extract(directory);
    SString out, err;
    // The program's path is data (the user may have typed the directory): quote it for the shell.
    PlatformImpl::executeProcess(CommandWords::doubleQuoted(program), directory, false, true, &out, &err);
    PlatformImpl::deleteFile(program);

    SString jvmFile = jvmFileIn(directory);
    if (PlatformImpl::fileExists(jvmFile)) {
        TagFile descriptor(jvmFile);
        descriptor.setDynamicJVMTags(directory, jvmFile, true);
        writeInstalledDescriptor(descriptor, jvmFile);
        setLongVariable(1, 1);
        setStringVariable(1, jvmFile);
        setActionOutcome(ACTION_SUCCEEDED);
    } else {
        logMessage("Invalid bundled JVM. Missing 'jvm' file.", LOG_ERROR);
    }
}

void Launcher::installJVM(bool, bool, const SString& installer, const SString& installDir) {
    setActionOutcome(ACTION_FAILED);
    // The installer is a path, one word whatever it holds, never shell text.
    PlatformImpl::executeProcess(CommandWords::doubleQuoted(installer), installDir, false, false, nullptr, nullptr);
    SString jvmFile = jvmFileIn(installDir);
    // Tooling reads the printed path as a usable descriptor: never print one that is not there.
    if (!PlatformImpl::fileExists(jvmFile))
        throw LauncherException("The JVM installer did not write the JVM file " + jvmFile + ".");
    TagFile descriptor(jvmFile);
    descriptor.setDynamicJVMTags(installDir, jvmFile, false);
    writeInstalledDescriptor(descriptor, jvmFile);
    printLine(jvmFile);
    setActionOutcome(ACTION_SUCCEEDED);
}

namespace {
void launchWith(LaunchScript& script, TagFile& descriptor, short seconds) {
    JVMFile jvm(descriptor, Launcher::inputFiles());
    if (seconds > 0) {
        PlatformImpl::setUIStatus(STATUS_RUNNING);
        PlatformImpl::setUISubStatus(SUBSTATUS_NONE, SString());
    }
    PlatformImpl::hideUI(seconds);
    Launcher::setExitStatus(script.execute(jvm, &Launcher::passThroughArgs(), Launcher::showJavaConsole()));
}
} // namespace

void Launcher::launch(const SString& descriptorPath, short seconds) {
    LaunchScript* script = m_inputFiles.getLaunchScript();
    if (!script)
        return;
    TagFile descriptor(descriptorPath);
    launchWith(*script, descriptor, seconds);
}

void Launcher::ilaunch(long fileId, short seconds) {
    LaunchScript* script = m_inputFiles.getLaunchScript();
    const FileIndexEntry* entry = m_inputFiles.getFile(fileId);
    if (!script || !entry || entry->getFileType() != FILE_TYPE_JVM || !entry->getTagFile()) {
        logMessage("Unable to launch the internal launch script with the internal JVM file. Either the launch "
                   "script or the JVM file is missing from the launcher.",
                   LOG_ERROR);
        return;
    }
    launchWith(*script, *entry->getTagFile(), seconds);
}

namespace {
// How the listing names a descriptor: the file id of an embedded one, the
// path of one an input file named.
SString descriptorId(const LauncherInputFiles& inputFiles, const JVMFile& jvmFile) {
    for (long i = 0; i < inputFiles.getFileCount(); ++i) {
        const FileIndexEntry* entry = inputFiles.getFileAt(i);
        if (entry->getTagFile() == &jvmFile.getTagFile())
            return convertToString(entry->getFileId());
    }
    return jvmFile.getTagFile().getFileName();
}
} // namespace

void Launcher::listJVMs(bool withScan) {
    logMessage(withScan ? "Listing every JVM, with a disk scan" : "Listing every JVM", LOG_INFO);
    JVMFiles& jvmFiles = m_inputFiles.getJVMFiles();
    JVMSightingPtrDeque sightings;
    jvmFiles.survey(m_userJavaHome, withScan, sightings);
    bool accepted = false;
    for (long i = 0; i < sightings.size(); ++i) {
        const JVMSighting& sighting = *sightings.at(i);
        SString ids;
        for (long position : sighting.acceptedBy) {
            if (!ids.empty())
                ids += " ";
            ids += descriptorId(m_inputFiles, *jvmFiles.getJVMFile(position));
        }
        accepted = accepted || !ids.empty();
        const SString line = escapeControlChars(sighting.home) + "\t" + escapeControlChars(sighting.version) + "\t" +
                             escapeControlChars(sighting.vendor) + "\t" + escapeControlChars(sighting.source) +
                             "\t" + (ids.empty() ? SString("-") : escapeControlChars(ids));
        logMessage(line, LOG_INFO);
        PlatformImpl::showUIMessage(line);
    }
    setActionOutcome(accepted ? ACTION_SUCCEEDED : ACTION_FAILED);
}

void Launcher::initializeUI() {
    PlatformImpl::setUIStatus(STATUS_INITIALIZING);
    PlatformImpl::setUISubStatus(SUBSTATUS_NONE, SString());
    PlatformImpl::showUI();
}
