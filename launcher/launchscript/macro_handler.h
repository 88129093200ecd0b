#pragma once
// Expands delimiter-enclosed macros (#NAME#, %FUNC%(...), @TAG@) in a text;
// subclasses say what one macro becomes.

#include "base/sstring.h"

class MacroHandler {
public:
    virtual ~MacroHandler() = default;

    // A copy of `text` with every macro of delimiter `d` expanded and every
    // doubled delimiter reduced to one. Two delimiters with at least one
    // character between them form a macro; what a replacement brings in is
    // scanned again. A doubled delimiter is literal only when no later
    // delimiter follows it. A text needing more than `maxExpansions`
    // expansions, or growing past `maxTextLength` bytes (and past its own
    // length) while macros remain, is taken to reproduce its own macro and
    // fails through expansionLimitReached.
    SString resolve(const SString& text, char d) const;

    // Replaces the macro text[start..end] (both delimiters included) in place;
    // on return `end` is the position just behind the replacement.
    virtual void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const = 0;

    // Expansions one resolve performs at most.
    static const unsigned maxExpansions = 10000;
    // Length the text may grow to while macros remain to be expanded: twice
    // what one command-line string can hold on Linux, so no command that
    // could run is refused. Every expansion moves the rest of the text, so
    // without this bound a macro that reproduces itself with a long value
    // takes time quadratic in maxExpansions times that value.
    static const unsigned maxTextLength = 256 * 1024;

protected:
    // Raises the error for a text whose expansion does not end; `text` is its
    // current state and `message` says which bound it hit. The default throws
    // LauncherException "Launch script error: " + message.
    [[noreturn]] virtual void expansionLimitReached(const SString& text, const SString& message) const;

    // The messages of the two bounds, without any prefix; `position` is the
    // macro that would have been expanded next.
    static SString expansionLimitMessage(unsigned position);
    static SString expansionLengthMessage(unsigned position);
};
