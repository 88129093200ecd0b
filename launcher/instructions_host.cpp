/*
 * Adapts the class-wide Launcher to the LauncherActions and LauncherVariables interfaces so
 * instruction code can be handed an object. Each override passes its arguments straight to the
 * Launcher static of the same name and returns its result, with no state or checks of its own.
 */
#include "instructions_host.h"

#include "launcher.h"

// The function-local static is built on the first call and returned on every later one; C++11
// makes that first construction thread-safe.
InstructionsHost& InstructionsHost::instance() {
    static InstructionsHost host;
    return host;
}

void InstructionsHost::findJVM(bool showUI, bool showFailMsg) { Launcher::findJVM(showUI, showFailMsg); }

void InstructionsHost::verifyJVM(bool showUI, bool showFailMsg, long fileId) {
    Launcher::verifyJVM(showUI, showFailMsg, fileId);
}

void InstructionsHost::installJVM(InstallJVMOption option) { Launcher::installJVM(option); }

void InstructionsHost::launch(const SString& descriptorPath, short seconds) {
    Launcher::launch(descriptorPath, seconds);
}

void InstructionsHost::ilaunch(long fileId, short seconds) { Launcher::ilaunch(fileId, seconds); }

void InstructionsHost::initializeUI() { Launcher::initializeUI(); }

bool InstructionsHost::isValidStringVariable(long n) const { return Launcher::isValidStringVariable(n); }

bool InstructionsHost::isValidLongVariable(long n) const { return Launcher::isValidLongVariable(n); }

SString InstructionsHost::getStringVariable(long n) const { return Launcher::getStringVariable(n); }

void InstructionsHost::setStringVariable(long n, const SString& value) { Launcher::setStringVariable(n, value); }

long InstructionsHost::getLongVariable(long n) const { return Launcher::getLongVariable(n); }

void InstructionsHost::setLongVariable(long n, long value) { Launcher::setLongVariable(n, value); }
