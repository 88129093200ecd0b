// The launcher actions arrive with the JVM search and launch script; until
// then each one fails honestly instead of pretending to succeed.
#include "launcher.h"

namespace {
[[noreturn]] void notYet(const char* action) {
    throw LauncherException(SString("The ") + action + " action is not available in this build.");
}
} // namespace

void Launcher::findJVM(bool, bool) { notYet("FIND_JVM"); }
void Launcher::search(bool, bool) { notYet("SEARCH"); }
void Launcher::searchAll(bool, bool) { notYet("SEARCH_ALL"); }
void Launcher::verifyJVM(bool, bool, long) { notYet("VERIFY"); }
void Launcher::verifyJVM(bool, bool, TagFile&, const SString&) { notYet("VERIFY"); }
void Launcher::verifyJVM(bool, bool, const SString&, const SString&) { notYet("VERIFY_JVM"); }
void Launcher::installJVM(InstallJVMOption) { notYet("INSTALL_JVM"); }
void Launcher::installJVM(bool, bool, const SString&, const SString&) { notYet("INSTALL_JVM"); }
void Launcher::launch(const SString&, short) { notYet("LAUNCH"); }
void Launcher::ilaunch(long, short) { notYet("ILAUNCH"); }
void Launcher::initializeUI() { notYet("INITIALIZE_UI"); }
