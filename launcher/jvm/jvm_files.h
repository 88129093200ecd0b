#pragma once
// The JVM descriptors the launcher may use, in priority order, the verify
// class every verification runs, and the search for suitable JVMs: the
// user's Java home, then each descriptor's hints, then a scan of the disk.

#include <memory>

#include "base/sstring.h"
#include "base/string_deque.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_match.h"
#include "jvm/unverified_jvm_match.h"
#include "platform/file_find_listener.h"

class EmbeddedFiles;

class JVMFiles : public FileFindListener {
public:
    // The verify class comes from `launcherFile` (not owned; it must outlive
    // this object) unless setVerifyClass names one.
    explicit JVMFiles(const EmbeddedFiles& launcherFile);
    ~JVMFiles() override;
    JVMFiles(const JVMFiles&) = delete;
    JVMFiles& operator=(const JVMFiles&) = delete;

    // Appends the descriptor and takes ownership; the order of the calls is
    // the priority order of every search.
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
    // empty), else from the descriptors' hints, else (when a descriptor tried
    // asks for it) from the disk scan, which then ends at the first verified JVM.
    void search(JVMMatchPtrDeque& result, const SString& userJavaHome);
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

protected:
    // Walks the disk and calls foundFile for every file that ends with one of
    // `names`. Replaceable so that a walk can be confined to a test tree.
    virtual void findFiles(const StringDeque& names);

private:
    // Verifies a candidate that the disk scan found, unless running it could
    // hand control to another user (see executable_trust.h); a refused
    // candidate is logged and gives null. As root the home verified (and so
    // the match's home) is the physical one the check resolved, links and
    // all, and a candidate missing at the check is refused.
    JVMMatch* verifyFoundHome(JVMFile& jvmFile, const SString& home);
    // True when `result` already holds a match of the same descriptor object
    // and home.
    static bool listed(const JVMMatchPtrDeque& result, const JVMMatch& match);
    void takeCurrentMatch(JVMMatchPtrDeque& result);

    const EmbeddedFiles& m_launcherFile;
    JVMFilePtrDeque m_jvmFiles;
    UnverifiedJVMMatchPtrDeque m_unverifiedMatches;
    std::unique_ptr<JVMMatch> m_currentMatch;
    bool m_stopAtFirst = false;
    SString m_verifyClassDir;
    SString m_verifyClassName;
};
