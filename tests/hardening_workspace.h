#pragma once
// Test support for the hardening tests: a private directory with a temporary
// directory for the launcher (its TMPDIR), a working directory, and helpers
// to pack launcher files with mklauncher, run them, and see what a run left
// behind. Header-only: only the hardening tests use it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "testing/run_process.h"
#include "testing/temp_dir.h"

class HardeningWorkspace {
public:
    HardeningWorkspace() {
        ::mkdir(tmp().c_str(), 0700);
        ::mkdir(work().c_str(), 0700);
    }

    const TempDir& dir() const { return m_dir; }
    // The launcher's temporary directory (TMPDIR of every run).
    std::string tmp() const { return m_dir.file("tmp"); }
    // The working directory of every run.
    std::string work() const { return m_dir.file("work"); }

    // Packs TYPE[:ID]=FILE arguments into `name` in the workspace.
    std::string pack(const std::string& name, const std::vector<std::string>& entries) const {
        std::string out = m_dir.file(name);
        std::vector<std::string> argv{MKLAUNCHER_BINARY, "-o", out, "--launcher", launcherBinary()};
        argv.insert(argv.end(), entries.begin(), entries.end());
        ProcessResult r = runProcess(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }

    // Runs `program` with `args` in the working directory, LANG=C and TMPDIR
    // set to the workspace's temporary directory.
    ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                      ProcessOptions options = {}) const {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        if (options.cwd.empty())
            options.cwd = work();
        options.setEnv.emplace("LANG", "C");
        options.setEnv.emplace("TMPDIR", tmp());
        return runProcess(argv, options);
    }

    // In a forked child, before it runs a program as run() would: standard
    // input from /dev/null, output and errors into the file `output`, the
    // working directory, LANG=C and the workspace's TMPDIR. Ends the child
    // with status 125 when that fails.
    void enterRunInChild(const std::string& output) const {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::chdir(work().c_str()) != 0)
            ::_exit(125);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv("LANG", "C", 1);
        ::setenv("TMPDIR", tmp().c_str(), 1);
    }

    // The names in `path` ("." and ".." left out).
    static std::set<std::string> entries(const std::string& path) {
        std::set<std::string> names;
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..")
                    names.insert(name);
            }
            ::closedir(d);
        }
        return names;
    }

    // Empties the temporary directory of anything a failed run left there.
    void clearTmp() const {
        for (const std::string& name : entries(tmp()))
            removeTree(tmp() + "/" + name);
    }

    static bool exists(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }

    static void removeTree(const std::string& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            for (const std::string& name : entries(path))
                removeTree(path + "/" + name);
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

    // The first JDK home under /usr/lib/jvm (by name) that is a directory of
    // its own with a bin/java; empty when there is none.
    static std::string firstJdk() {
        std::vector<std::string> homes;
        if (DIR* d = ::opendir("/usr/lib/jvm")) {
            while (dirent* e = ::readdir(d)) {
                std::string home = std::string("/usr/lib/jvm/") + e->d_name;
                struct stat st;
                if (e->d_name[0] != '.' && ::lstat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                    ::access((home + "/bin/java").c_str(), X_OK) == 0)
                    homes.push_back(home);
            }
            ::closedir(d);
        }
        std::sort(homes.begin(), homes.end());
        return homes.empty() ? "" : homes.front();
    }

    // "a, b, c" for messages.
    static std::string join(const std::set<std::string>& names) {
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : ", ") + n;
        return out;
    }

private:
    TempDir m_dir;
};
