#include "platform/delete_full_dir.h"

#include "platform/platform_impl.h"

bool DeleteFullDir::process(const SString& root) {
    m_failedDirectories.clear();
    bool stopped = FileNavigator::process(root);
    // Children were recorded after their parents: the reverse order removes
    // every directory before its parent.
    for (long i = m_visitedDirectories.size() - 1; i >= 0; --i) {
        const SString& directory = m_visitedDirectories.at(i);
        bool holdsFailure = false;
        for (const SString& failed : m_failedDirectories) {
            // A textual prefix test: it also keeps /a/b when /a/bc failed.
            if (failed.compare(0, directory.length(), directory) == 0) {
                holdsFailure = true;
                break;
            }
        }
        if (holdsFailure)
            continue;
        if (!deleteOneFile(directory))
            m_failedDirectories.push_back(directory);
    }
    return stopped;
}

bool DeleteFullDir::processFile(const SString& path) {
    deleteOneFile(path);
    return false;
}
