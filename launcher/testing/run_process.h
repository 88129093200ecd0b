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
};

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The launcher binary built with the tests.
std::string launcherBinary();
