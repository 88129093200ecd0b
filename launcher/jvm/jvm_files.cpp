/*
 * Holds an ordered set of JVM descriptors and finds JVMs that satisfy them, verifying each
 * candidate home by running the extracted verify class through a descriptor. search tries the
 * user's Java home, then each descriptor's platform hints, path hints and the machine's Java
 * homes, and finally a disk scan, stopping at the first match held in m_currentMatch. survey walks
 * the same sources without stopping and reports each distinct JVM that ran. All descriptors share
 * one JVMProbes, so each executable's run is reused, and one JVMAttempts that every step labels
 * with its source before verifying. Homes from the scan or the machine pass through
 * verifyFoundHome, which refuses them as root when untrusted and whenever the path could add words
 * to the verify command.
 */
#include "jvm/jvm_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "jvm/executable_trust.h"
#include "jvm/installed_jvms.h"
#include "jvm/jvm_search_observer.h"
#include "log/log.h"
#include "payload/embedded_files.h"
#include "payload/extraction_check.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"
#include "platform/sub_status_wrapper.h"
#include "platform/ui_work_scope.h"
#include "tagfile/tag_file.h"

JVMFiles::JVMFiles(const EmbeddedFiles& launcherFile) : m_launcherFile(launcherFile) {}
JVMFiles::~JVMFiles() = default;

namespace {
// Sources of the candidates that the search itself names.
const char kUserHomeSource[] = "-qf:javahome";
const char kPathHintSource[] = "PATH_HINT";
const char kPlatformHintSource[] = "PLATFORM_HINT";
const char kScanSource[] = "SEARCH_ALL";
const char kScanOrigin[] = "found by the disk scan";

// The properties a survey shows of every JVM it sees.
const char kVersionProperty[] = "java.version";
const char kVendorProperty[] = "java.vendor";

// The hints and the machine's homes would accept any JVM for a descriptor
// that expects nothing; the hints say so in the log.
bool expectsProperties(const JVMFile& jvmFile) { return !jvmFile.getTagValue(jvmPropertiesTag).empty(); }
} // namespace

void JVMFiles::addJVMFile(JVMFile* jvmFile) {
    m_jvmFiles.push_back(jvmFile, true);
    // Descriptors keep pointers to the set's probes and attempts, so their verifications share
    // runs and records with every other descriptor here.
    jvmFile->setProbes(&m_probes);
    jvmFile->setAttempts(&m_attempts);
    StringPairPtrDeque expected;
    jvmFile->expectedProperties(expected, false);
    // Each property a descriptor expects is registered with the probes, so a single run of the
    // verify class per executable reports what every descriptor needs.
    for (long i = 0; i < expected.size(); ++i)
        m_probes.want(expected.at(i)->first);
}

long JVMFiles::getJVMFileCount() const { return m_jvmFiles.size(); }

const JVMFile* JVMFiles::getJVMFile(long id) const {
    // Ids are positions in addJVMFile order, so 0 is the highest-priority descriptor.
    if (!m_jvmFiles.validIndex(id))
        throw LauncherException(PlatformImpl::getMessageText(MSG_INVALID_JVM_FILE_ID));
    return m_jvmFiles.at(id);
}

void JVMFiles::setVerifyClass(const SString& dir, const SString& name) {
    m_verifyClassDir = dir;
    m_verifyClassName = name;
}

void JVMFiles::writeVerifyClass() {
    // Either value being set, by setVerifyClass or an earlier call, counts as done, so the call at
    // the start of every search extracts nothing more.
    if (!m_verifyClassDir.empty() || !m_verifyClassName.empty())
        return;
    SString path;
    for (long i = 0; i < m_launcherFile.getFileCount(); ++i) {
        const FileIndexEntry* entry = m_launcherFile.getFileAt(i);
        if (entry == nullptr || entry->getFileType() != FILE_TYPE_VERIFY_CLASS)
            continue;
        // Every matching entry is extracted, each into its own temporary directory; path keeps
        // only the last one.
        path = entry->extract(ExtractionCheck::makeTempDirectoryFor({entry}));
    }
    if (path.empty())
        return;
    const SString separator = PlatformImpl::getPathSeparator();
    // The directory ends at the last separator; a path without one leaves both values empty.
    unsigned s = path.rfind(separator);
    if (s == SString::npos)
        return;
    unsigned nameStart = s + separator.length();
    unsigned d = path.rfind('.');
    // A dot that comes before the name belongs to the directory, so the name then runs to the end.
    // With separator "/", "/tmp/v1/Check.class" gives "/tmp/v1" and "Check", and "/tmp/v.d/Check"
    // gives "/tmp/v.d" and "Check".
    unsigned nameEnd = d != SString::npos && d >= nameStart ? d : path.length();
    m_verifyClassDir = "\"" + path.substr(0, s) + "\"";
    m_verifyClassName = "\"" + path.substr(nameStart, nameEnd - nameStart) + "\"";
}

