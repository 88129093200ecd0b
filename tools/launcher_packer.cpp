/*
 * Packs installer files after a bare launcher program, and checks them beforehand. Inputs gathered
 * by addArgument, addFile and addContent sit in m_inputs in call order. check parses the tag-type
 * inputs the way the launcher does and passes every input to PayloadChecker. write runs its own
 * checks, assigns ids, works out lengths and offsets and builds the index and trailer in memory.
 * Only then does it stream the launcher, the inputs and the index into a temporary file beside the
 * output and rename it into place, while a PartialOutput guard deletes the temporary if anything
 * throws first.
 */
#include "launcher_packer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/file_ptr.h"
#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "base/unique_fd.h"
#include "file_path.h"
#include "file_writer.h"
#include "payload/file_range_copier.h"
#include "payload/launcher_layout.h"
#include "tagfile/tag_file.h"

namespace {

// Reads errno, so call it straight after the failing system call, before anything else can change
// errno.
SString systemError() { return SString(std::strerror(errno)); }

// Every error in this file leaves through LauncherException; callers catch that type alone.
[[noreturn]] void fail(const std::string& text) { throw LauncherException(SString(text)); }

// A decimal number from 0 to maxPosition, nothing else; -1 otherwise.
long parseFileId(const std::string& text) {
    // Empty text, as in "jvm:=", gives -1. More than 10 characters is refused before any digit is
    // added up.
    if (text.empty() || text.size() > 10)
        return -1;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    // "7" gives 7 and "007" also gives 7; "x" and "-1" already gave -1 at the digit test.
    return value <= LauncherLayout::maxPosition ? value : -1;
}

// Opens a file to pack; it must be a regular file.
UniqueFd openInput(const std::string& path, struct stat& st) {
    // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        fail("cannot open " + path + ": " + systemError().str());
    // fstat on the open descriptor, so the type and size describe the file actually opened, not
    // whatever the path names later.
    if (::fstat(fd.get(), &st) != 0)
        fail("cannot read " + path + ": " + systemError().str());
    // Directories and devices are refused; write uses st_size as the stored length, which fits
    // only a regular file.
    if (!S_ISREG(st.st_mode))
        fail(path + " is not a regular file");
    return fd;
}

// Removes the half-built output unless it was renamed into place.
class PartialOutput {
public:
    explicit PartialOutput(std::string path) : m_path(std::move(path)) {}
    // Runs on every exit from write, including a throw, and deletes the temporary unless keep()
    // was called.
    ~PartialOutput() {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;
    // write calls this only after the rename has succeeded.
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

// Appends all `length` bytes of `source` to the output.
void copyWhole(int source, long length, const std::string& sourcePath, int target, const std::string& targetPath) {
    // Copies from offset 0 of source to the target's current position, so the launcher, the files
    // and the index land one after another.
    FileRangeCopier copier(source, target, 1 << 20);
    FileRangeCopier::Result result = copier.copy(0, length);
    if (result.readError != 0)
        fail("cannot read " + sourcePath + ": " + std::strerror(result.readError));
    if (result.writeError != 0)
        fail("cannot write " + targetPath + ": " + std::strerror(result.writeError));
    // A short copy means the file now holds fewer bytes than fstat reported; the index already
    // records the old length.
    if (result.copied != length)
        fail(sourcePath + " changed while it was being packed");
}

// True when the last of the `length` bytes to pack is a line feed, or there
// are none: those of `content`, or of `fd` (read from `path`) when it is open.
bool endsWithLineFeed(const std::string& content, int fd, const std::string& path, long length) {
    // With no bytes there is no last line to end, so a tag file of length 0 gets no line feed.
    if (length == 0)
        return true;
    // fd < 0 marks in-memory content; length is content.size() here and is above 0, so back()
    // exists.
    if (fd < 0)
        return content.back() == '\n';
    char last = 0;
    ssize_t n;
    // pread fetches only the byte at length - 1 and leaves the descriptor's file offset alone. The
    // empty loop retries a read cut short by a signal (EINTR).
    while ((n = ::pread(fd, &last, 1, length - 1)) < 0 && errno == EINTR) {
    }
    if (n < 0)
        fail("cannot read " + path + ": " + systemError().str());
    // n == 0, a file that shrank, gives false, and write then adds a line feed.
    return n == 1 && last == '\n';
}

mode_t executableMode() {
    // umask can only be read by setting it, so it is set to 0 and restored right away. With mask
    // 022 the mode is 0755.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

}  // namespace

void LauncherPacker::addArgument(const std::string& argument) {
    // The first '=' splits the argument, so the path may itself contain '='; "jvm:7=a=b" gives
    // type "jvm:7" and path "a=b".
    std::string::size_type equals = argument.find('=');
    // Refuses a missing '=', an empty TYPE ("=a.jvm") and an empty FILE ("jvm=").
    if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size())
        fail("expected TYPE[:ID]=FILE, got \"" + argument + "\"");
    std::string typeText = argument.substr(0, equals);
    std::string path = argument.substr(equals + 1);
    long fileId = -1;
    std::string::size_type colon = typeText.find(':');
    if (colon != std::string::npos) {
        fileId = parseFileId(typeText.substr(colon + 1));
        if (fileId < 0)
            fail("invalid file id in \"" + argument + "\": expected a number from 0 to 2147483647");
        // Drops ":7" and leaves "jvm" for the type lookup.
        typeText.erase(colon);
    }
    // A negative result means neither a known name nor an accepted number, e.g. "jar" or "6".
    int fileType = LauncherLayout::parseFileType(SString(typeText.c_str()));
    if (fileType < 0)
        fail("unknown file type \"" + typeText + "\" in \"" + argument +
             "\": expected instructions, jvm, launchscript, classpath, jvminstaller, verifyclass or 0-5");
    addFile(fileType, fileId, path);
}

void LauncherPacker::addFile(int fileType, long fileId, const std::string& path) {
    // The stored name is the path's base name, and the empty content marks an input read from
    // disk.
    m_inputs.push_back(Input{fileType, fileId, path, FilePath::baseName(path), std::string()});
}

void LauncherPacker::addContent(int fileType, const std::string& name, const std::string& content) {
    // An empty path and id -1 mark content made in memory: label() then uses the name, and write
    // assigns the id.
    m_inputs.push_back(Input{fileType, -1, std::string(), name, content});
}

bool LauncherPacker::hasFileType(int fileType) const {
    for (const Input& input : m_inputs)
        if (input.fileType == fileType)
            return true;
    return false;
}

// Returns a reference into the Input, valid only while that Input lives.
const std::string& LauncherPacker::label(const Input& input) { return input.path.empty() ? input.name : input.path; }

std::unique_ptr<TagFile> LauncherPacker::loadTags(const Input& input) {
    auto tags = std::make_unique<TagFile>();
    if (!input.path.empty()) {
        FilePtr file(std::fopen(input.path.c_str(), "rb"));
        if (!file)
            fail("cannot open " + input.path + ": " + systemError().str());
        tags->load(file.get(), SString(input.path.c_str()), 0, -1);
        return tags;
    }
    // The launcher reads its tag files from a stream; so is this one read.
    FilePtr file(::fmemopen(const_cast<char*>(input.content.data()), input.content.size(), "rb"));
    if (!file)
        fail("cannot read " + input.name + ": " + systemError().str());
    tags->load(file.get(), SString(input.name.c_str()), 0, -1);
    return tags;
}

std::vector<PayloadChecker::Finding> LauncherPacker::check(const std::string& output) const {
    // Keeps each parsed TagFile alive until checker.check runs, since checker.addFile receives
    // only raw pointers to them.
    std::vector<std::unique_ptr<TagFile>> tags;
    std::vector<PayloadChecker::Finding> findings;
    PayloadChecker checker;
    for (const Input& input : m_inputs) {
        if (!input.path.empty()) {
            struct stat st;
            // Opened only so that a missing or non-regular file throws; the descriptor closes at
            // once.
            openInput(input.path, st);
        }
        // Stays null for non-tag types and for tag files that fail to parse, and the checker
        // receives it that way.
        const TagFile* parsed = nullptr;
        if (LauncherLayout::isTagFileType(input.fileType)) {
            try {
                tags.push_back(loadTags(input));
                parsed = tags.back().get();
            } catch (const LauncherException& e) {
                // The launcher's syntax errors name the file and its line
                // themselves; naming the file again would only repeat it.
                const std::string message = e.message().str();
                const bool namesFile = message.find(label(input)) != std::string::npos;
                findings.push_back({PayloadChecker::ERROR, namesFile ? std::string() : label(input), 0, message});
            }
        }
        checker.addFile(input.fileType, label(input), parsed, input.fileId);
    }
    // Checker findings follow the parse errors gathered in the loop above.
    std::vector<PayloadChecker::Finding> more = checker.check(output);
    findings.insert(findings.end(), more.begin(), more.end());
    return findings;
}

void LauncherPacker::write(const std::string& launcher, const std::string& output) const {
    struct stat launcherStat;
    // Stays open for the copy below; its st_size is the offset at which the first stored file
    // begins.
    UniqueFd launcherFd = openInput(launcher, launcherStat);
    {
        FILE* probe = std::fopen(launcher.c_str(), "rb");
        if (probe == nullptr)
            fail("cannot open " + launcher + ": " + systemError().str());
        unsigned char tail[LauncherLayout::trailerSize];
        // fseek fails on a launcher shorter than trailerSize, giving false. Otherwise bytes 4 to 7
        // of the last trailerSize bytes are compared with a fixed pattern.
        bool carriesPayload = std::fseek(probe, -LauncherLayout::trailerSize, SEEK_END) == 0 &&
                              std::fread(tail, 1, sizeof tail, probe) == sizeof tail && tail[4] == 0xCA &&
                              tail[5] == 0x82 && tail[6] == 0xCA && tail[7] == 0x82;
        std::fclose(probe);
        if (carriesPayload)
            fail(launcher + " already carries a payload; give the bare launcher program");
    }

    // Every check comes before the output is touched.
    std::vector<UniqueFd> inputFds;
    // lengths and lineFeedAdded are indexed like m_inputs and inputFds.
    std::vector<long> lengths;
    std::vector<bool> lineFeedAdded;
    std::set<std::string> usedNames;
    std::set<long> usedIds;
    // Collects every explicit id before any is assigned, so an id given later in the argument list
    // is still skipped.
    for (const Input& input : m_inputs)
        if (input.fileId >= 0)
            usedIds.insert(input.fileId);
    for (const Input& input : m_inputs) {
        long length = static_cast<long>(input.content.size());
        if (!input.path.empty()) {
            struct stat st;
            inputFds.push_back(openInput(input.path, st));
            length = static_cast<long>(st.st_size);
        } else {
            // An empty UniqueFd keeps inputFds aligned with m_inputs for in-memory content.
            inputFds.emplace_back();
        }
        const std::string& name = input.name;
        // An empty result from checkEntryName means the name is accepted; a line feed is refused
        // separately.
        SString problem = LauncherLayout::checkEntryName(SString(name.c_str()));
        if (!problem.empty() || name.find('\n') != std::string::npos)
            fail("cannot store " + label(input) + " under the name \"" + name + "\": " +
                 (problem.empty() ? std::string("a name may not hold a line feed") : problem.str()));
        if (static_cast<long>(name.size()) > LauncherLayout::maxNameLength)
            fail("the name of " + label(input) + " is longer than 32767 bytes");
        // insert().second is false for a repeat, e.g. "good.jar" taken from two directories.
        if (!usedNames.insert(name).second)
            fail("two files would be stored under the name \"" + name +
                 "\"; extraction would overwrite one with the other");
        if (LauncherLayout::isTagFileType(input.fileType)) {
            try {
                // The parsed tags are thrown away; only whether parsing throws matters here.
                loadTags(input);
            } catch (const LauncherException& e) {
                fail(label(input) + " is not a valid tag file: " + e.message().str());
            }
        }
        // The launcher reads a line that starts in a tag file's part up to
        // its line feed, wherever that is: without one of its own, the last
        // line (a block's "/:", say) would run into the file stored after it.
        const bool addLineFeed =
            LauncherLayout::isTagFileType(input.fileType) &&
            !endsWithLineFeed(input.content, inputFds.back().get(), input.path, length);
        lineFeedAdded.push_back(addLineFeed);
        // E.g. a 40-byte tag file ending in "/:" is stored as 41 bytes.
        lengths.push_back(addLineFeed ? length + 1 : length);
    }

    std::vector<long> fileIds;
    // nextId only grows, so each assigned id is new. With ids 1, none, none, 0 the set is {0, 1},
    // and the two unnumbered inputs get 2 and 3.
    long nextId = 0;
    for (const Input& input : m_inputs) {
        long id = input.fileId;
        if (id < 0) {
            while (usedIds.count(nextId) != 0)
                ++nextId;
            id = nextId;
            usedIds.insert(id);
        }
        fileIds.push_back(id);
    }

    long position = static_cast<long>(launcherStat.st_size);
    std::string index = LauncherLayout::encodeFileCount(static_cast<long>(m_inputs.size()));
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        // Compared by subtraction, so position + length is never computed past maxPosition and
        // cannot overflow.
        if (lengths[i] > LauncherLayout::maxPosition - position)
            fail("the launcher file would grow beyond 2147483647 bytes with " + label(m_inputs[i]));
        // With a 1000-byte launcher and files of 10 and 5 bytes, the entries record offsets 1000
        // and 1010, and the index starts at 1015.
        index += LauncherLayout::encodeEntry(m_inputs[i].fileType, fileIds[i], lengths[i], position,
                                             SString(m_inputs[i].name.c_str()));
        position += lengths[i];
    }
    const long indexOffset = position;
    index += LauncherLayout::encodeTrailer(indexOffset);
    // The same overflow-free test covers the index plus the trailer that follow the last file.
    if (static_cast<long>(index.size()) > LauncherLayout::maxPosition - indexOffset)
        fail("the launcher file would grow beyond 2147483647 bytes");

