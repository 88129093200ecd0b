// Fuzz target: the tag file reader and writer. The input is a tag file. It is
// read whole, and again as a region in the middle of a larger file (the way
// embedded tag files are read from the launcher file). A file that reads
// without error is written back and read again; the result must hold the
// same tags with the same values, except that a tag of several values loses
// its empty values (a block line "" is skipped), as the format defines.
//
// Faults: any crash or sanitizer report; an exception other than
// LauncherException; a round trip that changes the tags.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "fuzz_sandbox.h"
#include "tagfile/tag_file.h"

namespace {

struct Tag {
    std::string name;
    std::vector<std::string> values;
};

// The tags as a round trip must reproduce them.
std::vector<Tag> expectedAfterRoundTrip(const TagFile& tagFile) {
    std::vector<Tag> tags;
    const TagFileEntryPtrDeque& entries = tagFile.tags();
    for (long i = 0; i < entries.size(); ++i) {
        const TagFileEntry* entry = entries.at(i);
        Tag tag{entry->m_name.str(), {}};
        const StringDeque& values = *entry->m_values;
        for (long k = 0; k < values.size(); ++k) {
            const SString& value = values.at(k);
            if (values.size() > 1 && value.empty())
                continue;
            tag.values.push_back(value.str());
        }
        if (!tag.values.empty())
            tags.push_back(tag);
    }
    return tags;
}

std::vector<Tag> tagsOf(const TagFile& tagFile) {
    std::vector<Tag> tags;
    const TagFileEntryPtrDeque& entries = tagFile.tags();
    for (long i = 0; i < entries.size(); ++i) {
        const TagFileEntry* entry = entries.at(i);
        Tag tag{entry->m_name.str(), {}};
        for (long k = 0; k < entry->m_values->size(); ++k)
            tag.values.push_back(entry->m_values->at(k).str());
        tags.push_back(tag);
    }
    return tags;
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "tag file fuzzer: %s\n", what);
    std::abort();
}

// Loads `name` of the sandbox as a tag file from `offset`, `length` bytes
// (negative: to the end). False when the reader refused the text.
bool load(TagFile& tagFile, const std::string& path, long offset, long length) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        fault("cannot open the input");
    bool loaded = true;
    try {
        tagFile.load(in, SString(path.c_str()), offset, length);
    } catch (const LauncherException&) {
        loaded = false;
    }
    std::fclose(in);
    if (loaded != tagFile.isLoaded())
        fault("isLoaded disagrees with the outcome of load");
    return loaded;
}

void checkRoundTrip(const TagFile& original, FuzzSandbox& sandbox) {
    std::vector<Tag> expected = expectedAfterRoundTrip(original);

    const std::string path = sandbox.file("written.tag");
    original.write(SString(path.c_str()));
    try {
        TagFile fromDisk{SString(path.c_str())};
        std::vector<Tag> actual = tagsOf(fromDisk);
        if (actual.size() != expected.size())
            fault("round trip changed the number of tags");
        for (size_t i = 0; i < actual.size(); ++i) {
            if (actual[i].name != expected[i].name)
                fault("round trip changed a tag name or the tag order");
            if (actual[i].values != expected[i].values)
                fault("round trip changed the values of a tag");
        }
    } catch (const LauncherException&) {
        fault("a written tag file does not read back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox& sandbox = FuzzSandbox::instance();
    sandbox.resetLauncher();

    // The whole input as a file of its own.
    sandbox.writeFile("input.tag", data, size);
    TagFile whole;
    // Names and values are C strings to the lookups and the writer, so a
    // NUL byte ends them early by design: such files are no text to keep.
    const bool text = std::memchr(data, 0, size) == nullptr;
    const bool wholeLoaded = load(whole, sandbox.file("input.tag"), 0, -1);
    if (wholeLoaded && text)
        checkRoundTrip(whole, sandbox);

    // The input as an embedded region, other tag lines before and after it as
    // in a launcher file: it must read exactly as the file of its own did.
    // (A block still open at the region's end runs on into the bytes after
    // it, but finds no completer there, so it fails in both.)
    std::string framed = "BEFORE_REGION:  bytes\n";
    const long offset = static_cast<long>(framed.size());
    framed.append(reinterpret_cast<const char*>(data), size);
    framed += "\nAFTER_REGION:  x\n";
    sandbox.writeFile("framed.bin", framed.data(), framed.size());
    {
        TagFile region;
        const bool regionLoaded = load(region, sandbox.file("framed.bin"), offset, static_cast<long>(size));
        if (regionLoaded != wholeLoaded)
            fault("a region reads differently from the same text in a file of its own");
        if (regionLoaded) {
            std::vector<Tag> a = tagsOf(whole), b = tagsOf(region);
            bool same = a.size() == b.size();
            for (size_t i = 0; same && i < a.size(); ++i)
                same = a[i].name == b[i].name && a[i].values == b[i].values;
            if (!same)
                fault("a region yields other tags than the same text in a file of its own");
        }
    }
    // A region that ends part-way: the reader stops at the first tag line
    // that starts at or past its end.
    {
        TagFile part;
        load(part, sandbox.file("framed.bin"), offset, static_cast<long>(size / 2));
    }
    return 0;
}
