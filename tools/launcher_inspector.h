#pragma once
// Reads the file index of a launcher file the way the launcher does, to print
// it or to validate the whole file for installer authors.

#include <ostream>
#include <string>

class LauncherInspector {
public:
    explicit LauncherInspector(std::string path) : m_path(std::move(path)) {}

    // Prints the platform the program is for (from its ELF header), then one
    // line per entry: type (number and name), id, length, offset and name,
    // under a heading line; a file without a payload prints that it has
    // none. Throws LauncherException when the file or its index cannot be read.
    void list(std::ostream& out) const;

    // Validates the file: a payload is present, the index reads in full and
    // lies between the program and the trailer, every entry's data lies inside
    // the file after the program and apart from the index and the trailer,
    // every name is safe to extract and unique, and the tag files of types 0-2
    // parse; then what PayloadChecker finds in the files and beside the
    // launcher file. Prints every fault and warning found to `problems`, and
    // one summary line to `out` when there was no fault; returns true when
    // there was none (warnings do not count).
    bool check(std::ostream& out, std::ostream& problems) const;

private:
    std::string m_path;
};
