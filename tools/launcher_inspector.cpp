/*
 * Inspects a launcher file with the same layout readers the launcher uses. list prints the ELF
 * platform and then a table of the index entries, letting any read error propagate. check gathers
 * every problem instead: first the placement of the index and of each entry's data against the
 * program, the index and the trailer, then the names and the parsing of each tag file, and only
 * when all of that is sound, PayloadChecker's findings. Both open the file through Stream, so the
 * stream is closed on every exit, including thrown ones.
 */
#include "launcher_inspector.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <set>
#include <sstream>

#include "base/launcher_exception.h"
#include "payload/file_index_entry.h"
#include "payload/launcher_layout.h"
#include "payload_checker.h"
#include "target_platform.h"

namespace {

// Closes a C stream when it goes out of scope.
class Stream {
public:
    // Throws when fopen fails, so get() never returns null; copying is deleted so that fclose runs
    // exactly once.
    explicit Stream(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {
        if (m_file == nullptr)
            throw LauncherException(SString(("cannot open " + path + ": " + std::strerror(errno)).c_str()));
    }
    ~Stream() { std::fclose(m_file); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    FILE* get() const { return m_file; }

private:
    FILE* m_file;
};

// Produces text such as "entry 2 (a.jar)", where the position counts from 0 in index order.
std::string describe(long position, const FileIndexEntry& entry) {
    std::ostringstream text;
    text << "entry " << position << " (" << entry.getFileName().str() << ")";
    return text.str();
}

}  // namespace

void LauncherInspector::list(std::ostream& out) const {
    Stream file(m_path);
    std::string description;
    const std::string platform = TargetPlatform::ofProgram(file.get(), description);
    // ofProgram still fills in a description when the file is not ELF; an empty platform is
    // printed as "unknown".
    out << "platform: " << (platform.empty() ? "unknown" : platform) << " (" << description << ")\n";
    // A negative offset means the file ends without a trailer; list then stops after the platform
    // line.
    long indexOffset = LauncherLayout::locatePayload(file.get());
    if (indexOffset < 0) {
        out << m_path << " carries no payload\n";
        return;
    }
    FileIndexEntryPtrDeque index;
    // An unreadable index throws LauncherException, which list does not catch.
    LauncherLayout::readFileIndex(file.get(), SString(m_path.c_str()), indexOffset, index);
    // The type column is left-aligned in 16 characters and the numbers are right-aligned in 11,
    // which gives lines such as "0 instructions            3".
    out << std::left << std::setw(16) << "TYPE" << std::right << std::setw(11) << "ID" << std::setw(11)
        << "LENGTH" << std::setw(11) << "OFFSET" << "  NAME\n";
    for (long i = 0; i < index.size(); ++i) {
        const FileIndexEntry& entry = *index.at(i);
        std::string type = std::to_string(entry.getFileType()) + " " + LauncherLayout::fileTypeName(entry.getFileType());
        out << std::left << std::setw(16) << type << std::right << std::setw(11) << entry.getFileId()
            << std::setw(11) << entry.getLength() << std::setw(11) << entry.getOffset() << "  "
            << entry.getFileName().str() << "\n";
    }
}

// Errors while locating or reading the index end the check at once, because no entry can be
// trusted after them.
bool LauncherInspector::check(std::ostream& out, std::ostream& problems) const {
    Stream file(m_path);
    long indexOffset = -1;
    FileIndexEntryPtrDeque index;
    long indexEnd = 0;
    try {
        indexOffset = LauncherLayout::locatePayload(file.get());
        if (indexOffset < 0) {
            problems << m_path << ": no payload: the file does not end with the launcher identification value\n";
            return false;
        }
        LauncherLayout::readFileIndex(file.get(), SString(m_path.c_str()), indexOffset, index);
        // Calling ftell right after the read gives the position where the index ends, which the
        // overlap tests below use.
        indexEnd = std::ftell(file.get());
    } catch (const LauncherException& e) {
        problems << m_path << ": " << e.message().str() << "\n";
        return false;
    }

    const long size = LauncherLayout::fileSize(file.get());
    const long trailerStart = size - LauncherLayout::trailerSize;
    // A file that does not start with a program gives a negative end; clamping it to 0 keeps the
    // "inside the program" tests from firing.
    const long programEnd = std::max(0L, LauncherLayout::programImageEnd(file.get()));
    bool good = true;
    // Records a fault and carries on, so a single run prints every problem.
    auto fault = [&](const std::string& text) {
        problems << m_path << ": " << text << "\n";
        good = false;
    };

    if (indexOffset < programEnd)
        fault("the file index starts at " + std::to_string(indexOffset) + ", inside the program (which ends at " +
              std::to_string(programEnd) + ")");
    if (indexEnd > trailerStart)
        fault("the file index runs into the trailer");

    std::set<std::string> names;
    for (long i = 0; i < index.size(); ++i) {
        FileIndexEntry& entry = *index.at(i);
        const std::string what = describe(i, entry);
        const long offset = entry.getOffset();
        const long length = entry.getLength();
        // The else-if chain runs the overlap tests only on ranges that are non-negative and inside
        // the file; entries of length 0 skip them.
        if (offset < 0 || length < 0) {
            fault(what + ": negative offset or length");
        } else if (offset + length > size) {
            fault(what + ": its data (" + std::to_string(length) + " bytes at " + std::to_string(offset) +
                  ") runs past the end of the file (" + std::to_string(size) + " bytes)");
        } else if (length > 0) {
            if (offset < programEnd)
                fault(what + ": its data starts inside the program");
            // Half-open ranges overlap when each one starts before the other ends; for example,
            // data starting at indexOffset with length 10 overlaps the index.
            if (offset < indexEnd && offset + length > indexOffset)
                fault(what + ": its data overlaps the file index");
            if (offset + length > trailerStart)
                fault(what + ": its data overlaps the trailer");
        }
        SString nameProblem = LauncherLayout::checkEntryName(entry.getFileName());
        if (!nameProblem.empty())
            fault(what + ": " + nameProblem.str());
        // insert returns false in .second when the name is already in the set.
        if (!names.insert(entry.getFileName().str()).second)
            fault(what + ": another entry has the same name; extraction would overwrite one with the other");
        // Only a tag file whose range passed the tests above is loaded, and a parse error becomes
        // a fault for that entry.
        if (LauncherLayout::isTagFileType(entry.getFileType()) && offset >= 0 && length >= 0 &&
            offset + length <= size) {
            try {
                entry.loadTagFile(file.get());
            } catch (const LauncherException& e) {
                fault(what + ": " + e.message().str());
            }
        }
    }
    // What the launcher makes of the files, once their places are sound.
    if (good) {
        PayloadChecker checker(m_path + ": ");
        for (long i = 0; i < index.size(); ++i) {
            const FileIndexEntry& entry = *index.at(i);
            checker.addFile(entry.getFileType(), entry.getFileName().str(), entry.getTagFile(), entry.getFileId());
        }
        std::vector<PayloadChecker::Finding> findings = checker.check(m_path);
        std::vector<PayloadChecker::Finding> companions = PayloadChecker::checkCompanionFiles(m_path);
        findings.insert(findings.end(), companions.begin(), companions.end());
        for (const PayloadChecker::Finding& finding : findings)
            problems << PayloadChecker::format(finding) << "\n";
        good = !PayloadChecker::hasErrors(findings);
    }
    if (good)
        out << m_path << ": OK, " << index.size() << (index.size() == 1 ? " file\n" : " files\n");
    return good;
}
