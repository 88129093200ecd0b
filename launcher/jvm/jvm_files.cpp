#include "jvm/jvm_files.h"

#include <unistd.h>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "jvm/executable_trust.h"
#include "log/log.h"
#include "payload/embedded_files.h"
#include "payload/extraction_check.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"
#include "platform/sub_status_wrapper.h"
#include "tagfile/tag_file.h"

JVMFiles::JVMFiles(const EmbeddedFiles& launcherFile) : m_launcherFile(launcherFile) {}
JVMFiles::~JVMFiles() = default;

void JVMFiles::addJVMFile(JVMFile* jvmFile) { m_jvmFiles.push_back(jvmFile, true); }

long JVMFiles::getJVMFileCount() const { return m_jvmFiles.size(); }

const JVMFile* JVMFiles::getJVMFile(long id) const {
    if (!m_jvmFiles.validIndex(id))
        throw LauncherException(PlatformImpl::getMessageText(MSG_INVALID_JVM_FILE_ID));
    return m_jvmFiles.at(id);
}

void JVMFiles::setVerifyClass(const SString& dir, const SString& name) {
    m_verifyClassDir = dir;
    m_verifyClassName = name;
}

void JVMFiles::writeVerifyClass() {
    if (!m_verifyClassDir.empty() || !m_verifyClassName.empty())
        return;
    SString path;
    for (long i = 0; i < m_launcherFile.getFileCount(); ++i) {
        const FileIndexEntry* entry = m_launcherFile.getFileAt(i);
        if (entry == nullptr || entry->getFileType() != FILE_TYPE_VERIFY_CLASS)
            continue;
        path = entry->extract(ExtractionCheck::makeTempDirectoryFor({entry}));
    }
    if (path.empty())
        return;
    const SString separator = PlatformImpl::getPathSeparator();
    unsigned s = path.rfind(separator);
    if (s == SString::npos)
        return;
    unsigned nameStart = s + separator.length();
    unsigned d = path.rfind('.');
    unsigned nameEnd = d != SString::npos && d >= nameStart ? d : path.length();
    m_verifyClassDir = "\"" + path.substr(0, s) + "\"";
    m_verifyClassName = "\"" + path.substr(nameStart, nameEnd - nameStart) + "\"";
}

void JVMFiles::writeVerifyClass(SString& dir, SString& name) {
    writeVerifyClass();
    dir = m_verifyClassDir;
    name = m_verifyClassName;
}

void JVMFiles::search(JVMMatchPtrDeque& result, const SString& userJavaHome) {
    m_currentMatch.reset();
    writeVerifyClass();

    if (!userJavaHome.empty()) {
        Log::write("Checking user specified Java home directory => " + escapeControlChars(userJavaHome), LOG_INFO);
        for (long i = 0; i < m_jvmFiles.size() && !m_currentMatch; ++i)
            m_currentMatch.reset(m_jvmFiles.at(i)->verify(userJavaHome, m_verifyClassDir, m_verifyClassName));
    }

    bool searchAll = false;
    if (!m_currentMatch) {
        Log::write("Initiating JVM search based on hints...", LOG_INFO);
        // A descriptor that asks for the disk scan ends the hint phase: the
        // scan covers the descriptors after it as well.
        for (long i = 0; i < m_jvmFiles.size() && !m_currentMatch && !searchAll; ++i) {
            JVMFile* jvmFile = m_jvmFiles.at(i);
            searchAll = jvmFile->getTagFile().getBoolTagValue("SEARCH_ALL", false);
            SubStatusWrapper subStatus;
            PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, jvmFile->getTagValue("DESC"));
            m_currentMatch.reset(jvmFile->verifyWithPlatformHints(m_verifyClassDir, m_verifyClassName));
            if (!m_currentMatch)
                m_currentMatch.reset(jvmFile->verifyWithPathHints(m_verifyClassDir, m_verifyClassName));
        }
    }

    if (!m_currentMatch && searchAll) {
        m_stopAtFirst = true;
        exhaustiveSearch(result);
    }
    takeCurrentMatch(result);
}

void JVMFiles::searchAll(JVMMatchPtrDeque& result, bool stopAtFirst) {
    m_currentMatch.reset();
    writeVerifyClass();
    m_stopAtFirst = stopAtFirst;
    exhaustiveSearch(result);
    takeCurrentMatch(result);
}

