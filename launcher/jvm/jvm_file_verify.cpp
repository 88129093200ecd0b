// The verification side of JVMFile: is a directory the home of a JVM of the
// descriptor's kind? The descriptor side lives in jvm_file.cpp.
#include <memory>

#include "base/string_deque.h"
#include "base/text_helpers.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_match.h"
#include "launchscript/command_words.h"
#include "launchscript/launch_script.h"
#include "log/log.h"
#include "platform/platform_impl.h"
#include "platform/sub_status_wrapper.h"
#include "tagfile/tag_file.h"

namespace {

// What the verify class prints first, so that output from anything else
// (a wrapper script, a JVM that did not find the class) is never mistaken
// for property values.
const char kMagicValue[] = "1739021872";

// Progress units of one verification: a missing executable is quick, a JVM run is not.
const long kProgressMissingExe = 2;
const long kProgressJVMRun = 6;

// The hint strategies and verify(dir, name) refuse a descriptor that names no
// expected property: it would accept any JVM at all.
bool checkPropertiesGiven(const TagFile& descriptor) {
    if (!descriptor.getTagValue(jvmPropertiesTag, 0).empty())
        return true;
    Log::write("Unable to verify " + escapeControlChars(descriptor.getFileName()) + " because the " + jvmPropertiesTag +
                   " tag was not specified.",
               LOG_WARNING);
    return false;
}

// The verify class's directory and name come enclosed in double quotes;
// the command wants the path and the name themselves.
SString withoutQuotes(const SString& text) {
    if (text.length() >= 2 && text[0] == '"' && text[text.length() - 1] == '"')
        return text.substr(1, text.length() - 2);
    return text;
}

// An expected value ending in "..." asks only for the text before the dots as a prefix.
bool valueMatches(const SString& line, const SString& expected) {
    const unsigned n = expected.length();
    if (n >= 3 && expected.compare(n - 3, 3, "...") == 0) {
        const unsigned prefix = n - 3;
        return line.length() >= prefix && line.compare(0, prefix, expected, 0, prefix) == 0;
    }
    return line == expected;
}

} // namespace

JVMMatch* JVMFile::verify(const SString& dir, const SString& name) {
    if (!checkPropertiesGiven(m_descriptor))
        return nullptr;
    return verify(getTagValue("JVM_HOME"), dir, name);
}

JVMMatch* JVMFile::verify(const SString& home, const SString& dir, const SString& name) {
    const SString exe = getTagValue("JVM_EXE");
    if (exe.empty() || home.empty())
        return nullptr;

    SubStatusWrapper subStatus;
    const SString description = getTagValue("DESC");
    PlatformImpl::setUISubStatus(SUBSTATUS_VERIFYING, description);

    SString exePath = home;
    appendPathSeparator(exePath);
    exePath += exe;
    // A matched home reaches the installer's command through @JVM_HOME@,
    // between the launch script's own double quotes.
    SString homeInCommand = home;
    if (homeInCommand[homeInCommand.length() - 1] == '\\')
        homeInCommand.erase(homeInCommand.length() - 1);
    if (!PlatformImpl::isSafeInDoubleQuotes(homeInCommand)) {
        Log::write("Not verifying the JVM at " + escapeControlChars(home) + ": " +
                       PlatformImpl::unsafeInDoubleQuotesReason(),
                   LOG_WARNING);
        PlatformImpl::advanceUIProgress(kProgressMissingExe);
        return nullptr;
    }
    Log::write("Verifying JVM at " + escapeControlChars(exePath) + "\n   for JVM: " + escapeControlChars(description),
               LOG_INFO);
    if (!PlatformImpl::fileExists(exePath)) {
        Log::write(escapeControlChars(exePath) + " does not exist", LOG_INFO);
        PlatformImpl::advanceUIProgress(kProgressMissingExe);
        return nullptr;
    }
    if (!performVerify(home, dir, name))
        return nullptr;
    Log::write("Found matching JVM at " + escapeControlChars(home), LOG_INFO);
    return new JVMMatch(home, m_descriptor);
}

