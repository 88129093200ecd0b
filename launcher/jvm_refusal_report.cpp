/*
 * Turns the attempts of a JVM search into report lines and sends them out. reason maps one
 * attempt's outcome to a catalog text, and reasonLines indents those texts and drops repeats.
 * listingLines groups the attempts by home under a header and ends with a hint. emit logs the
 * English lines and shows the localized ones only when the console is asked for.
 */
#include "jvm_refusal_report.h"

#include <cstdio>
#include <memory>

#include "base/text_helpers.h"
#include "catalog/msg_catalog.h"
#include "log/log.h"
#include "platform/platform_impl.h"

namespace {

const int kMsgHomesTried = 40;
const int kMsgExecutableMissing = 41;
const int kMsgNotTrusted = 42;
const int kMsgDidNotRun = 43;
const int kMsgWants = 44;
const int kMsgUnsafePath = 45;
const int kMsgNameAJavaHome = 46;
const int kMsgUserHomeNotUsed = 47;

// A catalog text in English (for the log) or in the user's language.
SString text(int index, const SString& arg, bool english) {
    // The localized text comes from the catalog with the argument already filled in; the English
    // one is formatted here from the English table and truncated to msg_buffer_size.
    if (!english)
        return SString(get_msg_owned(index, arg.c_str()).get());
    // Every catalog text has at most one "%s"; the generator refuses more.
    char buffer[msg_buffer_size];
    std::snprintf(buffer, sizeof buffer, unixlauncher_msg_en[index], arg.c_str());
    return SString(buffer);
}

// Paths come from the disk and the environment: no control character of
// theirs reaches the terminal or the log.
SString shown(const SString& data) { return escapeControlChars(data); }

// Builds the reason text for one attempt; ACCEPTED yields an empty line, which reasonLines drops.
SString reason(const JVMAttempt& attempt, bool english) {
    switch (attempt.outcome) {
    case JVMAttempt::EXECUTABLE_MISSING:
        return text(kMsgExecutableMissing, shown(attempt.detail), english);
    case JVMAttempt::NOT_TRUSTED:
        return text(kMsgNotTrusted, shown(attempt.detail), english);
    case JVMAttempt::UNSAFE_PATH:
        return text(kMsgUnsafePath, SString(), english);
    case JVMAttempt::DID_NOT_RUN:
        // The exit status is passed to the text as a string.
        return text(kMsgDidNotRun, convertToString(attempt.exitStatus), english);
    case JVMAttempt::PROPERTY_MISMATCH: {
        // Without a description the line starts at the property: "java.specification.version=17,
        // wants [21,)".
        SString line = attempt.description.empty() ? SString() : shown(attempt.description) + ": ";
        return line + shown(attempt.property) + "=" + shown(attempt.found) + ", " +
               text(kMsgWants, shown(attempt.wanted), english);
    }
    case JVMAttempt::ACCEPTED:
        break;
    }
    return SString();
}

// Keeps the first of any byte-equal lines, so two attempts refused for the same reason give one
// line.
void addOnce(std::vector<SString>& lines, const SString& line) {
    for (const SString& l : lines) {
        if (l == line)
            return;
    }
    lines.push_back(line);
}

} // namespace

std::vector<SString> JVMRefusalReport::reasonLines(const JVMAttemptPtrDeque& attempts, unsigned indent,
                                                   bool english) {
    std::vector<SString> lines;
    for (long i = 0; i < attempts.size(); ++i) {
        const SString line = reason(*attempts.at(i), english);
        // The indentation is added before the duplicate check, so equal reasons collapse at this
        // indent.
        if (!line.empty())
            addOnce(lines, SString(indent, ' ') + line);
    }
    return lines;
}

std::vector<SString> JVMRefusalReport::listingLines(const JVMAttemptPtrDeque& attempts, bool english) {
    std::vector<SString> lines;
    // With no attempts, only the closing hint is returned.
    if (!attempts.empty()) {
        lines.push_back(text(kMsgHomesTried, SString(), english));
        // One entry per home, in the order first tried, with the source it
        // was first tried from; each gathers the reasons of all its attempts.
        StringDeque homes;
        for (long i = 0; i < attempts.size(); ++i) {
            const JVMAttempt& first = *attempts.at(i);
            bool known = false;
            for (const SString& home : homes)
                known = known || home == first.home;
            if (known)
                continue;
            homes.push_back(first.home);
            JVMAttemptPtrDeque same;
            // Scanning from i is enough, because an earlier attempt with this home would already
            // have made it known.
            for (long j = i; j < attempts.size(); ++j) {
                if (attempts.at(j)->home == first.home)
                    same.push_back(attempts.at(j), false);
            }
            // A home gets a two-blank indent and its reasons get four.
            lines.push_back("  " + shown(first.home) + " (" + shown(first.source) + ")");
            for (const SString& line : reasonLines(same, 4, english))
                lines.push_back(line);
        }
    }
    lines.push_back(text(kMsgNameAJavaHome, SString(), english));
    return lines;
}

void JVMRefusalReport::userJavaHomeRefused(const SString& home, const JVMAttemptPtrDeque& attempts) {
    // Both languages are built in full, so the log keeps English whatever the console shows.
    std::vector<SString> english{text(kMsgUserHomeNotUsed, shown(home), true)};
    std::vector<SString> local{text(kMsgUserHomeNotUsed, shown(home), false)};
    for (const SString& line : reasonLines(attempts, 2, true))
        english.push_back(line);
    for (const SString& line : reasonLines(attempts, 2, false))
        local.push_back(line);
    // The home's verification left the progress marks of the line open.
    if (m_userHomeOnConsole && PlatformImpl::isUIVisible())
        PlatformImpl::showUIMessage(SString());
    emit(english, local, m_userHomeOnConsole);
}

void JVMRefusalReport::listAttempts(const JVMAttemptPtrDeque& attempts) const {
    // Builds the listing twice, once per language, for emit.
    emit(listingLines(attempts, true), listingLines(attempts, false), m_listingOnConsole);
}

void JVMRefusalReport::emit(const std::vector<SString>& english, const std::vector<SString>& local,
                            bool onConsole) {
    // The log gets every English line whether or not the console is used.
    for (const SString& line : english)
        Log::write(line, LOG_INFO);
    if (!onConsole)
        return;
    for (const SString& line : local)
        PlatformImpl::showUIMessage(line);
}