void JVMFiles::writeVerifyClass(SString& dir, SString& name) {
    writeVerifyClass();
    dir = m_verifyClassDir;
    name = m_verifyClassName;
}

void JVMFiles::search(JVMMatchPtrDeque& result, const SString& userJavaHome, JVMSearchObserver* observer) {
    // Each search starts from nothing: no match, no attempts and a fresh lookup of the machine's
    // homes, so an earlier search cannot leak into this one.
    m_currentMatch.reset();
    m_attempts.clear();
    m_installed.clear();
    m_installedFound = false;
    writeVerifyClass();
    UIWorkScope work(WORK_SEARCHING, 0);

    if (!userJavaHome.empty()) {
        Log::write("Checking user specified Java home directory => " + escapeControlChars(userJavaHome), LOG_INFO);
        m_attempts.setSource(kUserHomeSource);
        // Descriptors are tried in priority order; the first that accepts the user's home wins.
        for (long i = 0; i < m_jvmFiles.size() && !m_currentMatch; ++i)
            m_currentMatch.reset(m_jvmFiles.at(i)->verify(userJavaHome, m_verifyClassDir, m_verifyClassName));
        // The observer receives every attempt recorded so far, all under the user home source.
        if (!m_currentMatch && observer)
            observer->userJavaHomeRefused(userJavaHome, m_attempts.all());
    }

    bool searchAll = false;
    if (!m_currentMatch) {
        Log::write("Initiating JVM search based on hints...", LOG_INFO);
        // A descriptor that asks for the disk scan ends the hint phase: the
        // scan covers the descriptors after it as well.
        for (long i = 0; i < m_jvmFiles.size() && !m_currentMatch && !searchAll; ++i) {
            JVMFile* jvmFile = m_jvmFiles.at(i);
            // The flag is read before this descriptor's own sources are tried, so a descriptor
            // that asks for the scan still gets its hints and installed homes first, and the loop
            // stops after it.
            searchAll = jvmFile->getTagFile().getBoolTagValue("SEARCH_ALL", false);
            SubStatusWrapper subStatus;
            PlatformImpl::setUISubStatus(SUBSTATUS_SEARCHING, jvmFile->getTagValue("DESC"));
            m_attempts.setSource(kPlatformHintSource);
            // Platform hints come before path hints; each step sets the attempt source first so
            // the records tell which source refused.
            m_currentMatch.reset(jvmFile->verifyWithPlatformHints(m_verifyClassDir, m_verifyClassName));
            if (!m_currentMatch) {
                m_attempts.setSource(kPathHintSource);
                m_currentMatch.reset(jvmFile->verifyWithPathHints(m_verifyClassDir, m_verifyClassName));
            }
            // SEARCH_INSTALLED counts as true when the tag is absent.
            if (!m_currentMatch && jvmFile->getTagFile().getBoolTagValue("SEARCH_INSTALLED", true))
                m_currentMatch.reset(verifyInstalled(*jvmFile));
        }
    }

    if (!m_currentMatch && searchAll) {
        m_attempts.setSource(kScanSource);
        // With stopAtFirst, foundFile verifies homes for the first descriptor during the walk and
        // exhaustiveSearch returns after its first appended match, so at most one match results.
        m_stopAtFirst = true;
        exhaustiveSearch(result);
    }
    // A match left in m_currentMatch by any phase, including one verified inside the walk, is
    // appended here.
    takeCurrentMatch(result);
}

