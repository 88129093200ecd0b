#pragma once
// Builds a launcher file: a bare launcher program followed by the embedded
// files, their file index and the trailer, laid out by LauncherLayout.

#include <memory>
#include <string>
#include <vector>

#include "payload_checker.h"

class TagFile;

class LauncherPacker {
public:
    // Adds one file from a "TYPE[:ID]=FILE" argument. TYPE is a type name
    // (instructions, jvm, launchscript, classpath, jvminstaller, verifyclass)
    // or its number 0-5; ID a decimal number from 0 to 2147483647. Throws
    // LauncherException naming the argument when it is malformed.
    void addArgument(const std::string& argument);
    // Adds one file; `fileId` < 0 asks for an id to be assigned.
    void addFile(int fileType, long fileId, const std::string& path);
    // Adds a file made in memory, stored (and named in findings) as `name`,
    // with an id assigned.
    void addContent(int fileType, const std::string& name, const std::string& content);
    // True when a file of `fileType` has been added.
    bool hasFileType(int fileType) const;

    // Reads every added file the way the launcher will read it from the
    // launcher file and returns what PayloadChecker finds, naming files as
    // they were given; a tag file that does not parse is an error finding.
    // Findings about the payload as a whole name `output`. Throws
    // LauncherException for a file that cannot be read at all.
    std::vector<PayloadChecker::Finding> check(const std::string& output) const;

    // Writes `launcher` followed by the added files to `output`, made
    // executable. The stored name of each file is its base name; an entry
    // without an id gets the smallest id >= 0 not used by any other entry, in
    // argument order. The output appears complete or not at all: it is built
    // beside the target and renamed into place. Throws LauncherException with
    // the path and the reason for every fault (unreadable or non-regular
    // inputs, unsafe or duplicate names, tag files that do not parse, a
    // launcher that already carries a payload, a result beyond 2 GiB).
    void write(const std::string& launcher, const std::string& output) const;

private:
    struct Input {
        int fileType;
        long fileId;
        std::string path;    // empty for content made in memory
        std::string name;    // stored name
        std::string content; // the data of content made in memory
    };
    // The input's tags, as the launcher parses them; throws the parser's
    // LauncherException.
    static std::unique_ptr<TagFile> loadTags(const Input& input);
    // How messages name an input: its path, or its name when made in memory.
    static const std::string& label(const Input& input);
    std::vector<Input> m_inputs;
};
