/*
 * Gathers candidate JVM homes in a fixed order: the environment variables, the java found on PATH,
 * then the entries of fixed install folders. Each folder's entries are listed, then sorted newest
 * version first. A CandidateList wraps the caller's deque and drops any home whose physical path
 * was added before, so the earliest source wins. Environment::current reads the process and the
 * user database. find reads only the Environment it is given, so a test can supply its own root
 * and home. folderEntries opens each folder by descriptor, hands that descriptor to a directory
 * stream, and passes the names to sortEntries.
 */
#include "jvm/installed_jvms.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/text_helpers.h"
#include "base/unique_fd.h"
#include "jvm/jvm_probes.h"
#include "jvm/version_range.h"

namespace {

// closedir also closes the descriptor that fdopendir took over, so no separate close is needed
// once the stream exists.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// Where a version manager or a system keeps its JDKs. A folder under "~" is
// the user's; `root` goes before the others.
struct Folder {
    const char* path;
    bool inUserHome;
    // Only entries named like a JDK or JRE: /opt holds much else.
    bool jdkNamesOnly;
};

// The order matters: with duplicates dropped by physical path, a home under a system folder keeps
// that folder as its source even when a "~" folder links to it.
const Folder kFolders[] = {
    {"/usr/lib/jvm", false, false},
    {"/usr/java", false, false},
    {"/usr/local/java", false, false},
    {"/opt/java", false, false},
    {"/opt", false, true},
    {"/.sdkman/candidates/java", true, false},
    {"/.jdks", true, false},
    {"/.asdf/installs/java", true, false},
    {"/.gradle/jdks", true, false},
    {"/.local/share/mise/installs/java", true, false},
};

// Its entries are bundles; find appends /Contents/Home to each to reach the home itself.
const char kMacFolder[] = "/Library/Java/JavaVirtualMachines";

// An unset variable and an empty one both give an empty string, which CandidateList::add then
// skips.
SString environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return SString(value ? value : "");
}

// Only ASCII letters are folded: "OpenJRE-8" becomes "openjre-8", which holds "jre" and passes.
bool namedLikeAJDK(const SString& name) {
    SString lower = name;
    for (unsigned i = 0; i < lower.length(); ++i) {
        char c = lower[i];
        if (c >= 'A' && c <= 'Z')
            lower[i] = static_cast<char>(c - 'A' + 'a');
    }
    return lower.find("jdk") != SString::npos || lower.find("jre") != SString::npos;
}

// The numbers of a name as one dotted version (java-17-openjdk-amd64 gives
// 17.64), so that names compare as versions; empty without a number.
SString numbersOf(const SString& name) {
    SString version;
    // Each run of digits becomes one component, whatever separates the runs: "temurin-11.0.21+9"
    // gives 11.0.21.9.
    unsigned pos = name.find_first_of("0123456789");
    while (pos != SString::npos) {
        unsigned end = name.find_first_not_of("0123456789", pos);
        if (end == SString::npos)
            end = name.length();
        if (!version.empty())
            version += '.';
        version += name.substr(pos, end - pos);
        pos = name.find_first_of("0123456789", end);
    }
    return version;
}

// A known non-directory, non-link type is refused without a system call. Links and DT_UNKNOWN,
// which some filesystems report for everything, go to fstatat. Because fstatat follows links, a
// dangling link fails there and is refused.
bool isDirectoryEntry(int dirFd, const struct dirent* entry) {
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    // A link counts by what it leads to: version managers link "current" and
    // distributions link short names to the real folders.
    struct stat st;
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Each new home is compared with every physical path added so far; only the first home string for
// a given physical path reaches the output, exactly as it was given.
class CandidateList {
public:
    explicit CandidateList(JVMCandidatePtrDeque& out) : m_out(out) {}

    void add(const SString& home, const SString& source) {
        if (home.empty())
            return;
        // Comparing physical paths makes a JAVA_HOME with a trailing slash and sdkman's "current"
        // link count as the same home as the folder they lead to.
        const SString physical = JVMProbes::physicalPath(home);
        for (const SString& known : m_physical) {
            if (known == physical)
                return;
        }
        m_physical.push_back(physical);
        m_out.push_back(std::make_unique<JVMCandidate>(JVMCandidate{home, source}));
    }

private:
    JVMCandidatePtrDeque& m_out;
    StringDeque m_physical;
};

} // namespace

InstalledJVMs::Environment InstalledJVMs::Environment::current() {
    Environment env;
    env.javaHome = environmentValue("JAVA_HOME");
    env.jdkHome = environmentValue("JDK_HOME");
    env.path = environmentValue("PATH");
    env.userHome = environmentValue("HOME");
    // If neither HOME nor the user database yields an absolute path, userHome stays empty or
    // relative, and find skips every "~" folder.
    if (env.userHome.empty() || env.userHome[0] != '/') {
        const struct passwd* user = getpwuid(geteuid());
        env.userHome = SString(user && user->pw_dir ? user->pw_dir : "");
    }
#ifdef __APPLE__
    env.macOS = true;
#endif
    return env;
}