JVMMatch* JVMFiles::verifyInstalled(JVMFile& jvmFile) {
    // A descriptor with no expected property would accept any JVM, so the machine's homes are not
    // tried for it.
    if (!expectsProperties(jvmFile))
        return nullptr;
    Log::write("Searching for " + escapeControlChars(jvmFile.getTagValue("DESC")) + " in the Java homes of the machine",
               LOG_INFO);
    const JVMCandidatePtrDeque& candidates = installedCandidates();
    for (long i = 0; i < candidates.size(); ++i) {
        const JVMCandidate& candidate = *candidates.at(i);
        Log::write("Checking " + escapeControlChars(candidate.home) + " from " + escapeControlChars(candidate.source),
                   LOG_INFO);
        // Each candidate's own source labels its attempts.
        m_attempts.setSource(candidate.source);
        // The origin, "from " plus the source, only appears in the log line of a refusal.
        if (JVMMatch* match = verifyFoundHome(jvmFile, candidate.home, "from " + candidate.source))
            return match;
    }
    return nullptr;
}

const JVMCandidatePtrDeque& JVMFiles::installedCandidates() {
    if (!m_installedFound) {
        // The lookup runs at most once until search or survey clear the flag; searchAll reuses
        // whatever list is already held.
        findInstalledJVMs(m_installed);
        m_installedFound = true;
    }
    return m_installed;
}

void JVMFiles::findInstalledJVMs(JVMCandidatePtrDeque& candidates) {
    InstalledJVMs::find(InstalledJVMs::Environment::current(), candidates);
}

void JVMFiles::searchAll(JVMMatchPtrDeque& result, bool stopAtFirst) {
    // Attempts are not cleared here, so they add to those of the previous search.
    m_currentMatch.reset();
    writeVerifyClass();
    UIWorkScope work(WORK_SEARCHING, 0);
    m_stopAtFirst = stopAtFirst;
    exhaustiveSearch(result);
    takeCurrentMatch(result);
}

void JVMFiles::scanForCandidates() {
    // Candidates of an earlier scan are dropped before the walk.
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

    Log::write("Beginning exhaustive search", LOG_INFO);
    // findFiles calls foundFile for every hit; a true return ends the walk.
    findFiles(names);
}

void JVMFiles::exhaustiveSearch(JVMMatchPtrDeque& result) {
    SubStatusWrapper subStatus;
    PlatformImpl::setUISubStatus(SUBSTATUS_SCANNING, "");
    scanForCandidates();
    // The walk already verified a home for the first descriptor; the caller appends it through
    // takeCurrentMatch.
    if (m_currentMatch)
        return;

    Log::write("Processing unverified matches.\n", LOG_INFO);
    // Descriptors come in the order they first gained a candidate, homes in the order the walk
    // found them.
    for (long i = 0; i < m_unverifiedMatches.size(); ++i) {
        const UnverifiedJVMMatch* candidates = m_unverifiedMatches.at(i);
        const StringDeque& homes = candidates->getJVMHomes();
        for (long j = 0; j < homes.size(); ++j) {
            std::unique_ptr<JVMMatch> match(verifyFoundHome(candidates->getJVMFile(), homes.at(j), kScanOrigin));
            // Homes found through links can resolve to one already listed.
            if (!match || listed(result, *match))
                continue;
            result.push_back(match.release(), true);
            // In stop-at-first mode the first verified, not yet listed match ends all processing.
            if (m_stopAtFirst)
                return;
        }
    }
}

bool JVMFiles::foundFile(const SString& path) {
    // The loop ends once a match exists, so later descriptors do not record this path.
    for (long i = 0; i < m_jvmFiles.size() && !m_currentMatch; ++i) {
        JVMFile* jvmFile = m_jvmFiles.at(i);
        SString exe = jvmFile->getTagValue("JVM_EXE");
        // Only paths strictly longer than JVM_EXE and ending with it count.
        if (path.length() <= exe.length() ||
            path.compare(path.length() - exe.length(), exe.length(), exe) != 0)
            continue;
        // The home is what precedes JVM_EXE less one separator character: for JVM_EXE "bin/java",
        // "/opt/jdk/bin/java" gives "/opt/jdk".
        SString home = path.substr(0, path.length() - exe.length() - 1);
        // Only the first descriptor is verified during the walk: a JVM of the
        // preferred kind ends the scan at once, the others wait for its end.
        if (i == 0 && m_stopAtFirst)
            m_currentMatch.reset(verifyFoundHome(*jvmFile, home, kScanOrigin));
        else
            addUnverifiedMatch(jvmFile, home);
    }
    // True ends the walk, leaving the match in m_currentMatch.
    return m_currentMatch != nullptr;
}

