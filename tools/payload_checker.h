#pragma once
// Reads the files of a launcher file the way the launcher will, through the
// launcher's own parsers, and says what would make a run fail or behave
// otherwise than the author meant: statements, arguments and labels of the
// instructions; functions and macros of the launch script; descriptor tags,
// JVM_EXE and a verify class for the descriptors; the companion files beside
// the launcher file. mklauncher runs it when it packs and for --check.

#include <string>
#include <vector>

class TagFile;

class PayloadChecker {
public:
    enum Severity { WARNING, ERROR };

    struct Finding {
        Severity severity;
        std::string file; // as the user knows it; empty: the payload as a whole
        long line;        // 0: the file as a whole
        std::string message;
    };

    // Findings name each file with `where` in front of its name, such as
    // "setup.bin: " for the files inside a launcher file.
    explicit PayloadChecker(const std::string& where = std::string());

    // Adds one file of the payload, in index order: its type (0-5), the name
    // findings give it, and for a tag file (types 0-2) its tags, which must
    // outlive check(); null for one that did not parse (the caller reports
    // that). `fileId` is its file id, or -1 for one yet to be given, which
    // the packer makes unique.
    void addFile(int fileType, const std::string& name, const TagFile* tags, long fileId = -1);

    // Every finding about the files added, file by file; findings about the
    // payload as a whole name `payloadName`.
    std::vector<Finding> check(const std::string& payloadName) const;

    // Warnings about the companion files beside `launcherFile`: present but
    // not read because another user could have written them (the reason the
    // launcher gives), or named after the whole file name instead of the
    // name without its extension.
    static std::vector<Finding> checkCompanionFiles(const std::string& launcherFile);

    // "file:line: error: message", "file: warning: message"; without a
    // file, "error: message".
    static std::string format(const Finding& finding);
    static bool hasErrors(const std::vector<Finding>& findings);

private:
    struct File {
        int fileType;
        std::string name;
        const TagFile* tags;
        long fileId;
    };
    void checkInstructions(const File& file, std::vector<Finding>& findings) const;
    void checkLaunchScript(const File& file, std::vector<std::string>& namedTags,
                           std::vector<Finding>& findings) const;
    void checkDescriptor(const File& file, const std::vector<std::string>& namedTags,
                         std::vector<Finding>& findings) const;
    const File* firstOf(int fileType) const;
    std::string where(const File& file) const;
    // Warns about every file of `fileType` but the one the launcher uses.
    void checkOnlyOneUsed(int fileType, bool lastUsed, std::vector<Finding>& findings) const;
    // Warns about every file whose id an earlier file already has.
    void checkIdsUnique(std::vector<Finding>& findings) const;

    std::string m_where;
    std::vector<File> m_files;
};
