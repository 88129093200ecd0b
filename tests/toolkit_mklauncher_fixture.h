#pragma once
// Test support for the toolkit's end-to-end tests: mklauncher and the
// launcher files it writes, run in a temporary directory with English texts
// and a private temporary directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/run_process.h"
#include "testing/temp_dir.h"
#include "toolkit.h"

class ToolkitMklauncherTest : public ::testing::Test {
protected:
    ProcessResult run(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.cwd = dir.path();
        // A private temporary directory, English texts.
        options.setEnv = {{"TMPDIR", tmp()}, {"LANG", "C"}};
        return runProcess(argv, options);
    }
    ProcessResult mklauncher(const std::vector<std::string>& args) { return run(MKLAUNCHER_BINARY, args); }

    std::string tmp() {
        std::string path = dir.file("tmp");
        ::mkdir(path.c_str(), 0700);
        return path;
    }

    // The build tree's toolkit, which mklauncher uses by default.
    static const Toolkit& buildToolkit() {
        static const Toolkit toolkit(MKLAUNCHER_BINARY);
        return toolkit;
    }

    // The lines of --list after the platform and the heading: "TYPE NAME" of each entry.
    std::vector<std::string> entries(const std::string& launcherFile) {
        ProcessResult list = mklauncher({"--list", launcherFile});
        EXPECT_EQ(list.status, 0) << list.err;
        std::vector<std::string> lines;
        std::string::size_type start = 0;
        int skipped = 0;
        while (start < list.out.size()) {
            std::string::size_type end = list.out.find('\n', start);
            std::string line = list.out.substr(start, end - start);
            start = end + 1;
            if (skipped++ < 2)
                continue;
            lines.push_back(line.substr(2, line.find(' ', 2) - 2) + " " + line.substr(line.rfind(' ') + 1));
        }
        return lines;
    }

    // The feature version (17 for "17.0.15") of the java on the PATH, which
    // the descriptors' hints find; 0 without one.
    static int javaOnPath() {
        ProcessResult version = runProcess({"/bin/sh", "-c", "java -version 2>&1"});
        std::string::size_type quote = version.out.find("version \"");
        return version.status == 0 && quote != std::string::npos ? std::atoi(version.out.c_str() + quote + 9) : 0;
    }
    static bool haveJava17() { return javaOnPath() >= 17; }

    TempDir dir;
};
