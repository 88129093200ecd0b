#pragma once
// The launcher actions as the instructions interpreter reaches them. The
// default implementation forwards every call to the class-wide Launcher
// actions; a test replaces it to observe the calls a script makes.

#include "base/sstring.h"
#include "launcher.h"

class LauncherActions {
public:
    virtual ~LauncherActions() = default;

    // Launcher::findJVM: leaves 1 in N1 and the home and descriptor path in S1
    // and S2 when a JVM is found.
    virtual void findJVM(bool showUI, bool showFailMsg);
    // Launcher::verifyJVM with the embedded JVM descriptor of that file id.
    virtual void verifyJVM(bool showUI, bool showFailMsg, long fileId);
    // Launcher::installJVM with the embedded JVM installer.
    virtual void installJVM(InstallJVMOption option);
    // Launcher::launch with a JVM descriptor file on disk.
    virtual void launch(const SString& descriptorPath, short seconds);
    // Launcher::ilaunch with the embedded JVM descriptor of that file id.
    virtual void ilaunch(long fileId, short seconds);
    // Launcher::initializeUI.
    virtual void initializeUI();

    // The process-wide forwarding instance used when no other is given.
    static LauncherActions& launcherActions();
};
