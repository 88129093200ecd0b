#pragma once
// A new installer project that builds and runs as it is: the tag files of a
// SimpleInstaller for Java 17 or later, a one-class Java installer and a
// build.sh that compiles it and packs setup.bin.

#include <cstddef>
#include <string>

class StarterProject {
public:
    // Creates `directory` (its parent must exist; the directory itself must
    // not, or must be empty) and writes the project into it. The project is
    // named after the directory; build.sh calls `mklauncher` (the path of the
    // program writing it) unless MKLAUNCHER says otherwise or that file is
    // gone. Throws LauncherException naming the path of what failed; files
    // written before a failure stay.
    static void write(const std::string& directory, const std::string& mklauncher);

    // The files copied from tools/starter/, compiled in by the build.
    struct Template {
        const char* name;
        const unsigned char* data;
        std::size_t size;
    };
    static const Template templates[];
    static const std::size_t templateCount;
};
