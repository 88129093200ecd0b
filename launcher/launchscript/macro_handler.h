#pragma once
// Expands delimiter-enclosed macros (#NAME#, %FUNC%(...), @TAG@) in a text;
// subclasses say what one macro becomes.

#include "tagfile/sstring.h"

class MacroHandler {
public:
    virtual ~MacroHandler() = default;

    // A copy of `text` with every macro of delimiter `d` expanded and every
    // doubled delimiter reduced to one. Two delimiters with at least one
    // character between them form a macro; what a replacement brings in is
    // scanned again. A doubled delimiter is literal only when no later
    // delimiter follows it. A text needing more than `maxExpansions`
    // expansions is taken to reproduce its own macro and fails through
    // expansionLimitReached.
    SString resolve(const SString& text, char d) const;

    // Replaces the macro text[start..end] (both delimiters included) in place;
    // on return `end` is the position just behind the replacement.
    virtual void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const = 0;

    // Expansions one resolve performs at most.
    static const unsigned maxExpansions = 10000;

protected:
    // Raises the error for a text whose expansion does not end; `text` is its
    // current state and `position` the macro that would have been expanded
    // next. The default throws LauncherException "Launch script error: ...".
    [[noreturn]] virtual void expansionLimitReached(const SString& text, unsigned position) const;

    // The message expansionLimitReached reports, without any prefix.
    static SString expansionLimitMessage(unsigned position);
};
