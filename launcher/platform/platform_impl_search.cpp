// PlatformImpl: the whole-disk file search.

#include "base/text_helpers.h"
#include "platform/find_files.h"
#include "platform/platform_impl.h"
#include "platform/ui_work_scope.h"

// Each root from getJVMSearchPartitions gets a path separator and is handed to the finder; a true
// result from process ends the search, so later roots are not visited. The scanning scope with
// total 0 reports a count, not a percentage.
void PlatformImpl::findFiles(const StringDeque& names, FileFindListener& listener) {
    FindFiles finder(names, listener);
    UIWorkScope work(WORK_SCANNING, 0);
    StringDeque roots;
    getJVMSearchPartitions(roots);
    for (long i = 0; i < roots.size(); ++i) {
        SString root = roots.at(i);
        appendPathSeparator(root);
        if (finder.process(root))
            return;
    }
}

// Appends "/" and keeps whatever entries the deque already held.
void PlatformImpl::getJVMSearchPartitions(StringDeque& roots) { roots.push_back("/"); }