void JVMFiles::addUnverifiedMatch(JVMFile* jvmFile, const SString& home) {
    for (long i = 0; i < m_unverifiedMatches.size(); ++i) {
        if (m_unverifiedMatches.at(i)->equals(*jvmFile)) {
            m_unverifiedMatches.addMatch(*jvmFile, home);
            return;
        }
    }
    // The first home for a descriptor opens a new group at the end, which fixes the processing
    // order.
    auto candidates = std::make_unique<UnverifiedJVMMatch>(*jvmFile);
    candidates->addJVMHome(home);
    m_unverifiedMatches.push_back(std::move(candidates));
}

// The set is its own listener, so every hit reaches foundFile.
void JVMFiles::findFiles(const StringDeque& names) { PlatformImpl::findFiles(names, *this); }

void JVMFiles::survey(const SString& userJavaHome, bool withScan, JVMSightingPtrDeque& result) {
    // The same reset as search; m_currentMatch must be empty so that foundFile's loop reaches
    // every descriptor.
    m_currentMatch.reset();
    m_attempts.clear();
    m_installed.clear();
    m_installedFound = false;
    writeVerifyClass();
    // Version and vendor are wanted for every run, even when no descriptor expects them, so each
    // sighting can show them.
    m_probes.want(kVersionProperty);
    m_probes.want(kVendorProperty);
    Log::write("Surveying the JVMs the launcher can see", LOG_INFO);

    // How a candidate is tried: as the search tries the source it came from.
    enum Kind { GIVEN, HINTED, FOUND, SCANNED };
    struct Candidate {
        JVMCandidate where;
        Kind kind;
    };
    std::vector<Candidate> candidates;
    StringDeque physicalHomes;
    // Duplicates are found by physical path, so a link and its target count once, kept under the
    // first source in the order given, hinted, installed, scanned.
    auto add = [&](const SString& home, const SString& source, Kind kind) {
        const SString physical = JVMProbes::physicalPath(home);
        for (const SString& known : physicalHomes) {
            if (known == physical)
                return;
        }
        physicalHomes.push_back(physical);
        candidates.push_back({{home, source}, kind});
    };

    if (!userJavaHome.empty())
        add(userJavaHome, kUserHomeSource, GIVEN);
    for (long i = 0; i < m_jvmFiles.size(); ++i) {
        const JVMFile& jvmFile = *m_jvmFiles.at(i);
        const TagFile& descriptor = jvmFile.getTagFile();
        // Empty hints are skipped; each other one is expanded by the platform before use.
        for (unsigned h = 0; h < descriptor.getTagValueCount("PLATFORM_HINT"); ++h) {
            const SString hint = descriptor.getTagValue("PLATFORM_HINT", h);
            if (!hint.empty())
                add(PlatformImpl::getPlatformHint(hint), kPlatformHintSource, HINTED);
        }
        for (const SString& home : jvmFile.pathHintHomes())
            add(home, kPathHintSource, HINTED);
    }
    const JVMCandidatePtrDeque& installed = installedCandidates();
    for (long i = 0; i < installed.size(); ++i)
        add(installed.at(i)->home, installed.at(i)->source, FOUND);
    if (withScan) {
        SubStatusWrapper subStatus;
        PlatformImpl::setUISubStatus(SUBSTATUS_SCANNING, "");
        // With stopAtFirst false, foundFile records every hit instead of verifying, and nothing
        // ends the walk early.
        m_stopAtFirst = false;
        scanForCandidates();
        for (long i = 0; i < m_unverifiedMatches.size(); ++i) {
            for (const SString& home : m_unverifiedMatches.at(i)->getJVMHomes())
                add(home, kScanSource, SCANNED);
        }
    }

    std::set<std::string> shownExecutables;
    for (const Candidate& candidate : candidates) {
        // An empty home, which add may have recorded, is never tried.
        if (candidate.where.home.empty())
            continue;
        m_attempts.setSource(candidate.where.source);
        auto sighting = std::make_unique<JVMSighting>();
        sighting->home = candidate.where.home;
        sighting->source = candidate.where.source;
        const JVMProbe* probe = nullptr;
        for (long i = 0; i < m_jvmFiles.size(); ++i) {
            JVMFile& jvmFile = *m_jvmFiles.at(i);
            // Descriptors that expect no property are not tried on hinted or installed homes,
            // where they would accept any JVM.
            if ((candidate.kind == HINTED || candidate.kind == FOUND) && !expectsProperties(jvmFile))
                continue;
            // Installed and scanned homes go through verifyFoundHome's checks, given and hinted
            // ones straight to the descriptor, as in search.
            std::unique_ptr<JVMMatch> match(
                candidate.kind == FOUND || candidate.kind == SCANNED
                    ? verifyFoundHome(jvmFile, candidate.where.home, "from " + candidate.where.source)
                    : jvmFile.verify(candidate.where.home, m_verifyClassDir, m_verifyClassName));
            // acceptedBy gathers the index of every descriptor that accepts this home.
            if (match)
                sighting->acceptedBy.push_back(i);
            // The probe is looked up under the matched home when there is one, since as root the
            // verified home can be the resolved one rather than the given one.
            SString exePath = match ? match->getJVMHome() : candidate.where.home;
            appendPathSeparator(exePath);
            exePath += jvmFile.getTagValue("JVM_EXE");
            const JVMProbe* ran = m_probes.find(JVMProbes::physicalPath(exePath));
            // The first descriptor whose executable ran supplies the sighting's probe; a home
            // where none ran yields no sighting.
            if (!probe && ran && ran->ran())
                probe = ran;
        }
        // A JVM reached through several homes (/usr and the folder its
        // links lead to) is one JVM: it is shown under the first.
        if (!probe || shownExecutables.count(probe->executable().str()) != 0)
            continue;
        shownExecutables.insert(probe->executable().str());
        probe->value(kVersionProperty, sighting->version);
        probe->value(kVendorProperty, sighting->vendor);
        result.push_back(std::move(sighting));
    }
}

