#pragma once
// Test support for the JVM discovery tests: fake JVM homes whose executable
// is a shell script that prints chosen output and records how it was run,
// descriptors written as real tag files, the real JDKs of the machine, and a
// JVM set whose disk scan is confined to chosen directories.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/sstring.h"
#include "jvm/jvm_files.h"
#include "platform/find_files.h"
#include "platform/ui_work_scope.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace jvmtest {

// Creates `path` and every missing directory above it (mode 0755).
inline void makeDirs(const std::string& path) {
    std::filesystem::create_directories(path);
}

// Writes `content` to `path` (directories created) and sets its mode.
inline void writeFile(const std::string& path, const std::string& content, mode_t mode = 0644) {
    makeDirs(std::filesystem::path(path).parent_path().string());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    chmod(path.c_str(), mode);
}

inline std::string readFile(const std::string& path) { return TempDir::read(path); }

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : splitLines(text)) {
        if (l == line)
            return true;
    }
    return false;
}

// Fake JVM homes below one directory. Each fake executable appends its home
// to a shared calls file, writes its arguments (one per line) to "args" beside
// itself and prints the content of "output" beside itself.
class FakeJVMs {
public:
    explicit FakeJVMs(std::string base) : m_base(std::move(base)) { makeDirs(m_base); }

    const std::string& base() const { return m_base; }
    std::string callsFile() const { return m_base + "/calls"; }

    // Creates home/exe printing `output`; returns the home's path. `home` may
    // be absolute or relative to the base.
    std::string makeHome(const std::string& home, const std::string& output, const std::string& exe = "bin/java") const {
        std::string path = home.empty() || home[0] != '/' ? m_base + "/" + home : home;
        std::string exePath = path + "/" + exe;
        std::string exeDir = std::filesystem::path(exePath).parent_path().string();
        writeFile(exeDir + "/output", output);
        writeFile(exePath, recordingScript(path, exeDir) + "cat '" + exeDir + "/output'\n", 0755);
        return path;
    }

    // Creates home/exe answering like the verify class: the magic line, then
    // for each property named after the class name the value `properties`
    // gives it (an empty line for one it does not). Records its runs as
    // makeHome's fakes do; returns the home's path.
    std::string makePropertyHome(const std::string& home,
                                 const std::vector<std::pair<std::string, std::string>>& properties) const {
        std::string path = home.empty() || home[0] != '/' ? m_base + "/" + home : home;
        std::string exeDir = path + "/bin";
        std::string table;
        for (const auto& p : properties)
            table += p.first + "=" + p.second + "\n";
        writeFile(exeDir + "/properties", table);
        writeFile(exeDir + "/java",
                  recordingScript(path, exeDir) +
                  "while [ $# -gt 0 ] && [ \"$1\" != JVMVerify ]; do shift; done\n"
                  "[ $# -gt 0 ] && shift\n"
                  "echo 1739021872\n"
                  "for p in \"$@\"; do\n"
                  "  v=$(awk -v k=\"$p\" 'index($0, k \"=\") == 1 { print substr($0, length(k) + 2); exit }' '" +
                      exeDir + "/properties')\n"
                  "  printf '%s\\n' \"$v\"\n"
                  "done\n",
                  0755);
        return path;
    }

    // The arguments of the last run of the fake at home/exe, one per line.
    static std::string lastArgs(const std::string& home, const std::string& exe = "bin/java") {
        return readFile(std::filesystem::path(home + "/" + exe).parent_path().string() + "/args");
    }
    // The homes of every fake run so far, in order.
    std::vector<std::string> calls() const { return splitLines(readFile(callsFile())); }

private:
    // The start of every fake: it records its home in the calls file and its
    // arguments beside itself.
    std::string recordingScript(const std::string& home, const std::string& exeDir) const {
        return "#!/bin/sh\n"
               "printf '%s\\n' '" + home + "' >> '" + callsFile() + "'\n"
               "printf '%s\\n' \"$@\" > '" + exeDir + "/args'\n";
    }

