#pragma once
// Shared pieces of the verification benchmarks: the machine's JDKs, a direct
// run of the verify class (the yardstick), a private working directory, and
// medians.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace verifybench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs argv[0] with its arguments (no shell), standard output and error on
// /dev/null, and waits for it. Returns the exit code, -1 when it did not start.
inline int runDirectly(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The direct run every verification is measured against.
inline int runVerifyClass(const std::string& home, const std::string& classDir) {
    return runDirectly({home + "/bin/java", "-cp", classDir, "JVMVerify", "java.version", "java.vendor"});
}

// The JDK home of the `java` found on PATH (links resolved), or "".
inline std::string defaultJavaHome() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::canonical(dir + "/java", ec);
        if (!ec && exe.parent_path().filename() == "bin")
            return exe.parent_path().parent_path().string();
    }
    return "";
}

// Distinct JDK homes under /usr/lib/jvm (links to a listed home dropped), sorted.
inline std::vector<std::string> machineJDKs() {
    std::vector<std::string> homes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", ec)) {
        if (entry.is_symlink() || access((entry.path().string() + "/bin/java").c_str(), X_OK) != 0)
            continue;
        homes.push_back(entry.path().string());
    }
    std::sort(homes.begin(), homes.end());
    return homes;
}

// KEY="value" from a JDK's release file, or "".
inline std::string releaseValue(const std::string& home, const std::string& key) {
    std::ifstream in(home + "/release");
    for (std::string line; std::getline(in, line);) {
        const std::string prefix = key + "=\"";
        if (line.compare(0, prefix.size(), prefix) == 0 && line.size() > prefix.size() && line.back() == '"')
            return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    }
    return "";
}

// A private directory holding a copy of the verify class, removed at the end.
class Workspace {
public:
    Workspace() {
        char tmpl[] = "/tmp/verify-bench-XXXXXX";
        if (mkdtemp(tmpl) != nullptr)
            m_path = tmpl;
        std::filesystem::create_directories(classDir());
        std::filesystem::copy_file(VERIFY_CLASS_FILE, classDir() + "/JVMVerify.class");
        std::filesystem::create_directories(tempDir());
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::string& path() const { return m_path; }
    std::string classDir() const { return m_path + "/classes"; }
    std::string tempDir() const { return m_path + "/tmp"; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path + "/" + name) << text;
        return m_path + "/" + name;
    }

private:
    std::string m_path;
};

} // namespace verifybench
