// Placeholder until the launch script lands.
#include "launchscript/launch_script.h"

LaunchScript::LaunchScript(TagFile&, bool) {}
LaunchScript::~LaunchScript() = default;
