#include <clocale>
#include <cstdio>

#include "base/text_helpers.h"
#include "launcher.h"
#include "platform/platform_impl.h"
#include "platform/program_location.h"

int main(int argc, char** argv) {
    PlatformImpl::installSignalHandlers();
    // Only the character type follows the user's locale: \u escapes in a title
    // are then written in the user's own encoding. Numbers and messages do not
    // depend on it.
    std::setlocale(LC_CTYPE, "");
    StringDeque args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);

    int status = 0;
    {
        Launcher launcher;
        try {
            status = Launcher::process(args, ProgramLocation::find(argc > 0 ? argv[0] : nullptr));
        } catch (const LauncherException& e) {
            Launcher::logMessage(escapeControlChars(e.m_message), LOG_ERROR);
            if (!Launcher::errorShown())
                PlatformImpl::showUIError(e.m_message);
            status = 1;
        } catch (...) {
            // Nothing else is expected to reach here; end in order all the same.
            Launcher::logMessage("Unexpected failure.", LOG_ERROR);
            PlatformImpl::showUIError("Unexpected failure.");
            status = 1;
        }
    }
    PlatformImpl::finishUI();
    return status;
}
