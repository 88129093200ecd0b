#pragma once
// The launcher actions as the instructions interpreter reaches them. The
// launcher implements them with its class-wide actions; a test replaces them
// to observe the calls a script makes.

#include "base/sstring.h"

// The argument of installJVM from the instructions.
enum InstallJVMOption {
    INSTALL_JVM_TEMP_SILENT = 0,
    INSTALL_JVM_TEMP = 1,
    INSTALL_JVM_PROMPT = 2,
};

class LauncherActions {
public:
    virtual ~LauncherActions() = default;

    // Finds a JVM: leaves 1 in N1 and the home and descriptor path in S1 and
    // S2 when one is found.
    virtual void findJVM(bool showUI, bool showFailMsg) = 0;
    // Verifies the embedded JVM descriptor of that file id.
    virtual void verifyJVM(bool showUI, bool showFailMsg, long fileId) = 0;
    // Installs the embedded JVM installer's JVM.
    virtual void installJVM(InstallJVMOption option) = 0;
    // Launches the installer with a JVM descriptor file on disk.
    virtual void launch(const SString& descriptorPath, short seconds) = 0;
    // Launches the installer with the embedded JVM descriptor of that file id.
    virtual void ilaunch(long fileId, short seconds) = 0;
    // Prepares the console.
    virtual void initializeUI() = 0;
};