JVMMatch* JVMFiles::verifyFoundHome(JVMFile& jvmFile, const SString& home, const SString& origin) {
    SString exe = jvmFile.getTagValue("JVM_EXE");
    SString checkedHome = home;
    // With an empty JVM_EXE or home the checks are skipped and the home is verified as given.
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
        JVMAttempt refused;
        refused.outcome = JVMAttempt::NOT_TRUSTED;
        // The word check runs only when the trust check gave no reason, and on the home that would
        // be verified.
        if (reason.empty() && !isPlainCommandWord(checkedHome)) {
            reason = "the path holds characters that cannot be passed to the verify command unchanged";
            refused.outcome = JVMAttempt::UNSAFE_PATH;
        }
        if (!reason.empty()) {
            Log::write("Not verifying " + escapeControlChars(home) + " " + origin + ": " + escapeControlChars(reason),
                       LOG_INFO);
            refused.home = home;
            refused.description = jvmFile.getTagValue("DESC");
            refused.detail = reason;
            // Refused all the same, but the user is told the plain truth: nothing is there.
            SString exePath = home;
            appendPathSeparator(exePath);
            exePath += exe;
            struct stat st;
            // Only a stat failure meaning no such entry, or a path part that is not a directory,
            // turns the outcome into EXECUTABLE_MISSING with the path as detail; any other failure
            // keeps the first reason.
            if (stat(exePath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
                refused.outcome = JVMAttempt::EXECUTABLE_MISSING;
                refused.detail = exePath;
            }
            m_attempts.add(refused);
            return nullptr;
        }
    }
    // checkedHome equals home unless the root check replaced it.
    return jvmFile.verify(checkedHome, m_verifyClassDir, m_verifyClassName);
}

bool JVMFiles::listed(const JVMMatchPtrDeque& result, const JVMMatch& match) {
    for (long i = 0; i < result.size(); ++i) {
        const JVMMatch* other = result.at(i);
        // Descriptors compare by the address of their tag file and homes by exact string, so one
        // home spelled two ways is kept twice.
        if (&other->getTagFile() == &match.getTagFile() && other->getJVMHome() == match.getJVMHome())
            return true;
    }
    return false;
}

void JVMFiles::takeCurrentMatch(JVMMatchPtrDeque& result) {
    // release leaves m_currentMatch empty, so a second call appends nothing.
    if (m_currentMatch)
        result.push_back(m_currentMatch.release(), true);
}
