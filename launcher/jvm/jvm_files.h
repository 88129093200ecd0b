#pragma once
// The JVM descriptors the launcher may use, in priority order, the verify
// class every verification runs, and the search for suitable JVMs: the
// user's Java home, then for each descriptor its hints and the Java homes
// the machine names, then a scan of the disk. Every JVM executable runs the
// verify class at most once per set (see JVMProbes).

#include <memory>

#include "base/sstring.h"
#include "base/string_deque.h"
#include "jvm/jvm_attempts.h"
#include "jvm/jvm_candidate.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_match.h"
#include "jvm/jvm_probes.h"
#include "jvm/jvm_sighting.h"
#include "jvm/unverified_jvm_match.h"
#include "platform/file_find_listener.h"

class EmbeddedFiles;
class JVMSearchObserver;

class JVMFiles : public FileFindListener {
public:
    // The verify class comes from `launcherFile` (not owned; it must outlive
    // this object) unless setVerifyClass names one.
    explicit JVMFiles(const EmbeddedFiles& launcherFile);
    ~JVMFiles() override;
    JVMFiles(const JVMFiles&) = delete;
    JVMFiles& operator=(const JVMFiles&) = delete;

    // Appends the descriptor and takes ownership; the order of the calls is
    // the priority order of every search. Its expected properties join those
    // every run of the verify class asks for, and its verifications use the
    // set's runs and record into the set's attempts.
    void addJVMFile(JVMFile* jvmFile);
    long getJVMFileCount() const;
    // Throws LauncherException "Invalid JVM file id." outside 0 .. count - 1.
    const JVMFile* getJVMFile(long id) const;

    // Uses `dir` and `name` as they stand (each should carry its own double
    // quotes); nothing is extracted afterwards.
    void setVerifyClass(const SString& dir, const SString& name);
    // Unless a directory or name is known already: extracts every verify class
    // entry of the launcher file into a new temporary subdirectory and keeps
    // the last one's directory and class name, each in double quotes. Both stay
    // empty when there is none.
    void writeVerifyClass();
    // writeVerifyClass(), then copies the directory and the name out.
    void writeVerifyClass(SString& dir, SString& name);
    const SString& getVerifyClassDir() const { return m_verifyClassDir; }
    const SString& getVerifyClassName() const { return m_verifyClassName; }

    // Appends at most one match: from `userJavaHome` (-qf:javahome; none when
    // empty), else descriptor by descriptor from its platform hints, its path
    // hints and (unless its SEARCH_INSTALLED is false) the Java homes the
    // machine names (installedCandidates), else (when a descriptor tried asks
    // for it) from the disk scan, which then ends at the first verified JVM.
    // The machine's homes are tried like the scan's: as root, only what no
    // other user could have placed (see verifyFoundHome). `observer` (may be
    // null) hears of a user home that matched nothing. attempts() tells
    // afterwards what was tried.
    void search(JVMMatchPtrDeque& result, const SString& userJavaHome, JVMSearchObserver* observer = nullptr);
    // The disk scan alone; appends every match (at most one with stopAtFirst).
    void searchAll(JVMMatchPtrDeque& result, bool stopAtFirst);
    // Scans the disk for the descriptors' executables and verifies the
    // candidates, appending the matches to `result` grouped by descriptor,
    // each home once per descriptor.
    void exhaustiveSearch(JVMMatchPtrDeque& result);
    // The scan's callback: records `path` as a candidate for every descriptor
    // whose JVM_EXE ends it, or (stop at first, first descriptor) verifies it at
    // once. True when that verification matched, which ends the scan.
    bool foundFile(const SString& path) override;
    // Records `home` for `jvmFile` (not owned), each home once per descriptor.
    void addUnverifiedMatch(JVMFile* jvmFile, const SString& home);

    // Every JVM the search can reach: `userJavaHome` (none when empty), every
    // descriptor's hints, the machine's Java homes and, with `withScan`, the
    // disk scan's candidates; each home once (by its physical path, in that
    // order), tried against every descriptor under the search's own rules.
    // Appends one sighting per JVM that ran the verify class, under the first
    // home that reached it (a JVM linked from several homes is one JVM).
    void survey(const SString& userJavaHome, bool withScan, JVMSightingPtrDeque& result);

    // What the last search tried, in order.
    const JVMAttempts& attempts() const { return m_attempts; }
    // The verify class's runs of this set.
    JVMProbes& probes() { return m_probes; }

protected:
    // Walks the disk and calls foundFile for every file that ends with one of
    // `names`. Replaceable so that a walk can be confined to a test tree.
    virtual void findFiles(const StringDeque& names);
    // Appends the Java homes the machine names (InstalledJVMs::find on this
    // process's environment). Replaceable so that tests choose them.
    virtual void findInstalledJVMs(JVMCandidatePtrDeque& candidates);

private:
    // Verifies a candidate that the disk scan or the machine named, unless
    // running it could hand control to another user (see
    // executable_trust.h); a refused candidate is logged (with `origin`, such
    // as "found by the disk scan"), recorded and gives null. As root the home
    // verified (and so the match's home) is the physical one the check
    // resolved, links and all, and a candidate missing at the check is refused.
    JVMMatch* verifyFoundHome(JVMFile& jvmFile, const SString& home, const SString& origin);
    // The machine's Java homes against one descriptor, in order; null when
    // none matches or the descriptor names no expected property.
    JVMMatch* verifyInstalled(JVMFile& jvmFile);
    // The machine's Java homes, found once per search.
    const JVMCandidatePtrDeque& installedCandidates();
    // Walks the disk for the descriptors' executables (each JVM_EXE once),
    // leaving the candidates in the unverified matches.
    void scanForCandidates();
    // True when `result` already holds a match of the same descriptor object
    // and home.
    static bool listed(const JVMMatchPtrDeque& result, const JVMMatch& match);
    void takeCurrentMatch(JVMMatchPtrDeque& result);

    const EmbeddedFiles& m_launcherFile;
    JVMProbes m_probes;
    JVMAttempts m_attempts;
    JVMCandidatePtrDeque m_installed;
    bool m_installedFound = false;
    JVMFilePtrDeque m_jvmFiles;
    UnverifiedJVMMatchPtrDeque m_unverifiedMatches;
    std::unique_ptr<JVMMatch> m_currentMatch;
    bool m_stopAtFirst = false;
    SString m_verifyClassDir;
    SString m_verifyClassName;
};
