/*
 * Holds what a launcher run works from and builds its launch components. load(bool) opens the
 * launcher file once, reads the file index behind the program through LauncherLayout, logs each
 * entry and, when asked, parses the embedded tag files into instructions, a launch script and JVM
 * descriptors. load(const TagFile&) is meant to run first: load(bool) keeps components already set
 * and adds no embedded descriptors once an input file has fixed the JVM set, so the input file's
 * choices win. extractAll writes every entry and an input.tag naming them into the current
 * directory, and reset returns the object to its unloaded state.
 */
#include "launcher_input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_ptr.h"
#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "base/unique_fd.h"
#include "instructions/instructions.h"
#include "instructions_host.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_files.h"
#include "launcher.h"
#include "launchscript/launch_script.h"
#include "payload/extraction_check.h"
#include "payload/launcher_layout.h"
#include "platform/platform_impl.h"
#include "platform/ui_work_scope.h"

namespace {

// A relative name: extractAll creates it in whatever the current directory is.
const char* const inputTagName = "input.tag";

// Instructions that run against the launcher's own actions and variables.
std::unique_ptr<Instructions> launcherInstructions(TagFile& tagFile) {
    // The one host instance fills both constructor roles.
    InstructionsHost& host = InstructionsHost::instance();
    return std::make_unique<Instructions>(tagFile, host, host);
}

}  // namespace

// JVMFiles exists from construction on, so getJVMFiles can be dereferenced before any load.
LauncherInputFiles::LauncherInputFiles() : m_jvmFiles(std::make_unique<JVMFiles>(*this)) {}

LauncherInputFiles::~LauncherInputFiles() {
    // The launch components refer to tag files owned below them: they go first.
    m_instructions.reset();
    m_launchScript.reset();
    m_jvmFiles.reset();
    // The external tag files and index entries are cleared only after everything built from their
    // tag files has been released.
    m_externalTagFiles.clear();
    m_fileIndex.clear();
}

void LauncherInputFiles::load(bool loadTags) {
    // A second call returns at once, whatever its loadTags and even if the file changed; a first
    // call with false therefore means tag files are never parsed by a later load(true).
    if (m_loaded)
        return;
    // The FilePtr closes the stream when load returns or throws.
    FilePtr stream(std::fopen(getLauncherFileName().c_str(), "rb"));
    if (!stream)
        throw LauncherException("Cannot open launcher file.");
    FILE* file = stream.get();

    // With a negative offset no index is read and the file count stays zero; layout faults throw
    // from here or from loadFileIndex with m_loaded still false.
    long indexOffset = LauncherLayout::locatePayload(file);
    if (indexOffset >= 0)
        loadFileIndex(file, indexOffset);
    // Each entry is logged as five lines at LOG_INFO; escapeControlChars keeps control characters
    // in a name from breaking that layout.
    for (long i = 0; i < m_fileIndex.size(); ++i) {
        const FileIndexEntry* entry = m_fileIndex.at(i);
        Launcher::logMessage("file type: " + convertToString(entry->getFileType()) + "\n" +
                                 "  file id: " + convertToString(entry->getFileId()) + "\n" +
                                 "  length: " + convertToString(entry->getLength()) + "\n" +
                                 "  offset: " + convertToString(entry->getOffset()) + "\n" +
                                 "  file name: " + escapeControlChars(entry->getFileName()),
                             LOG_INFO);
    }
    if (loadTags)
        loadTagFiles(file);
    // Set only after everything above succeeded: an exception leaves m_loaded false, while entries
    // already read stay in m_fileIndex.
    m_loaded = true;
}

void LauncherInputFiles::loadFileIndex(FILE* file, long indexOffset) {
    LauncherLayout::readFileIndex(file, getLauncherFileName(), indexOffset, m_fileIndex);
}

// loadTagFile is called on every entry; getTagFile is then used only for the three tag-file types
// handled below.
void LauncherInputFiles::loadTagFiles(FILE* file) {
    for (long i = 0; i < m_fileIndex.size(); ++i) {
        FileIndexEntry* entry = m_fileIndex.at(i);
        entry->loadTagFile(file);
        TagFile* tagFile = entry->getTagFile();
        switch (entry->getFileType()) {
        case FILE_TYPE_INSTRUCTIONS:
            // The first instructions entry wins: later ones are parsed but unused, and
            // instructions already set from an input file are kept.
            if (!m_instructions)
                m_instructions = launcherInstructions(*tagFile);
            break;
        case FILE_TYPE_JVM:
            // Embedded descriptors join the set in index order, unless an input file has already
            // fixed the set.
            if (!m_jvmSetFixed)
                m_jvmFiles->addJVMFile(new JVMFile(*tagFile, *this));
            break;
        case FILE_TYPE_LAUNCH_SCRIPT:
            // The same first-wins rule as for instructions; the UI title follows this script's
            // description only when it becomes the launch script.
            if (!m_launchScript) {
                m_launchScript = std::make_unique<LaunchScript>(*tagFile, true, *this);
                PlatformImpl::setUITitle(m_launchScript->getDescription());
            }
            break;
        default:
            break;
        }
    }
    // Once the embedded entries have been walked the set is closed, so a second pass adds no
    // descriptors.
    m_jvmSetFixed = true;
}

