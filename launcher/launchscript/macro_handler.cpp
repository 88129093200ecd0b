#include "launchscript/macro_handler.h"

#include "base/launcher_exception.h"
#include "base/text_helpers.h"

SString MacroHandler::resolve(const SString& text, char d) const {
    SString work(text);
    unsigned expansions = 0;
    // A template longer than the bound is the author's; only growth counts.
    const unsigned lengthLimit = text.length() > maxTextLength ? text.length() : maxTextLength;
    unsigned p = work.find(d);
    // The bound works in unsigned arithmetic on purpose: a text shorter than
    // two characters leaves it huge, and the search for a closing delimiter
    // then simply finds none.
    while (p != SString::npos && p < work.length() - 2) {
        unsigned e = work.find(d, p + 2);
        if (e == SString::npos)
            break;
        // Each expansion may bring in the same macro again (a variable that
        // holds its own reference); without a bound that never ends.
        if (expansions == maxExpansions)
            expansionLimitReached(work, expansionLimitMessage(p));
        if (work.length() > lengthLimit)
            expansionLimitReached(work, expansionLengthMessage(p));
        ++expansions;
        processMacro(work, d, p, e);
        // Rescan from the macro's own position so that macros produced by the
        // replacement are expanded too.
        p = work.find(d, p);
    }
    const char doubled[2] = {d, d};
    unsigned q = work.find(doubled, 0, 2);
    while (q != SString::npos) {
        work.erase(q, 1);
        q = work.find(doubled, q + 1, 2);
    }
    return work;
}

void MacroHandler::expansionLimitReached(const SString&, const SString& message) const {
    throw LauncherException("Launch script error: " + message);
}

SString MacroHandler::expansionLimitMessage(unsigned position) {
    return "Macro expansion does not end: more than " + convertToString(maxExpansions) +
           " macros expanded, a macro keeps reproducing itself (near character " + convertToString(position) +
           ").";
}

SString MacroHandler::expansionLengthMessage(unsigned position) {
    return "Macro expansion does not end: the text grew past " + convertToString(maxTextLength) +
           " bytes, a macro keeps reproducing itself (near character " + convertToString(position) + ").";
}
