/*
 * Builds the help text from three message-catalog entries: the usage line, given the launcher
 * file's name without its directory, then the options and the exit statuses, each with its stored
 * \n pairs turned into real line breaks and joined by single line breaks.
 */
#include "launcher_help.h"

#include <memory>

#include "catalog/msg_catalog.h"

namespace {
const int kMsgHelpUsage = 58;
const int kMsgHelpOptions = 59;
const int kMsgHelpExitStatus = 60;

// The catalog keeps a text's line breaks as \n pairs.
SString catalogLines(int index, const SString& arg) {
    std::unique_ptr<char[]> owned = get_msg_owned(index, arg.c_str());
    SString text(owned.get());
    SString lines;
    for (unsigned i = 0; i < text.length(); ++i) {
        // A backslash followed by n becomes one line break and the n is skipped; a backslash at
        // the very end, or before any other character, is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.length() && text[i + 1] == 'n') {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}
} // namespace

SString LauncherHelp::text(const SString& launcherFileName) {
    unsigned slash = launcherFileName.rfind('/');
    SString name = slash == SString::npos ? launcherFileName : launcherFileName.substr(slash + 1);
    return catalogLines(kMsgHelpUsage, name) + "\n" + catalogLines(kMsgHelpOptions, SString()) + "\n" +
           catalogLines(kMsgHelpExitStatus, SString());
}
