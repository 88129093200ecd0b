#pragma once
// Tells the user why no JVM was taken: which homes the search tried, where
// each came from and why it was refused, and how to name a JVM instead.
// Every line goes to the log in English and, when asked, to the console in
// the user's language.

#include <vector>

#include "base/sstring.h"
#include "jvm/jvm_attempt.h"
#include "jvm/jvm_search_observer.h"

class JVMRefusalReport : public JVMSearchObserver {
public:
    // The lines of a refused user home are shown too with `userHomeOnConsole`,
    // those of listAttempts with `listingOnConsole` (through
    // PlatformImpl::showUIMessage, so never in silent mode).
    JVMRefusalReport(bool userHomeOnConsole, bool listingOnConsole)
        : m_userHomeOnConsole(userHomeOnConsole), m_listingOnConsole(listingOnConsole) {}

    // "The Java home H given with -qf:javahome is not used:", then why.
    void userJavaHomeRefused(const SString& home, const JVMAttemptPtrDeque& attempts) override;
    // "Java homes that were tried:", each home with its source and why it was
    // refused, then how to name a JVM with -qf:javahome. Nothing when
    // `attempts` is empty but that last line.
    void listAttempts(const JVMAttemptPtrDeque& attempts) const;

    // The lines of listAttempts, in English or in the user's language.
    static std::vector<SString> listingLines(const JVMAttemptPtrDeque& attempts, bool english);
    // One line per distinct reason the attempts give, indented by `indent`
    // blanks; a property that did not match is named with the descriptor's
    // DESC: "Java 21: java.specification.version=17, wants [21,)".
    static std::vector<SString> reasonLines(const JVMAttemptPtrDeque& attempts, unsigned indent, bool english);

private:
    static void emit(const std::vector<SString>& english, const std::vector<SString>& local, bool onConsole);

    bool m_userHomeOnConsole;
    bool m_listingOnConsole;
};