void InstalledJVMs::find(const Environment& env, JVMCandidatePtrDeque& out) {
    CandidateList candidates(out);
    candidates.add(env.javaHome, "JAVA_HOME");
    candidates.add(env.jdkHome, "JDK_HOME");
    candidates.add(homeOfJavaOnPath(env.path), "PATH");

    // Without a home of its own (an absolute one) the user has no "~" folders.
    const bool haveUserHome = !env.userHome.empty() && env.userHome[0] == '/';
    SString userHome = env.userHome;
    // Trailing slashes are trimmed so "/home/u/" plus "/.jdks" does not double the slash. A home
    // of "/" becomes empty, giving "/.jdks" rather than "//.jdks".
    while (userHome.length() > 1 && userHome[userHome.length() - 1] == '/')
        userHome.erase(userHome.length() - 1);
    if (userHome == "/")
        userHome.erase();
    for (const Folder& folder : kFolders) {
        if (folder.inUserHome && !haveUserHome)
            continue;
        // Only system folders get the root: a root of "/t/root" turns "/opt" into "/t/root/opt",
        // while the source stays "/opt".
        const SString path = (folder.inUserHome ? userHome : env.root) + folder.path;
        const SString source = folder.inUserHome ? "~" + SString(folder.path) : SString(folder.path);
        for (const SString& name : folderEntries(path)) {
            if (!folder.jdkNamesOnly || namedLikeAJDK(name))
                candidates.add(path + "/" + name, source);
        }
    }
    if (env.macOS) {
        const SString path = env.root + kMacFolder;
        for (const SString& name : folderEntries(path))
            candidates.add(path + "/" + name + "/Contents/Home", kMacFolder);
    }
}

SString InstalledJVMs::homeOfJavaOnPath(const SString& path) {
    unsigned pos = 0;
    // Using "<=" visits the empty entry after a trailing ":". For an empty PATH the single empty
    // entry is skipped and pos becomes 1, ending the loop.
    while (pos <= path.length()) {
        unsigned end = path.find(':', pos);
        if (end == SString::npos)
            end = path.length();
        SString dir = path.substr(pos, end - pos);
        pos = end + 1;
        // A relative entry names a different file in every working directory.
        if (dir.empty() || dir[0] != '/')
            continue;
        appendPathSeparator(dir);
        const SString java = dir + "java";
        struct stat st;
        // stat follows links, so a link to an executable regular file passes; directories and
        // files this process cannot execute are skipped and the search continues.
        if (stat(java.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(java.c_str(), X_OK) != 0)
            continue;
        // The search stops at the first executable java: if its resolved path does not end in
        // /bin/java, the result is empty and later PATH entries are not tried.
        const SString resolved = JVMProbes::physicalPath(java);
        const char tail[] = "/bin/java";
        if (stringEndsWith(resolved, tail) == SString::npos)
            return SString();
        // sizeof tail - 1 is 9, so "/usr/lib/jvm/java-17/bin/java" gives "/usr/lib/jvm/java-17"; a
        // resolved "/bin/java" leaves nothing and gives "/".
        SString home = resolved.substr(0, resolved.length() - (sizeof tail - 1));
        return home.empty() ? SString("/") : home;
    }
    return SString();
}

StringDeque InstalledJVMs::folderEntries(const SString& folder) {
    StringDeque names;
    // O_CLOEXEC keeps this descriptor from being inherited by processes started while it is open.
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return names;
    DirPtr dir(fdopendir(fd.get()));
    // On failure the UniqueFd still owns the descriptor and closes it on return.
    if (!dir)
        return names;
    // The stream owns the descriptor now.
    const int dirFd = fd.release();
    // dirFd lets isDirectoryEntry stat each entry by its bare name, relative to this folder.
    while (const struct dirent* entry = readdir(dir.get())) {
        // One test drops ".", ".." and every hidden entry alike.
        if (entry->d_name[0] == '.')
            continue;
        if (isDirectoryEntry(dirFd, entry))
            names.push_back(SString(entry->d_name));
    }
    // readdir's order depends on the filesystem, so the names are sorted to give a stable search
    // order.
    sortEntries(names);
    return names;
}

void InstalledJVMs::sortEntries(StringDeque& names) {
    std::vector<SString> sorted(names.begin(), names.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const SString& a, const SString& b) {
        const SString va = numbersOf(a);
        const SString vb = numbersOf(b);
        // When exactly one name has numbers, that one goes first: a sorts before b only when b's
        // numbers are empty.
        if (va.empty() != vb.empty())
            return vb.empty();
        bool valid = false;
        // "17.0.10-tem" against "17.0.9-tem" compares 17.0.10 with 17.0.9, and 10 > 9 puts the
        // first one earlier. An invalid comparison or equal numbers falls through to the name.
        const int c = VersionRange::compareVersions(va, vb, valid);
        if (valid && c != 0)
            return c > 0;
        // Also decides between two names without numbers: "current" before "default-java", and
        // between equal numbers, "temurin-17" before "zulu-17".
        return a.compare(b) < 0;
    });
    names.clear();
    for (const SString& name : sorted)
        names.push_back(name);
}
