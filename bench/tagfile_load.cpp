// Loads a generated tag file of about 10 MB with 100,000 tags (single values
// and blocks mixed) and prints the median load time of several runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tagfile/tag_file.h"

int main(int argc, char** argv) {
    const int tags = argc > 1 ? std::stoi(argv[1]) : 100000;
    char path[] = "/tmp/bench-tagfile-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 1;
    FILE* out = fdopen(fd, "w");
    std::string filler(60, 'v');
    for (int i = 0; i < tags; ++i) {
        // Every tenth tag (i = 0, 10, 20, …) is a block of five quoted values with doubled inner
        // quotes, closed by "/:". The default of 100,000 therefore gives 10,000 blocks and 90,000
        // single-line tags.
        if (i % 10 == 0) {
            std::fprintf(out, "BLOCK_%d:\n", i);
            for (int k = 0; k < 5; ++k)
                std::fprintf(out, "  \"value %d with \"\"quotes\"\" %s\"\n", k, filler.c_str());
            std::fputs("/:\n", out);
        } else {
            std::fprintf(out, "TAG_%d:  %s%s\n", i, filler.c_str(), filler.c_str());
        }
    }
    // Taken before fclose, the position after the last write is the file's size in bytes, printed
    // in MB.
    long size = std::ftell(out);
    std::fclose(out);

    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        auto start = std::chrono::steady_clock::now();
        TagFile tf{SString(path)};
        auto end = std::chrono::steady_clock::now();
        // Each block has to load as one tag, so the loaded count must equal the generated count.
        // Otherwise the file is removed before failing.
        if (tf.tags().size() != tags) {
            std::fprintf(stderr, "loaded %ld tags, expected %d\n", tf.tags().size(), tags);
            unlink(path);
            return 1;
        }
        runs.push_back(std::chrono::duration<double>(end - start).count());
    }
    unlink(path);
    // With five runs, the median after sorting is runs[2].
    std::sort(runs.begin(), runs.end());
    std::printf("tag file load: %d tags, %.1f MB, median %.3f s (min %.3f, max %.3f)\n", tags, size / 1e6,
                runs[runs.size() / 2], runs.front(), runs.back());
    return 0;
}