    std::string m_base;
};

// A descriptor written to `path` and loaded from there, so that it has a file name.
inline std::unique_ptr<TagFile> loadDescriptor(const std::string& path, const std::string& text) {
    writeFile(path, text);
    return std::make_unique<TagFile>(SString(path.c_str()));
}

// The command-building tags a descriptor needs to run the verify class.
inline std::string commandTags() {
    return "JVM_EXE: bin/java\n"
           "CLASSPATH: \"-classpath \"\n"
           "CLASSPATH_SEPARATOR: :\n";
}

// A JVM set whose disk scan walks the given roots in order with the
// platform's file search instead of the whole disk, stopping after the first
// walk the set stopped. With `paths`, the scan reports exactly those paths
// (in order) instead of walking anything. The Java homes of the machine are
// `installed` (home, source) instead of the real ones.
class ScopedJVMFiles : public JVMFiles {
public:
    using JVMFiles::JVMFiles;

    std::vector<std::string> roots;
    std::vector<std::string> paths;
    std::vector<std::string> namesSeen;
    std::vector<std::pair<std::string, std::string>> installed;
    int scans = 0;
    int installedLookups = 0;

protected:
    void findInstalledJVMs(JVMCandidatePtrDeque& candidates) override {
        ++installedLookups;
        for (const auto& home : installed)
            candidates.push_back(std::make_unique<JVMCandidate>(
                JVMCandidate{SString(home.first.c_str()), SString(home.second.c_str())}));
    }

    void findFiles(const StringDeque& names) override {
        ++scans;
        // The walk has the progress line, as the platform's own does.
        UIWorkScope work(WORK_SCANNING, 0);
        namesSeen.clear();
        for (const SString& name : names)
            namesSeen.push_back(name.str());
        for (const std::string& path : paths) {
            if (foundFile(SString(path.c_str())))
                return;
        }
        FindFiles finder(names, *this);
        for (const std::string& root : roots) {
            if (finder.process(SString(root.c_str())))
                return;
        }
    }
};

// One real JDK or JRE of the machine: a directory under /usr/lib/jvm with bin/java.
struct RealJVM {
    std::string home;
    std::string version; // JAVA_VERSION of its release file
    std::string vendor;  // IMPLEMENTOR of its release file, which the JVM reports as java.vendor
};

// The value of KEY="value" in a JDK's release file, or "".
inline std::string releaseValue(const std::string& home, const std::string& key) {
    for (const std::string& line : splitLines(readFile(home + "/release"))) {
        std::string prefix = key + "=\"";
        if (line.compare(0, prefix.size(), prefix) == 0 && line.size() > prefix.size() && line.back() == '"')
            return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    }
    return "";
}

// Every directory under /usr/lib/jvm holding bin/java whose release file
// names its version and vendor; links to another listed home are included
// (they are homes a user may name, too). Sorted by path.
inline std::vector<RealJVM> realJVMs() {
    std::vector<RealJVM> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", ec)) {
        std::string home = entry.path().string();
        if (access((home + "/bin/java").c_str(), X_OK) != 0)
            continue;
        RealJVM jvm{home, releaseValue(home, "JAVA_VERSION"), releaseValue(home, "IMPLEMENTOR")};
        if (!jvm.version.empty() && !jvm.vendor.empty())
            found.push_back(jvm);
    }
    std::sort(found.begin(), found.end(), [](const RealJVM& a, const RealJVM& b) { return a.home < b.home; });
    return found;
}

// The real JVMs with one entry per distinct installation (links to a home already listed dropped).
inline std::vector<RealJVM> distinctRealJVMs() {
    std::vector<RealJVM> distinct;
    std::vector<std::string> seen;
    for (const RealJVM& jvm : realJVMs()) {
        std::string real = std::filesystem::canonical(jvm.home).string();
        if (std::find(seen.begin(), seen.end(), real) != seen.end())
            continue;
        seen.push_back(real);
        distinct.push_back(jvm);
    }
    return distinct;
}

} // namespace jvmtest
