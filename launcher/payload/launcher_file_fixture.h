#pragma once
// Test support: the bytes of launcher files, well-formed or deliberately not.
// A launcher file is the real launcher program (launcherBinary()) followed by
// the embedded files, the index and the trailer. Header-only: only tests use it.

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "payload/launcher_layout.h"
#include "testing/run_process.h"

class LauncherFileFixture {
public:
    struct File {
        int type;
        long id;
        std::string name;
        std::string data;
    };

    // The bare launcher program built with the tests.
    static const std::string& programBytes() {
        static const std::string bytes = readFile(launcherBinary());
        return bytes;
    }

    // `program`, then each file's data, then the index, then the trailer.
    // `indexOffset`, when given, receives the index position.
    static std::string build(const std::vector<File>& files, const std::string& program = programBytes(),
                             long* indexOffset = nullptr) {
        std::string out = program;
        std::vector<long> offsets;
        for (const File& f : files) {
            offsets.push_back(static_cast<long>(out.size()));
            out += f.data;
        }
        long index = static_cast<long>(out.size());
        out += LauncherLayout::encodeFileCount(static_cast<long>(files.size()));
        for (std::size_t i = 0; i < files.size(); ++i)
            out += LauncherLayout::encodeEntry(files[i].type, files[i].id, static_cast<long>(files[i].data.size()),
                                               offsets[i], SString(files[i].name.c_str()));
        out += LauncherLayout::encodeTrailer(index);
        if (indexOffset != nullptr)
            *indexOffset = index;
        return out;
    }

    // `program` followed by raw index bytes (count and entries as given) and a
    // trailer pointing at them.
    static std::string withRawIndex(const std::string& rawIndex, const std::string& program = programBytes()) {
        return program + rawIndex + LauncherLayout::encodeTrailer(static_cast<long>(program.size()));
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
};
