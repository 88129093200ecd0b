#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <vector>

#include "base/text_helpers.h"
#include "launcher.h"
#include "platform/platform_impl.h"

namespace {
// The launcher reads its own file, so it needs that file's absolute path.
SString launcherFileName(const char* argv0) {
    SString name(argv0 ? argv0 : "");
    if (!name.empty() && name[0] == '/')
        return name;
    if (name.find('/') == SString::npos) {
        // Started through PATH: the shell found the file, argv[0] holds no directory.
        std::vector<char> buf(4096);
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0)
            return SString(buf.data(), static_cast<unsigned>(n));
    }
    char cwd[1024] = {0};
    SString path(getcwd(cwd, sizeof cwd) ? cwd : "");
    appendPathSeparator(path);
    return path + name;
}
} // namespace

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
            status = Launcher::process(args, launcherFileName(argc > 0 ? argv[0] : nullptr));
        } catch (const LauncherException& e) {
            Launcher::logMessage(escapeControlChars(e.m_message), LOG_ERROR);
            if (!PlatformImpl::isSilent() && !Launcher::errorShown())
                std::fprintf(stderr, "%s\n", e.m_message.c_str());
            status = 1;
        } catch (...) {
            // Nothing else is expected to reach here; end in order all the same.
            Launcher::logMessage("Unexpected failure.", LOG_ERROR);
            if (!PlatformImpl::isSilent())
                std::fprintf(stderr, "Unexpected failure.\n");
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
