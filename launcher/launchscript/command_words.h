#pragma once
// Words that the launcher itself puts into a command: paths (the launcher
// file, temporary directories, Java homes, extracted files, the verify class)
// and the lines of companion files. They travel through the launch script's
// macro passes as tokens that hold no macro delimiter, no blank and no shell
// character, so no pass can expand, split or reinterpret what they stand for.
// When the command is complete, every token becomes its word.
//
// A token carries its value (hex-encoded) and a key drawn at random once per
// process, so text from a launch script, a descriptor or the environment
// cannot pose as one.

#include "base/sstring.h"

class CommandWords {
public:
    // How a token's value is written into the finished command.
    enum Form {
        // One shell word that /bin/sh reads back byte for byte: the value as
        // it is when every byte of it stands for itself unquoted, else
        // doubleQuoted(value).
        SHELL_WORD,
        // doubleQuoted(value), always.
        QUOTED_WORD,
        // The value's bytes as they are. Only for values that authors put
        // between their own double quotes and that the caller has checked
        // with PlatformImpl::isSafeInDoubleQuotes.
        AS_IS,
    };

    // A token standing for `value` in `form`. Tokens inside `value` are
    // replaced by their values first: what a data word holds is data.
    static SString token(const SString& value, Form form);

    // `text` with every token replaced by its word, in one pass from left to
    // right: what a token brings in is never scanned again.
    static SString toCommand(const SString& text);

    // `text` with every token replaced by its value, for places that take
    // data rather than shell text (an environment variable, say).
    static SString toData(const SString& text);

    // `text` as one double-quoted shell word: a backslash goes in front of
    // every double quote, backslash, dollar sign and backquote.
    static SString doubleQuoted(const SString& text);

    // `text` as one shell word: unchanged when it is not empty and holds only
    // letters, digits and "_./:,+=@%-", else doubleQuoted(text).
    static SString shellWord(const SString& text);
};
