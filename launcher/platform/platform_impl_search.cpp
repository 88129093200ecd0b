// PlatformImpl: the whole-disk file search.

#include "base/text_helpers.h"
#include "platform/find_files.h"
#include "platform/platform_impl.h"

void PlatformImpl::findFiles(const StringDeque& names, FileFindListener& listener) {
    FindFiles finder(names, listener);
    StringDeque roots;
    getJVMSearchPartitions(roots);
    for (long i = 0; i < roots.size(); ++i) {
        SString root = roots.at(i);
        appendPathSeparator(root);
        if (finder.process(root))
            return;
    }
}

void PlatformImpl::getJVMSearchPartitions(StringDeque& roots) { roots.push_back("/"); }