    // E.g. "out/setup.bin" gives "out/.setup.bin.XXXXXX", and mkstemp replaces the Xs. Being in
    // the same directory lets rename put the result in place in one step.
    std::string temporary = FilePath::directoryOf(output) + "/." + FilePath::baseName(output) + ".XXXXXX";
    UniqueFd out(::mkstemp(temporary.data()));
    if (!out)
        fail("cannot create a file beside " + output + ": " + systemError().str());
    // Created only once mkstemp has succeeded, so there is always a real temporary to remove.
    PartialOutput partial(temporary);

    copyWhole(launcherFd.get(), static_cast<long>(launcherStat.st_size), launcher, out.get(), output);
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        if (m_inputs[i].path.empty())
            FileWriter::writeAll(out.get(), m_inputs[i].content, output);
        else
            copyWhole(inputFds[i].get(), lengths[i] - (lineFeedAdded[i] ? 1 : 0), m_inputs[i].path, out.get(), output);
        if (lineFeedAdded[i])
            FileWriter::writeAll(out.get(), "\n", output);
    }
    FileWriter::writeAll(out.get(), index, output);
    // mkstemp creates the file with mode 0600; this gives it the umask-based executable mode.
    if (::fchmod(out.get(), executableMode()) != 0)
        fail("cannot make " + output + " executable: " + systemError().str());
    // close can report write errors that the earlier writes did not.
    if (out.close() != 0)
        fail("cannot write " + output + ": " + systemError().str());
    // rename replaces whatever the output path holds, a symbolic link included, without writing
    // through it.
    if (::rename(temporary.c_str(), output.c_str()) != 0)
        fail("cannot create " + output + ": " + systemError().str());
    // Only now is the temporary kept: the rename has moved it to the output.
    partial.keep();
}