void JVMFiles::exhaustiveSearch(JVMMatchPtrDeque& result) {
    m_unverifiedMatches.clear();

    StringDeque names;
    for (long i = 0; i < m_jvmFiles.size(); ++i) {
        SString exe = m_jvmFiles.at(i)->getTagValue("JVM_EXE");
        bool known = false;
        for (const SString& name : names)
            known = known || name == exe;
        if (!known)
            names.push_back(exe);
    }

    SubStatusWrapper subStatus;
    PlatformImpl::setUISubStatus(SUBSTATUS_SCANNING, "");
    Log::write("Beginning exhaustive search", LOG_INFO);
    findFiles(names);
    if (m_currentMatch)
        return;

    Log::write("Processing unverified matches.\n", LOG_INFO);
    for (long i = 0; i < m_unverifiedMatches.size(); ++i) {
        const UnverifiedJVMMatch* candidates = m_unverifiedMatches.at(i);
        const StringDeque& homes = candidates->getJVMHomes();
        for (long j = 0; j < homes.size(); ++j) {
            std::unique_ptr<JVMMatch> match(verifyFoundHome(candidates->getJVMFile(), homes.at(j)));
            // Homes found through links can resolve to one already listed.
            if (!match || listed(result, *match))
                continue;
            result.push_back(match.release(), true);
            if (m_stopAtFirst)
                return;
        }
    }
}

bool JVMFiles::foundFile(const SString& path) {
    for (long i = 0; i < m_jvmFiles.size() && !m_currentMatch; ++i) {
        JVMFile* jvmFile = m_jvmFiles.at(i);
        SString exe = jvmFile->getTagValue("JVM_EXE");
        if (path.length() <= exe.length() ||
            path.compare(path.length() - exe.length(), exe.length(), exe) != 0)
            continue;
        SString home = path.substr(0, path.length() - exe.length() - 1);
        // Only the first descriptor is verified during the walk: a JVM of the
        // preferred kind ends the scan at once, the others wait for its end.
        if (i == 0 && m_stopAtFirst)
            m_currentMatch.reset(verifyFoundHome(*jvmFile, home));
        else
            addUnverifiedMatch(jvmFile, home);
    }
    return m_currentMatch != nullptr;
}

void JVMFiles::addUnverifiedMatch(JVMFile* jvmFile, const SString& home) {
    for (long i = 0; i < m_unverifiedMatches.size(); ++i) {
        if (m_unverifiedMatches.at(i)->equals(*jvmFile)) {
            m_unverifiedMatches.addMatch(*jvmFile, home);
            return;
        }
    }
    auto candidates = std::make_unique<UnverifiedJVMMatch>(*jvmFile);
    candidates->addJVMHome(home);
    m_unverifiedMatches.push_back(std::move(candidates));
}

void JVMFiles::findFiles(const StringDeque& names) { PlatformImpl::findFiles(names, *this); }

JVMMatch* JVMFiles::verifyFoundHome(JVMFile& jvmFile, const SString& home) {
    SString exe = jvmFile.getTagValue("JVM_EXE");
    SString checkedHome = home;
    if (!exe.empty() && !home.empty()) {
        SString reason;
        // Anybody can leave a file where a scan finds it; as root, run only
        // what no other user could have put or changed there. The check
        // resolves the path once and the run takes the path it checked:
        // every entry on it is root's own and closed to others, so nothing can
        // be swapped in between. A candidate missing at the check is refused
        // too: it could be renamed into place right after.
        if (geteuid() == 0)
            resolveTrustedHome(home, exe, 0, checkedHome, reason);
        // The home goes into a shell command unquoted, after macro expansion:
        // a name found on disk must not be able to add words or macros to it.
        if (reason.empty() && !isPlainCommandWord(checkedHome))
            reason = "the path holds characters that cannot be passed to the verify command unchanged";
        if (!reason.empty()) {
            Log::write("Not verifying " + escapeControlChars(home) +
                           " found by the disk scan: " + escapeControlChars(reason),
                       LOG_INFO);
            return nullptr;
        }
    }
    return jvmFile.verify(checkedHome, m_verifyClassDir, m_verifyClassName);
}

bool JVMFiles::listed(const JVMMatchPtrDeque& result, const JVMMatch& match) {
    for (long i = 0; i < result.size(); ++i) {
        const JVMMatch* other = result.at(i);
        if (&other->getTagFile() == &match.getTagFile() && other->getJVMHome() == match.getJVMHome())
            return true;
    }
    return false;
}

void JVMFiles::takeCurrentMatch(JVMMatchPtrDeque& result) {
    if (m_currentMatch)
        result.push_back(m_currentMatch.release(), true);
}
