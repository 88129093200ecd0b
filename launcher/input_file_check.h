#pragma once
// What an input file (-qf:in) must hold for its action. An author who left
// out a key learns which key and which file, and the tool that started the
// launcher gets a failing exit status, instead of a run that does nothing.

#include <initializer_list>

#include "base/sstring.h"

class TagFile;

class InputFileCheck {
public:
    // Returns when `input`, read from `inputFileName`, has a non-empty value
    // for each of `keys`; else throws LauncherException naming the first
    // key missing, the file, the action and every key the action needs.
    static void requireKeys(const TagFile& input, const SString& inputFileName, const char* action,
                            std::initializer_list<const char*> keys);

    // Why the input file `inputFileName` could not be opened: its name and
    // the system's reason for `error` (an errno value).
    static SString openFailure(const SString& inputFileName, int error);
};
