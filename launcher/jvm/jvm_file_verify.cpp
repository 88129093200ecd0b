// The verification side of JVMFile: is a directory the home of a JVM of the
// descriptor's kind? The descriptor side lives in jvm_file.cpp.
#include <memory>

#include "base/string_deque.h"
#include "base/text_helpers.h"
#include "jvm/expected_value.h"
#include "jvm/jvm_attempts.h"
#include "jvm/jvm_file.h"
#include "jvm/jvm_match.h"
#include "jvm/jvm_probe.h"
#include "jvm/jvm_probes.h"
#include "launchscript/command_words.h"
#include "launchscript/launch_script.h"
#include "log/log.h"
#include "platform/platform_impl.h"
#include "platform/sub_status_wrapper.h"
#include "tagfile/tag_file.h"

namespace {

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

StringDeque namesOf(const StringPairPtrDeque& expected) {
    StringDeque names;
    for (long i = 0; i < expected.size(); ++i)
        names.push_back(expected.at(i)->first);
    return names;
}

// A JVM started for the verify class: the search's line counts it. While
// the disk scan has the line it counts files, and a JVM is not one of them.
void countJVMStarted() {
    if (PlatformImpl::getUIWork() == WORK_SEARCHING)
        PlatformImpl::advanceUIWork(1);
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
        JVMAttempt refused = attempt(home, JVMAttempt::UNSAFE_PATH);
        refused.detail = PlatformImpl::unsafeInDoubleQuotesReason();
        record(refused);
        PlatformImpl::advanceUIProgress(kProgressMissingExe);
        return nullptr;
    }
    Log::write("Verifying JVM at " + escapeControlChars(exePath) + "\n   for JVM: " + escapeControlChars(description),
               LOG_INFO);
    if (!PlatformImpl::fileExists(exePath)) {
        Log::write(escapeControlChars(exePath) + " does not exist", LOG_INFO);
        JVMAttempt missing = attempt(home, JVMAttempt::EXECUTABLE_MISSING);
        missing.detail = exePath;
        record(missing);
        PlatformImpl::advanceUIProgress(kProgressMissingExe);
        return nullptr;
    }
    const bool matched = performVerify(home, dir, name);
    record(m_verdict);
    if (!matched)
        return nullptr;
    Log::write("Found matching JVM at " + escapeControlChars(home), LOG_INFO);
    return new JVMMatch(home, m_descriptor);
}

JVMAttempt JVMFile::attempt(const SString& home, JVMAttempt::Outcome outcome) const {
    JVMAttempt result;
    result.home = home;
    result.description = getTagValue("DESC");
    result.outcome = outcome;
    return result;
}

void JVMFile::record(const JVMAttempt& attempt) const {
    if (m_attempts)
        m_attempts->add(attempt);
}

StringDeque JVMFile::pathHintHomes() const {
    StringDeque homes;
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
            homes.push_back(candidate);
        }
    }
    return homes;
}

JVMMatch* JVMFile::verifyWithPathHints(const SString& dir, const SString& name) {
    if (!checkPropertiesGiven(m_descriptor))
        return nullptr;
    Log::write("Searching for " + escapeControlChars(getTagValue("DESC")) + " using path hints", LOG_INFO);
    for (const SString& candidate : pathHintHomes()) {
        Log::write("Checking path hint " + escapeControlChars(candidate), LOG_INFO);
        if (JVMMatch* match = verify(candidate, dir, name))
            return match;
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

void JVMFile::expectedProperties(StringPairPtrDeque& expected, bool warn) const {
    const unsigned propertyCount = m_descriptor.getTagValueCount(jvmPropertiesTag);
    for (unsigned i = 0; i < propertyCount; ++i) {
        const SString setting = m_descriptor.getTagValue(jvmPropertiesTag, i);
        const unsigned eq = setting.find('=');
        if (eq == SString::npos) {
            if (warn)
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
        expected.push_back(std::move(pair));
    }
}

int JVMFile::runVerifyClass(const SString& home, const SString& dir, const SString& name, const StringDeque& names,
                            SString& output) {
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
    for (const SString& property : names)
        command += " " + CommandWords::token(property, CommandWords::SHELL_WORD);

    LaunchScript script(command, true, false, m_launcherFile);
    const int status = script.execute(*this, nullptr, false);
    output = script.getStdOut();
    return status;
}

bool JVMFile::performVerify(const SString& home, const SString& dir, const SString& name) {
    StringPairPtrDeque expected;
    expectedProperties(expected, true);
    SString exePath = home;
    appendPathSeparator(exePath);
    exePath += getTagValue("JVM_EXE");

    bool result = false;
    SString output;
    if (!m_probes) {
        const int status = runVerifyClass(home, dir, name, namesOf(expected), output);
        countJVMStarted();
        result = judge(home, JVMProbe(exePath, namesOf(expected), status, output), expected);
    } else {
        // One JVM, one start: the key is the file that would run, so a home
        // reached through links (or named by several descriptors) reuses it.
        const SString executable = JVMProbes::physicalPath(exePath);
        const JVMProbe* probe = m_probes->find(executable);
        bool covered = probe != nullptr;
        for (long i = 0; covered && i < expected.size(); ++i)
            covered = probe->asked(expected.at(i)->first);
        if (covered) {
            // The command would have set @JVM_HOME@ to this candidate.
            m_descriptor.setTagValue("JVM_HOME", home);
            Log::write("Using the earlier run of " + escapeControlChars(executable), LOG_INFO);
        } else {
            const StringDeque names = m_probes->namesFor(executable, namesOf(expected));
            const int status = runVerifyClass(home, dir, name, names, output);
            probe = &m_probes->keep(std::make_unique<JVMProbe>(executable, names, status, output));
            countJVMStarted();
        }
        result = judge(home, *probe, expected);
    }
    PlatformImpl::advanceUIProgress(kProgressJVMRun);
    return result;
}

bool JVMFile::judge(const SString& home, const JVMProbe& probe, const StringPairPtrDeque& expected) {
    m_verdict = attempt(home, JVMAttempt::ACCEPTED);
    if (!probe.ran()) {
        m_verdict.outcome = JVMAttempt::DID_NOT_RUN;
        m_verdict.exitStatus = probe.exitStatus();
        return false;
    }
    for (long i = 0; i < expected.size(); ++i) {
        const StringPair& pair = *expected.at(i);
        SString value;
        // A line the JVM did not print is not checked: only what it reported must match.
        if (!probe.value(pair.first, value))
            continue;
        if (!ExpectedValue::matches(value, pair.second)) {
            m_verdict.outcome = JVMAttempt::PROPERTY_MISMATCH;
            m_verdict.property = pair.first;
            m_verdict.found = value;
            m_verdict.wanted = pair.second;
            return false;
        }
    }
    return true;
}

bool JVMFile::verifyJVMOutput(const SString& output, const StringPairPtrDeque& expected) const {
    // Positional: the i-th line after the magic one answers the i-th expected property.
    const JVMProbe probe(SString(), namesOf(expected), 0, output);
    if (!probe.ran())
        return false;
    SString value;
    for (long i = 0; probe.valueAt(i, value); ++i) {
        if (!ExpectedValue::matches(value, expected.at(i)->second))
            return false;
    }
    return true;
}