JVMMatch* JVMFile::verifyWithPathHints(const SString& dir, const SString& name) {
    if (!checkPropertiesGiven(m_descriptor))
        return nullptr;
    Log::write("Searching for " + escapeControlChars(getTagValue("DESC")) + " using path hints", LOG_INFO);

    StringDeque partitions;
    PlatformImpl::getJVMSearchPartitions(partitions);
    const SString separator = PlatformImpl::getPathSeparator();
    const unsigned hintCount = m_descriptor.getTagValueCount("PATH_HINT");
    for (unsigned i = 0; i < hintCount; ++i) {
        // Hints are relative to every partition; a leading separator is allowed.
        SString hint = m_descriptor.getTagValue("PATH_HINT", i);
        if (!hint.empty() && hint.compare(0, separator.length(), separator) == 0)
            hint.erase(0, separator.length());
        for (long p = 0; p < partitions.size(); ++p) {
            SString candidate = partitions.at(p);
            appendPathSeparator(candidate);
            candidate += hint;
            Log::write("Checking path hint " + escapeControlChars(candidate), LOG_INFO);
            if (JVMMatch* match = verify(candidate, dir, name))
                return match;
        }
    }
    return nullptr;
}

JVMMatch* JVMFile::verifyWithPlatformHints(const SString& dir, const SString& name) {
    if (!checkPropertiesGiven(m_descriptor))
        return nullptr;
    Log::write("Searching for " + escapeControlChars(getTagValue("DESC")) + " using platform hints", LOG_INFO);

    const unsigned hintCount = m_descriptor.getTagValueCount("PLATFORM_HINT");
    for (unsigned i = 0; i < hintCount; ++i) {
        const SString hint = m_descriptor.getTagValue("PLATFORM_HINT", i);
        if (hint.empty())
            continue;
        const SString resolved = PlatformImpl::getPlatformHint(hint);
        if (resolved.empty())
            continue;
        Log::write("Checking JVM at " + escapeControlChars(resolved) + " which was resolved from platform hint " +
                       escapeControlChars(hint),
                   LOG_INFO);
        if (JVMMatch* match = verify(resolved, dir, name))
            return match;
    }
    return nullptr;
}

bool JVMFile::performVerify(const SString& home, const SString& dir, const SString& name) {
    // @JVM_HOME@ in the descriptor's command tags must name this candidate.
    m_descriptor.setTagValue("JVM_HOME", home);

    // The executable, the class directory, the class and the property names
    // are the launcher's own words: tokens that the launch script's passes
    // leave alone and write into the command as one shell word each. Only
    // the descriptor's class path option around the directory is expanded.
    SString exePath = home;
    appendPathSeparator(exePath);
    exePath += getTagValue("JVM_EXE");
    SString command = CommandWords::token(exePath, CommandWords::SHELL_WORD) + " %CP%(";
    const SString classDir = withoutQuotes(dir);
    if (!classDir.empty())
        command += "\"" + CommandWords::token(classDir, CommandWords::QUOTED_WORD) + "\"";
    command += ")";
    const SString className = withoutQuotes(name);
    if (!className.empty())
        command += " " + CommandWords::token(className, CommandWords::QUOTED_WORD);

    StringPairPtrDeque expected;
    const unsigned propertyCount = m_descriptor.getTagValueCount(jvmPropertiesTag);
    for (unsigned i = 0; i < propertyCount; ++i) {
        const SString setting = m_descriptor.getTagValue(jvmPropertiesTag, i);
        const unsigned eq = setting.find('=');
        if (eq == SString::npos) {
            Log::write(SString("Invalid ") + jvmPropertiesTag + " setting (" + escapeControlChars(setting) +
                           ") in JVM File " + escapeControlChars(m_descriptor.getFileName()),
                       LOG_WARNING);
            continue;
        }
        auto pair = std::make_unique<StringPair>();
        pair->first = setting.substr(0, eq);
        pair->second = setting.substr(eq + 1);
        trim(pair->first, whitespaceChars);
        trim(pair->second, whitespaceChars);
        command += " " + CommandWords::token(pair->first, CommandWords::SHELL_WORD);
        expected.push_back(std::move(pair));
    }

    LaunchScript script(command, true, false, m_launcherFile);
    script.execute(*this, nullptr, false);
    const bool result = verifyJVMOutput(script.getStdOut(), expected);
    PlatformImpl::advanceUIProgress(kProgressJVMRun);
    return result;
}

bool JVMFile::verifyJVMOutput(const SString& output, const StringPairPtrDeque& expected) const {
    if (output.empty())
        return false;
    unsigned pos = 0;
    SString line;
    readLineFromString(output, pos, line);
    if (line != kMagicValue) {
        Log::write("Invalid magic value: " + escapeControlChars(line) + "\n", LOG_ERROR);
        return false;
    }
    // Lines the JVM did not print are not checked: only what it reported must match.
    for (long i = 0; pos < output.length() && i < expected.size(); ++i) {
        line.erase();
        readLineFromString(output, pos, line);
        if (!valueMatches(line, expected.at(i)->second))
            return false;
    }
    return true;
}
