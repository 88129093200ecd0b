#pragma once
// Test support: the launcher variables are class-wide and outlive a test, so
// every test starts from the initial state and reads or writes a variable by
// the name a script uses (N1 ... N5, S1 ... S10).

#include <cstdlib>
#include <map>
#include <string>

#include "launcher.h"

namespace variables_test_support {

// Every variable back to its initial value: N1-N5 = 0, S1-S10 empty.
inline void resetLauncherVariables() {
    for (long n = 1; n <= 10; ++n)
        Launcher::setStringVariable(n, "");
    for (long n = 1; n <= 5; ++n)
        Launcher::setLongVariable(n, 0);
}

// name is "N<k>" or "S<k>"; numeric values are given as decimal text.
inline void setVariable(const std::string& name, const std::string& value) {
    long n = std::strtol(name.c_str() + 1, nullptr, 10);
    if (name[0] == 'N')
        Launcher::setLongVariable(n, std::strtol(value.c_str(), nullptr, 10));
    else
        Launcher::setStringVariable(n, SString(value));
}

// All fifteen variables by name, numeric ones as decimal text.
inline std::map<std::string, std::string> allVariables() {
    std::map<std::string, std::string> values;
    for (long n = 1; n <= 5; ++n)
        values["N" + std::to_string(n)] = std::to_string(Launcher::getLongVariable(n));
    for (long n = 1; n <= 10; ++n)
        values["S" + std::to_string(n)] = Launcher::getStringVariable(n).str();
    return values;
}

// The state after resetLauncherVariables() with `changes` applied.
inline std::map<std::string, std::string> initialVariablesWith(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> values;
    for (long n = 1; n <= 5; ++n)
        values["N" + std::to_string(n)] = "0";
    for (long n = 1; n <= 10; ++n)
        values["S" + std::to_string(n)] = "";
    for (const auto& change : changes)
        values[change.first] = change.second;
    return values;
}

} // namespace variables_test_support
