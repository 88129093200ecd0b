#pragma once
// Test support: variables for a test's scripts, held by the test itself and
// all at their initial values when it starts, read and written by the name
// a script uses (N1 ... N5, S1 ... S10).

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "instructions/launcher_variables.h"

namespace variables_test_support {

// N1 ... N5 and S1 ... S10. A number out of range is a fault of the code
// under test, which must check it first: at() throws std::out_of_range.
class TestVariables : public LauncherVariables {
public:
    bool isValidStringVariable(long n) const override { return n >= 1 && n <= stringVariableCount; }
    bool isValidLongVariable(long n) const override { return n >= 1 && n <= longVariableCount; }
    SString getStringVariable(long n) const override { return m_strings.at(n - 1); }
    void setStringVariable(long n, const SString& value) override { m_strings.at(n - 1) = value; }
    long getLongVariable(long n) const override { return m_numbers.at(n - 1); }
    void setLongVariable(long n, long value) override { m_numbers.at(n - 1) = value; }

private:
    std::array<SString, 10> m_strings;
    std::array<long, 5> m_numbers{};
};

// A test whose scripts work on `variables`.
class VariablesTest : public ::testing::Test {
protected:
    // name is "N<k>" or "S<k>"; numeric values are given as decimal text.
    void setVariable(const std::string& name, const std::string& value) {
        long n = std::strtol(name.c_str() + 1, nullptr, 10);
        if (name[0] == 'N')
            variables.setLongVariable(n, std::strtol(value.c_str(), nullptr, 10));
        else
            variables.setStringVariable(n, SString(value));
    }

    // All fifteen variables by name, numeric ones as decimal text.
    std::map<std::string, std::string> allVariables() const {
        std::map<std::string, std::string> values;
        for (long n = 1; n <= 5; ++n)
            values["N" + std::to_string(n)] = std::to_string(variables.getLongVariable(n));
        for (long n = 1; n <= 10; ++n)
            values["S" + std::to_string(n)] = variables.getStringVariable(n).str();
        return values;
    }

    TestVariables variables;
};

// The initial state with `changes` applied.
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
