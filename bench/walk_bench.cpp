// One file search for trailing path names, as the JVM search runs it; prints
// every match on a line of its own. Timed from outside (bench/walk_vs_find.sh)
// against GNU find.
//
//   bench_walk [--tempdir DIR] [--name NAME]... ROOT
//
// ROOT "/" runs PlatformImpl::findFiles itself (all search roots); any other
// root walks that tree with the same FindFiles.

#include <cstdio>
#include <cstring>

#include "platform/file_find_listener.h"
#include "platform/find_files.h"
#include "platform/platform_impl.h"

namespace {
class PrintingListener : public FileFindListener {
public:
    bool foundFile(const SString& path) override {
        std::fputs(path.c_str(), stdout);
        std::fputc('\n', stdout);
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    StringDeque names;
    SString root;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tempdir") == 0 && i + 1 < argc) {
            PlatformImpl::setSystemTempDir(argv[++i]);
        } else if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            names.push_back(argv[++i]);
        } else {
            root = argv[i];
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: bench_walk [--tempdir DIR] [--name NAME]... ROOT\n");
        return 2;
    }
    if (names.empty())
        names.push_back("bin/java");
    // The walk's progress marks are not part of what is measured.
    PlatformImpl::hideUI(0);

    PrintingListener listener;
    if (root == "/") {
        PlatformImpl::findFiles(names, listener);
    } else {
        FindFiles finder(names, listener);
        finder.process(root);
    }
    return 0;
}
