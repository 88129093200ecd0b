#pragma once
// Removes a directory with everything below it. Every failure is logged as a
// warning; a directory that still holds something it could not remove is left
// in place, and so are the directories around it (without further warnings).

#include "base/sstring.h"
#include "base/string_deque.h"
#include "platform/file_navigator.h"

class DeleteFullDir : public FileNavigator {
public:
    // Removes the files while walking, then the directories, innermost first.
    // Returns whether the walk was stopped (never, for this class).
    bool process(const SString& root) override;
    // Removes one entry; never stops the walk.
    bool processFile(const SString& path) override;

    // Directories that could not be removed in the last process().
    const StringDeque& failedDirectories() const { return m_failedDirectories; }

private:
    StringDeque m_failedDirectories;
};
