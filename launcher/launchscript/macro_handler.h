#pragma once
// Expands delimiter-enclosed macros (#NAME#, %FUNC%(...), @TAG@) in a text;
// subclasses say what one macro becomes.

#include "tagfile/sstring.h"

class MacroHandler {
public:
    virtual ~MacroHandler() = default;

    // A copy of `text` with every macro of delimiter `d` expanded and every
    // doubled delimiter reduced to one.
    SString resolve(const SString& text, char d) const;

    // Replaces the macro text[start..end] (both delimiters included) in place.
    virtual void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const = 0;
};
