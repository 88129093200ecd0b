#pragma once
// The launcher as its instructions scripts reach it: every action and every
// variable goes to the class-wide Launcher.

#include "instructions/launcher_actions.h"
#include "instructions/launcher_variables.h"

class InstructionsHost : public LauncherActions, public LauncherVariables {
public:
    // Stateless, so one shared instance serves every script.
    static InstructionsHost& instance();

    void findJVM(bool showUI, bool showFailMsg) override;
    void verifyJVM(bool showUI, bool showFailMsg, long fileId) override;
    void installJVM(InstallJVMOption option) override;
    void launch(const SString& descriptorPath, short seconds) override;
    void ilaunch(long fileId, short seconds) override;
    void initializeUI() override;

    bool isValidStringVariable(long n) const override;
    bool isValidLongVariable(long n) const override;
    SString getStringVariable(long n) const override;
    void setStringVariable(long n, const SString& value) override;
    long getLongVariable(long n) const override;
    void setLongVariable(long n, long value) override;
};
