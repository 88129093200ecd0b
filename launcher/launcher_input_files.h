#pragma once
// Everything the launcher works from: the file index of its own file, the
// embedded tag files, the external tag files an input file names, and the
// launch components assembled from them (instructions, launch script, JVM
// descriptors).

#include <cstdio>
#include <memory>

#include "payload/embedded_files.h"
#include "payload/file_index_entry.h"
#include "tagfile/tag_file.h"

class Instructions;
class LaunchScript;
class JVMFiles;

class LauncherInputFiles : public EmbeddedFiles {
public:
    LauncherInputFiles();
    ~LauncherInputFiles() override;
    LauncherInputFiles(const LauncherInputFiles&) = delete;
    LauncherInputFiles& operator=(const LauncherInputFiles&) = delete;

    // Reads the launcher file once per run; with `loadTags` also parses the
    // embedded tag files and builds the launch components from them.
    void load(bool loadTags);
    // Applies the keys of an input file (before load(true), so it takes precedence).
    void load(const TagFile& inputFile);
    // Reads the file index at `indexOffset` of the open launcher file.
    void loadFileIndex(FILE* file, long indexOffset);
    // Parses the embedded tag files and builds the launch components.
    void loadTagFiles(FILE* file);
    // Reads a tag file from disk and keeps it for the rest of the run.
    TagFile& loadTagFile(const SString& fileName);
    // Writes every embedded file and an input.tag into the current directory.
    void extractAll() const;

    bool isLoaded() const { return m_loaded; }
    // Launcher::getLauncherFileName: the file load() reads.
    SString getLauncherFileName() const override;
    long getFileCount() const override { return m_fileIndex.size(); }
    // The entry at an index position, or null.
    const FileIndexEntry* getFileAt(long index) const override { return m_fileIndex.at(index); }
    // The first entry with the file id, or null.
    const FileIndexEntry* getFile(long fileId) const;

    Instructions* getInstructions() const { return m_instructions.get(); }
    LaunchScript* getLaunchScript() const { return m_launchScript.get(); }
    JVMFiles& getJVMFiles() const { return *m_jvmFiles; }

    // Forgets everything loaded; for tests that drive several runs in one process.
    void reset();

private:
    FileIndexEntryPtrDeque m_fileIndex;
    TagFilePtrDeque m_externalTagFiles;
    std::unique_ptr<Instructions> m_instructions;
    std::unique_ptr<LaunchScript> m_launchScript;
    std::unique_ptr<JVMFiles> m_jvmFiles;
    bool m_jvmSetFixed = false;
    bool m_loaded = false;
};
