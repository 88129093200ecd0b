#pragma once
// The files mklauncher packs when the command line names none: a launcher
// stub per platform and the verify class. They lie in the toolkit
// directory, lib/launcher beside the directory of the mklauncher program:
//
//   <prefix>/bin/mklauncher               installed
//   <prefix>/lib/launcher/stubs/<platform>/launcher
//   <prefix>/lib/launcher/verify/JVMVerify.class
//
// A build tree has the same shape (<build>/tools/mklauncher and
// <build>/lib/launcher), so an installed tree can be moved anywhere and a
// build works without being installed.

#include <string>
#include <vector>

class Toolkit {
public:
    // The toolkit of the mklauncher program at `programPath`.
    explicit Toolkit(const std::string& programPath);

    // The path of the running program: /proc/self/exe, else `argv0` when it
    // holds a slash; empty when neither tells.
    static std::string runningProgram(const char* argv0);

    const std::string& directory() const { return m_directory; }

    // The platforms that have a stub, sorted by name.
    std::vector<std::string> platforms() const;
    // The stub for `platform`; empty when there is none.
    std::string stub(const std::string& platform) const;
    // The verify class; empty when there is none.
    std::string verifyClass() const;

    // The toolkit directory below a program directory, and the places in it.
    static const char* const directoryFromProgram; // "../lib/launcher"
    static const char* const stubsDirectory;       // "stubs"
    static const char* const stubName;             // "launcher"
    static const char* const verifyClassPath;      // "verify/JVMVerify.class"

private:
    std::string m_directory;
};