// Each key applies only when its value is non-empty; named tag files are read from disk through
// loadTagFile and kept for the run, and one that cannot be read throws there.
void LauncherInputFiles::load(const TagFile& inputFile) {
    SString instructions = inputFile.getTagValue("INSTRUCTIONS", 0);
    if (!instructions.empty())
        m_instructions = launcherInstructions(loadTagFile(instructions));

    SString launchScript = inputFile.getTagValue("LAUNCHSCRIPT", 0);
    if (!launchScript.empty()) {
        m_launchScript = std::make_unique<LaunchScript>(loadTagFile(launchScript), true, *this);
        PlatformImpl::setUITitle(m_launchScript->getDescription());
    }

    SString verifyClassDir = inputFile.getTagValue("VERIFY_CLASS_DIR", 0);
    SString verifyClassName = inputFile.getTagValue("VERIFY_CLASS_NAME", 0);
    // Either key alone is ignored; both values are passed on unchanged, quotes included.
    if (!verifyClassDir.empty() && !verifyClassName.empty())
        m_jvmFiles->setVerifyClass(verifyClassDir, verifyClassName);

    // Applied after the launch script's description, so an explicit UI_TITLE overrides it.
    SString title = inputFile.getTagValue("UI_TITLE", 0);
    if (!title.empty())
        PlatformImpl::setUITitle(title);

    unsigned jvmCount = inputFile.getTagValueCount("JVM");
    for (unsigned i = 0; i < jvmCount; ++i) {
        // The set is fixed as soon as the key has any value, even an empty one that is then
        // skipped, so a JVM key with only empty values leaves the set empty.
        m_jvmSetFixed = true;
        SString path = inputFile.getTagValue("JVM", i);
        if (path.empty())
            continue;
        m_jvmFiles->addJVMFile(new JVMFile(loadTagFile(path), *this));
    }
}

// Ownership moves into m_externalTagFiles while the TagFile itself stays where it is, so the
// returned reference stays valid until reset or destruction.
TagFile& LauncherInputFiles::loadTagFile(const SString& fileName) {
    auto tagFile = std::make_unique<TagFile>(fileName);
    TagFile& loaded = *tagFile;
    m_externalTagFiles.push_back(std::move(tagFile));
    return loaded;
}

void LauncherInputFiles::extractAll() const {
    // Nothing is written unless all of it fits.
    ExtractionCheck::requireRoom(ExtractionCheck::allEntries(*this), SString(),
                                 FileSystemInfo::REMEDY_CURRENT_DIRECTORY);
    // The summed entry lengths are the amount of work the progress scope reports against.
    long long total = 0;
    for (long i = 0; i < m_fileIndex.size(); ++i)
        total += m_fileIndex.at(i)->getLength();
    UIWorkScope work(WORK_EXTRACTING, total);
    TagFile inputTag;
    inputTag.setTagValue("ACTION", "RUN_INSTRUCTIONS");
    // input.tag gets one JVM value per descriptor in index order, while setTagValue keeps only the
    // last launch script and the last instructions entry, unlike load, which uses the first.
    for (long i = 0; i < m_fileIndex.size(); ++i) {
        const FileIndexEntry* entry = m_fileIndex.at(i);
        switch (entry->getFileType()) {
        case FILE_TYPE_JVM:
            inputTag.appendTagValue("JVM", entry->getFileName());
            break;
        case FILE_TYPE_LAUNCH_SCRIPT:
            inputTag.setTagValue("LAUNCHSCRIPT", entry->getFileName());
            break;
        case FILE_TYPE_INSTRUCTIONS:
            inputTag.setTagValue("INSTRUCTIONS", entry->getFileName());
            break;
        default:
            break;
        }
        // Entries are written as the loop reaches them, so a failing entry stops the loop with
        // earlier files already on disk and no input.tag.
        entry->extract(SString());
    }

    // input.tag is a target of the extraction like the files: it must be
    // creatable, and never a symbolic link that would carry the write elsewhere.
    UniqueFd probe(::open(inputTagName, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!probe) {
        // errno is saved before lstat can overwrite it.
        int error = errno;
        struct stat st;
        // Only a name that is itself a link gets the symbolic-link message; any other failure
        // reports the saved errno.
        if (::lstat(inputTagName, &st) == 0 && S_ISLNK(st.st_mode))
            throw LauncherException(SString("Unable to create file ") + inputTagName +
                                    ": it is a symbolic link, which extraction never writes through.");
        throw LauncherException(SString("Unable to create file ") + inputTagName + ": " + std::strerror(error));
    }
    struct stat st;
    // fstat on the opened descriptor rejects whatever opened but is not a regular file, such as a
    // FIFO or a device.
    if (::fstat(probe.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw LauncherException(SString("Unable to create file ") + inputTagName +
                                ": it exists and is not a regular file.");
    // The probe is closed before the write, which TagFile::write does by name.
    probe.reset();
    // Written last: a file that could not be written in full must not let the
    // extraction pass for complete.
    if (int error = inputTag.write(inputTagName))
        throw LauncherException(FileIndexEntry::writeErrorMessage(error));
}

SString LauncherInputFiles::getLauncherFileName() const { return Launcher::getLauncherFileName(); }

// Linear scan from the front, so with duplicate ids the earliest entry wins; null when none
// matches.
const FileIndexEntry* LauncherInputFiles::getFile(long fileId) const {
    for (long i = 0; i < m_fileIndex.size(); ++i) {
        const FileIndexEntry* entry = m_fileIndex.at(i);
        if (entry->getFileId() == fileId)
            return entry;
    }
    return nullptr;
}

// Unlike the destructor this rebuilds JVMFiles instead of dropping it, keeping getJVMFiles usable,
// and clears both flags so the next load reads the file afresh.
void LauncherInputFiles::reset() {
    m_instructions.reset();
    m_launchScript.reset();
    m_jvmFiles = std::make_unique<JVMFiles>(*this);
    m_externalTagFiles.clear();
    m_fileIndex.clear();
    m_jvmSetFixed = false;
    m_loaded = false;
}
