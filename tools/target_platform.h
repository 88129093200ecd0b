#pragma once
// Platform names as launcher stubs are filed under them: "<system>-<cpu>",
// e.g. linux-x86_64, linux-aarch64, linux-s390x. The cpu part is what
// `uname -m` prints on Linux for the machine, so that the name a program's
// ELF header gives and the name of the machine it runs on agree.

#include <cstdio>
#include <string>

class TargetPlatform {
public:
    // The platform of the program at the start of `file`, from its ELF header
    // (class, byte order, OS ABI and machine), and in `description` what the
    // header says in words ("ELF 64-bit little-endian, x86-64"). Empty, with
    // a description that says so, when the file is not an ELF program.
    static std::string ofProgram(FILE* file, std::string& description);

    // The platform of the machine this runs on, from uname(2); empty when
    // uname fails.
    static std::string current();

    // The platform for a system name and machine as uname(2) gives them:
    // lower-case system, and i386-i686 as x86, armv* as arm.
    static std::string fromUname(const std::string& system, const std::string& machine);
};
