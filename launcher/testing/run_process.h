#pragma once
// Test support: runs a program with arguments (no shell), collecting its
// standard output, standard error and exit status.

#include <map>
#include <string>
#include <vector>

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1; // exit code, or 128 + signal number
};

struct ProcessOptions {
    std::string cwd;                           // empty: the test's own directory
    std::map<std::string, std::string> setEnv; // added to (or replacing in) the environment
    std::vector<std::string> unsetEnv;         // removed from the environment
    std::string input;                         // written to standard input, then closed
    std::string argv0;                         // the program's argv[0] when not argv's first word, its path
};

// A program built for another machine (execv fails with ENOEXEC) runs under
// the emulator that LAUNCHER_TEST_EMULATOR names, as blank-separated words
// ("qemu-s390x -L /usr/s390x-linux-gnu"), much as binfmt_misc would run it.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The launcher program the end-to-end tests run: LAUNCHER_UNDER_TEST when
// set (another flavour's or another machine's build), else the one built with
// the tests.
std::string launcherBinary();

// execv of `path` with `argv`, or the emulator of LAUNCHER_TEST_EMULATOR
// (which must take qemu's -0 for argv[0]) when `path` is a program for
// another machine. For forked children: returns only on failure.
void execProgram(const char* path, char* const argv[]);
