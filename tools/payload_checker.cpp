/*
 * Collects the files of a payload through addFile, in index order, and check() runs each through
 * the checker for its type, returning the findings in file order. The launch script is checked
 * before the loop, because the descriptor tags its command names count as known in every
 * descriptor; its findings are held and spliced in at the script's own place. After the loop,
 * whole-list checks warn about extra files of a type the launcher reads once and about file ids an
 * earlier file already has, and one payload-wide error covers descriptors packed without a verify
 * class. checkCompanionFiles, format and hasErrors are static and use no added files.
 */
#include "payload_checker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "base/launcher_exception.h"
#include "base/string_deque.h"
#include "instructions/instructions.h"
#include "launchscript/companion_file.h"
#include "launchscript/jvm_descriptor.h"
#include "launchscript/launch_script.h"
#include "payload/embedded_files.h"
#include "payload/file_index_entry.h"
#include "payload/launcher_layout.h"
#include "tagfile/tag_file.h"

namespace {

using Finding = PayloadChecker::Finding;

// A launch script being checked reads nothing of a launcher file.
class NoLauncherFile : public EmbeddedFiles {
public:
    SString getLauncherFileName() const override { return SString(); }
    long getFileCount() const override { return 0; }
    const FileIndexEntry* getFileAt(long) const override { return nullptr; }
};

Finding error(const std::string& file, long line, const std::string& message) {
    return Finding{PayloadChecker::ERROR, file, line, message};
}

Finding warning(const std::string& file, long line, const std::string& message) {
    return Finding{PayloadChecker::WARNING, file, line, message};
}

std::string typeName(int fileType) { return LauncherLayout::fileTypeName(fileType); }

// How many single-byte edits turn one name into the other.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // Keeps one row of the Levenshtein table: row[j] is the distance from the first i bytes of a
    // to the first j bytes of b, and it starts as j, the cost of j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal keeps the previous row's value at j-1 before it is overwritten; row[0] becomes
        // i, the cost of i deletions.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            // Deletion, insertion, or substitution, which is free when the bytes match; for
            // example "JVM_EXE" against "JVM_EXEC" ends at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known name `name` is most likely a misspelling of; empty when none is close.
std::string closest(const std::string& name, const std::vector<std::string>& known) {
    // The bar is max(3, size/4 + 1): an 8-byte name gets 3, so only distances 0 to 2 count, and a
    // 20-byte name gets 6.
    std::string best;
    // Longer names take more slips to still be recognised.
    std::size_t bestDistance = std::max<std::size_t>(3, name.size() / 4 + 1);
    for (const std::string& candidate : known) {
        std::size_t distance = editDistance(name, candidate);
        // Strict < keeps the first of equally close candidates, and each accepted distance lowers
        // the bar for the rest.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::string didYouMean(const std::string& name, const std::vector<std::string>& known) {
    std::string guess = closest(name, known);
    // Gives a suffix to append to a message, or nothing when no known name is close enough.
    return guess.empty() ? std::string() : " (did you mean " + guess + "?)";
}

// Accepts names of identifier form: not empty, no leading digit, only letters, digits and _, so
// "HOME" passes while "1A" and "a-b" fail; the bytes are cast to unsigned char before the ctype
// calls.
bool isEnvironmentName(const SString& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (unsigned i = 0; i < name.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_')
            return false;
    }
    return true;
}

}  // namespace

PayloadChecker::PayloadChecker(const std::string& where) : m_where(where) {}

// The prefix is joined without a separator, so m_where must carry its own, such as "setup.bin: ".
std::string PayloadChecker::where(const File& file) const { return m_where + file.name; }

void PayloadChecker::addFile(int fileType, const std::string& name, const TagFile* tags, long fileId) {
    // Only the tags pointer is kept, not a copy of the tags.
    m_files.push_back(File{fileType, name, tags, fileId});
}

std::vector<Finding> PayloadChecker::check(const std::string& payloadName) const {
    // Only the first instructions file and the first launch script are checked; any later ones get
    // only the not-used warning from checkOnlyOneUsed.
    const File* instructions = firstOf(FILE_TYPE_INSTRUCTIONS);
    const File* launchScript = firstOf(FILE_TYPE_LAUNCH_SCRIPT);
    // The launch script names the descriptor tags that are not the launcher's
    // own, so it is read before the descriptors.
    std::vector<std::string> namedTags;
    std::vector<Finding> launchScriptFindings;
    // A launch script whose tags are null did not parse: it gives no findings and names no tags,
    // so every extra tag in a descriptor is then reported.
    if (launchScript && launchScript->tags)
        checkLaunchScript(*launchScript, namedTags, launchScriptFindings);

    std::vector<Finding> findings;
    bool anyDescriptor = false;
    bool anyVerifyClass = false;
    for (const File& file : m_files) {
        // A later instructions file, or a first one that did not parse, matches none of the
        // branches and is passed over.
        if (&file == instructions && file.tags) {
            checkInstructions(file, findings);
        } else if (&file == launchScript) {
            // Splices in the findings made before the loop so the output stays in file order; a
            // later launch script matches no branch.
            findings.insert(findings.end(), launchScriptFindings.begin(), launchScriptFindings.end());
        } else if (file.fileType == FILE_TYPE_JVM) {
            // Set even for a descriptor that did not parse, so the missing-verify-class error
            // still applies.
            anyDescriptor = true;
            if (file.tags)
                checkDescriptor(file, namedTags, findings);
        } else if (file.fileType == FILE_TYPE_VERIFY_CLASS) {
            anyVerifyClass = true;
            const std::string suffix = ".class";
            // The name must be longer than ".class" and end with it: "JVMVerify.class" passes,
            // while ".class" alone and "JVMVerify.jar" fail.
            if (file.name.size() <= suffix.size() ||
                file.name.compare(file.name.size() - suffix.size(), suffix.size(), suffix) != 0)
                findings.push_back(error(where(file), 0,
                                         "a verify class must be a .class file: the launcher runs it by its "
                                         "name without the extension"));
        }
    }
    // The instructions, the launch script and the JVM installer are taken first-found; the verify
    // class is taken last-found.
    checkOnlyOneUsed(FILE_TYPE_INSTRUCTIONS, false, findings);
    checkOnlyOneUsed(FILE_TYPE_LAUNCH_SCRIPT, false, findings);
    checkOnlyOneUsed(FILE_TYPE_JVM_INSTALLER, false, findings);
    checkOnlyOneUsed(FILE_TYPE_VERIFY_CLASS, true, findings);
    checkIdsUnique(findings);
    // Tested after the loop, because a verify class may come after the descriptors in index order.
    if (anyDescriptor && !anyVerifyClass)
        findings.push_back(error(payloadName, 0,
                                 "JVM descriptors are packed but no verify class: the launcher could verify no "
                                 "JVM, and every search would end in \"No matching JVM was found.\" (pack "
                                 "verifyclass=JVMVerify.class)"));
    return findings;
}

const PayloadChecker::File* PayloadChecker::firstOf(int fileType) const {
    // The returned pointer points into m_files, so a later addFile may invalidate it when the
    // vector reallocates.
    for (const File& file : m_files)
        if (file.fileType == fileType)
            return &file;
    return nullptr;
}

void PayloadChecker::checkInstructions(const File& file, std::vector<Finding>& findings) const {
    const TagFile& tags = *file.tags;
    // Each tag other than the instructions tag is warned about at its own line.
    for (long i = 0; i < tags.tags().size(); ++i) {
        const SString& name = tags.tags().at(i)->name();
        if (name != Instructions::g_instructionsTag)
            findings.push_back(warning(where(file), tags.getTagLine(name.c_str()),
                                       "tag " + name.str() + " is not read: an instructions file holds only " +
                                           Instructions::g_instructionsTag));
    }
    // With no instructions tag there is nothing to check statement by statement, so the method
    // returns here.
    if (tags.getValue(Instructions::g_instructionsTag) == nullptr) {
        findings.push_back(warning(where(file), 0,
                                   std::string("no ") + Instructions::g_instructionsTag +
                                       " tag: the launcher runs nothing"));
        return;
    }
    for (const Instructions::Fault& fault : Instructions::check(tags))
        findings.push_back(error(where(file),
                                 tags.getValueLine(Instructions::g_instructionsTag,
                                                   static_cast<unsigned>(fault.statement)),
                                 fault.message.str()));
}

void PayloadChecker::checkLaunchScript(const File& file, std::vector<std::string>& namedTags,
                                       std::vector<Finding>& findings) const {
    const TagFile& tags = *file.tags;
    // Only these three tags are read, and didYouMean guesses among them.
    const std::vector<std::string> known = {LaunchScript::commandTag, LaunchScript::displayConsoleTag,
                                            LaunchScript::descriptionTag};
    for (long i = 0; i < tags.tags().size(); ++i) {
        const std::string name = tags.tags().at(i)->name().str();
        if (std::find(known.begin(), known.end(), name) == known.end())
            findings.push_back(warning(where(file), tags.getTagLine(name.c_str()),
                                       "tag " + name + " is not read: a launch script has " +
                                           LaunchScript::commandTag + ", " + LaunchScript::descriptionTag +
                                           " and " + LaunchScript::displayConsoleTag + didYouMean(name, known)));
    }
    // An empty first value ends the check here, without parsing the command.
    if (tags.getTagValue(LaunchScript::commandTag, 0).empty()) {
        findings.push_back(error(where(file), 0,
                                 std::string("no ") + LaunchScript::commandTag +
                                     " tag: LAUNCH and ILAUNCH would run an empty command"));
        return;
    }
    // Every command finding gets this one line, because the references and the exception carry no
    // line of their own.
    const long line = tags.getTagLine(LaunchScript::commandTag);
    NoLauncherFile noLauncherFile;
    LaunchScript script(tags, false, noLauncherFile);
    try {
        // checkCommand either returns the references or throws; on a throw nothing is added to
        // namedTags, so every extra descriptor tag is then reported as unknown.
        LaunchScript::References references = script.checkCommand();
        for (const SString& name : references.environment) {
            // A name not of identifier form most likely comes from a literal # written in the
            // command.
            if (!isEnvironmentName(name))
                findings.push_back(warning(where(file), line,
                                           "#" + name.str() +
                                               "# is read as an environment variable, which a run replaces by "
                                               "its value, usually nothing (write ## for one #)"));
        }
        // Passed back to check(), which hands them to each descriptor as tags that are read.
        for (const SString& name : references.descriptorTags)
            namedTags.push_back(name.str());
    } catch (const LauncherException& e) {
        findings.push_back(error(where(file), line, e.message().str()));
    }
}

void PayloadChecker::checkDescriptor(const File& file, const std::vector<std::string>& namedTags,
                                     std::vector<Finding>& findings) const {
    const TagFile& tags = *file.tags;
    for (long i = 0; i < tags.tags().size(); ++i) {
        const std::string name = tags.tags().at(i)->name().str();
        const std::vector<std::string>& known = JVMDescriptor::knownTags();
        // A tag is skipped when the launcher knows it or the command names it; the spelling guess
        // draws only on the launcher's tags.
        if (std::find(known.begin(), known.end(), name) != known.end() ||
            std::find(namedTags.begin(), namedTags.end(), name) != namedTags.end())
            continue;
        findings.push_back(warning(where(file), tags.getTagLine(name.c_str()),
                                   "unknown tag " + name +
                                       ": neither the launcher nor the launch script reads it" +
                                       didYouMean(name, known)));
    }
    // Only the first value is looked at; a tag that is present but empty counts as missing.
    if (tags.getTagValue("JVM_EXE", 0).empty())
        findings.push_back(error(where(file), 0,
                                 "no JVM_EXE tag (the Java program below a JVM home, such as bin/java): the "
                                 "launcher accepts no JVM with this descriptor"));
    const unsigned properties = tags.getTagValueCount("JVM_PROPERTIES");
    if (properties == 0)
        findings.push_back(warning(where(file), 0,
                                   "no JVM_PROPERTIES tag: no search accepts a JVM with this descriptor, only "
                                   "-qf:javahome and input files"));
    // Each value is checked on its own, so a value with no '=' is reported at its own line while
    // the rest still count.
    for (unsigned i = 0; i < properties; ++i) {
        const SString setting = tags.getTagValue("JVM_PROPERTIES", i);
        if (setting.find('=') == SString::npos)
            findings.push_back(warning(where(file), tags.getValueLine("JVM_PROPERTIES", i),
                                       "JVM_PROPERTIES value \"" + setting.str() +
                                           "\" is no name=value setting: the launcher skips it"));
    }
}

void PayloadChecker::checkOnlyOneUsed(int fileType, bool lastUsed, std::vector<Finding>& findings) const {
    std::vector<const File*> files;
    for (const File& file : m_files)
        if (file.fileType == fileType)
            files.push_back(&file);
    // With fewer than two files of the type, there is no unused one to report.
    if (files.size() < 2)
        return;
    // For example, with Old.class and then JVMVerify.class and lastUsed set, JVMVerify.class is
    // used and Old.class gets the warning.
    const File* used = lastUsed ? files.back() : files.front();
    for (const File* file : files) {
        if (file != used)
            findings.push_back(warning(where(*file), 0,
                                       "not used: the launcher uses the " + std::string(lastUsed ? "last" : "first") +
                                           " " + typeName(fileType) + " file, " + used->name));
    }
}

void PayloadChecker::checkIdsUnique(std::vector<Finding>& findings) const {
    // Each file is compared with every earlier one; a negative id is one still to be given and is
    // skipped.
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const File& file = m_files[i];
        if (file.fileId < 0)
            continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (m_files[j].fileId != file.fileId)
                continue;
            const std::string id = std::to_string(file.fileId);
            findings.push_back(warning(where(file), 0,
                                       "has the file id " + id + " of " + m_files[j].name +
                                           ", which comes first: VERIFY and ILAUNCH with the id " + id +
                                           " use that one"));
            // Stopping at the first match names the earliest holder once: a.jvm, b.jvm and z.jar
            // with id 1 give two warnings, each naming a.jvm.
            break;
        }
    }
}

