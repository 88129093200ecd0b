#include "platform/delete_full_dir.h"

#include "platform/platform_impl.h"

namespace {
// True when `failed` is `directory` itself or lies below it. A plain textual
// prefix would also keep /a/b because /a/bc failed, leaving an empty
// directory of the run behind.
bool isAtOrBelow(const SString& failed, const SString& directory) {
    const unsigned n = directory.length();
    if (failed.compare(0, n, directory) != 0)
        return false;
    return failed.length() == n || directory[n - 1] == '/' || failed[n] == '/';
}
} // namespace

bool DeleteFullDir::process(const SString& root) {
    m_failedDirectories.clear();
    bool stopped = FileNavigator::process(root);
    // Children were recorded after their parents: the reverse order removes
    // every directory before its parent.
    for (long i = m_visitedDirectories.size() - 1; i >= 0; --i) {
        const SString& directory = m_visitedDirectories.at(i);
        bool holdsFailure = false;
        for (const SString& failed : m_failedDirectories) {
            if (isAtOrBelow(failed, directory)) {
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
