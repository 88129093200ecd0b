#include "instructions/variable_ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "instructions/variables_test_support.h"

using namespace variables_test_support;

namespace {

class VariableRefTest : public VariablesTest {};

struct ValidReference {
    const char* reference;
    char type;
    long number;
};

TEST_F(VariableRefTest, InitAcceptsBothKindsInEitherCase) {
    const std::vector<ValidReference> cases = {
        {"N1", 'N', 1},   // lowest numeric variable
        {"N5", 'N', 5},   // highest numeric variable
        {"n3", 'N', 3},   // kind letter in lower case
        {"S1", 'S', 1},   // lowest string variable
        {"S10", 'S', 10}, // highest string variable (two digits)
        {"s2", 'S', 2},   // lower-case string kind
        {"S2x", 'S', 2},  // trailing text after the number is ignored
        {"N 4", 'N', 4},  // leading blank before the number is accepted
        {"S+7", 'S', 7},  // a sign is accepted
    };
    for (const ValidReference& c : cases) {
        SCOPED_TRACE(c.reference);
        VariableRef ref(variables);
        ref.init(c.reference, "Ctx");
        EXPECT_EQ(c.type, ref.type());
        EXPECT_EQ(c.number, ref.number());
    }
}

struct InvalidReference {
    const char* reference;
    const char* message;
};

TEST_F(VariableRefTest, InitRejectsMalformedReferencesWithContext) {
    const std::vector<InvalidReference> cases = {
        // empty reference
        {"", "Ctx Variable references must be at least 2 characters (e.g. N1 and S10)."},
        // kind letter alone
        {"N", "Ctx Variable references must be at least 2 characters (e.g. N1 and S10)."},
        // unknown kind letter
        {"X1", "Ctx Invalid variable reference (X1). Must use N or S as the variable type, e.g. N2 or S1."},
        // numeric variables start at 1
        {"N0", "Ctx Variable number is invalid (0)"},
        // five numeric variables, not six
        {"N6", "Ctx Variable number is invalid (6)"},
        // string variables start at 1
        {"S0", "Ctx Variable number is invalid (0)"},
        // ten string variables, not eleven
        {"S11", "Ctx Variable number is invalid (11)"},
        // negative number
        {"N-1", "Ctx Variable number is invalid (-1)"},
        // no number at all
        {"Sx", "Ctx Variable number is invalid (x)"},
    };
    for (const InvalidReference& c : cases) {
        SCOPED_TRACE(c.reference);
        VariableRef ref(variables);
        try {
            ref.init(c.reference, "Ctx");
            ADD_FAILURE() << "no exception";
        } catch (const LauncherException& e) {
            EXPECT_EQ(std::string(c.message), e.message().str());
        }
        // A failed init leaves the reference empty.
        EXPECT_EQ('\0', ref.type());
        EXPECT_EQ(0, ref.number());
    }
}

TEST_F(VariableRefTest, SetValueConvertsTextForNumericVariable) {
    VariableRef ref(variables);
    ref.init("N2", "Ctx");
    ref.setValue("42", "Ctx");
    EXPECT_EQ(42, variables.getLongVariable(2));
    ref.setValue(" -17abc", "Ctx"); // leading blank, sign, trailing text ignored
    EXPECT_EQ(-17, variables.getLongVariable(2));
}

TEST_F(VariableRefTest, SetValueRejectsTextThatIsNoNumberAndKeepsTheOldValue) {
    variables.setLongVariable(3, 9);
    VariableRef ref(variables);
    ref.init("N3", "Ctx");
    try {
        ref.setValue("hello", "Ctx");
        ADD_FAILURE() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ("Ctx Invalid numeric expression in hello", e.message().str());
    }
    try {
        ref.setValue("", "Ctx");
        ADD_FAILURE() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ("Ctx Invalid numeric expression in ", e.message().str());
    }
    EXPECT_EQ(9, variables.getLongVariable(3));
}

TEST_F(VariableRefTest, SetValueStoresStringUnchanged) {
    VariableRef ref(variables);
    ref.init("s10", "Ctx");
    ref.setValue("  a \"b\" @N1@ ", "Ctx");
    EXPECT_EQ("  a \"b\" @N1@ ", variables.getStringVariable(10).str());
    ref.setValue("", "Ctx");
    EXPECT_EQ("", variables.getStringVariable(10).str());
}

TEST_F(VariableRefTest, GetStringValueGivesDecimalTextOrTheStoredString) {
    variables.setLongVariable(5, -3);
    variables.setStringVariable(4, "four");
    VariableRef number(variables);
    number.init("N5", "Ctx");
    VariableRef text(variables);
    text.init("S4", "Ctx");
    EXPECT_EQ("-3", number.getStringValue().str());
    EXPECT_EQ("four", text.getStringValue().str());
}

} // namespace
