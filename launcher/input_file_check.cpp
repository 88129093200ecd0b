/*
 * Checks that an input tag file holds a non-empty value for each key an action needs, building the
 * error message when one lacks it, and words why an input file could not be opened.
 */
#include "input_file_check.h"

#include <cstring>

#include "base/launcher_exception.h"
#include "tagfile/tag_file.h"

void InputFileCheck::requireKeys(const TagFile& input, const SString& inputFileName, const char* action,
                                 std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!input.getTagValue(key, 0).empty())
            continue;
        SString needed;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Before each key after the first goes " and " if it is the last, else ", ", so {A, B,
            // C} gives "A, B and C" and {A} gives "A".
            if (i > 0)
                needed += i + 1 == keys.size() ? " and " : ", ";
            needed += keys.begin()[i];
        }
        throw LauncherException("The input file " + inputFileName + " has no " + key + ": the " + action +
                                " action needs " + needed + ".");
    }
}

SString InputFileCheck::openFailure(const SString& inputFileName, int error) {
    return inputFileName + ": " + std::strerror(error);
}
