/*
 * Implements each LauncherActions action by passing its arguments unchanged to Launcher's
 * class-wide action of the same name, and provides one shared instance through launcherActions().
 */
#include "instructions/launcher_actions.h"

void LauncherActions::findJVM(bool showUI, bool showFailMsg) { Launcher::findJVM(showUI, showFailMsg); }

void LauncherActions::verifyJVM(bool showUI, bool showFailMsg, long fileId) {
    Launcher::verifyJVM(showUI, showFailMsg, fileId);
}

void LauncherActions::installJVM(InstallJVMOption option) { Launcher::installJVM(option); }

void LauncherActions::launch(const SString& descriptorPath, short seconds) {
    Launcher::launch(descriptorPath, seconds);
}

void LauncherActions::ilaunch(long fileId, short seconds) { Launcher::ilaunch(fileId, seconds); }

void LauncherActions::initializeUI() { Launcher::initializeUI(); }

LauncherActions& LauncherActions::launcherActions() {
    // Stateless, so one shared instance serves every script.
    static LauncherActions actions;
    return actions;
}
