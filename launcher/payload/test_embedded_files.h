#pragma once
// Test support: a launcher file that the test names, with the entries of its
// index read the launcher's way; what the parts below the launcher see of the
// launcher file. Header-only: only tests use it.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "base/file_ptr.h"
#include "payload/embedded_files.h"
#include "payload/file_index_entry.h"
#include "payload/launcher_layout.h"

class TestEmbeddedFiles : public EmbeddedFiles {
public:
    TestEmbeddedFiles() = default;
    explicit TestEmbeddedFiles(const std::string& launcherFile) { setLauncherFileName(launcherFile); }

    // Names the launcher file (it need not exist) and forgets the entries read.
    void setLauncherFileName(const std::string& launcherFile) {
        m_launcherFile = SString(launcherFile.c_str());
        m_index.clear();
    }
    // Reads the index of the launcher file named: no entries when it carries
    // no payload; a damaged one throws the launcher's LauncherException.
    void readIndex() {
        m_index.clear();
        FilePtr file(std::fopen(m_launcherFile.c_str(), "rb"));
        if (!file)
            throw std::runtime_error("cannot read " + m_launcherFile.str());
        const long offset = LauncherLayout::locatePayload(file.get());
        if (offset >= 0)
            LauncherLayout::readFileIndex(file.get(), m_launcherFile, offset, m_index);
    }

    SString getLauncherFileName() const override { return m_launcherFile; }
    long getFileCount() const override { return m_index.size(); }
    const FileIndexEntry* getFileAt(long index) const override { return m_index.at(index); }

private:
    SString m_launcherFile;
    FileIndexEntryPtrDeque m_index;
};