std::vector<Finding> PayloadChecker::checkCompanionFiles(const std::string& launcherFile) {
    std::vector<Finding> findings;
    struct stat launcher;
    // No launcher file, or one stat cannot read, gives no findings; st_uid is what openTrusted is
    // given below.
    if (launcherFile.empty() || ::stat(launcherFile.c_str(), &launcher) != 0)
        return findings;
    for (const char* suffix : LaunchScript::companionSuffixes) {
        const std::string path = LaunchScript::companionFileName(launcherFile.c_str(), suffix).str();
        SString reason;
        // A null descriptor with a reason means the file is there but refused; a null descriptor
        // with an empty reason is passed over without a finding.
        UniqueFd fd = CompanionFile::openTrusted(path.c_str(), launcher.st_uid, reason);
        if (!fd && !reason.empty())
            findings.push_back(warning(path, 0, "this companion file is not read: " + reason.str()));
        // The whole launcher name plus the suffix, such as setup.bin.cp next to setup.cp; lstat
        // means a symbolic link counts too, and a name equal to the companion path is not
        // reported.
        const std::string lookalike = launcherFile + suffix;
        struct stat st;
        if (lookalike != path && ::lstat(lookalike.c_str(), &st) == 0)
            findings.push_back(warning(lookalike, 0,
                                       "not read: a companion file is named after the launcher file without "
                                       "its extension, " +
                                           path));
    }
    return findings;
}

std::string PayloadChecker::format(const Finding& finding) {
    std::string text = finding.file;
    // The line is shown only when it is positive, so 0 names the file alone.
    if (finding.line > 0)
        text += ":" + std::to_string(finding.line);
    if (!text.empty())
        text += ": ";
    return text + (finding.severity == ERROR ? "error: " : "warning: ") + finding.message;
}

bool PayloadChecker::hasErrors(const std::vector<Finding>& findings) {
    // False for an empty list and for a list holding only warnings.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == ERROR; });
}
