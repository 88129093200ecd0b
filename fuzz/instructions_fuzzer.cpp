// Fuzz target: the instructions interpreter, statements and expressions. Each
// input line is one statement of an INSTRUCTIONS script, run against the
// launcher's variables with a stand-in action layer that only records what
// it is asked and leaves plausible results in N1, S1 and S2 (nothing is
// searched, verified, installed or started). The first line is also read
// directly by each expression operation.
//
// The language has no loop limit and a script may grow its variables at
// will, so the harness bounds both: after every statement it checks a
// statement budget and the size of the string variables, and ends the
// script when either is exceeded. It does so through a counting statement
// placed behind each statement of the input (every jump lands on a label and
// continues with the statement behind it, so every loop passes one).
//
// Faults: any crash or sanitizer report; an exception other than
// InstructionsException and LauncherException; a statement number outside
// the script; a position past the end of the statement read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/launcher_exception.h"
#include "fuzz_sandbox.h"
#include "instructions/instructions.h"
#include "instructions/instructions_exception.h"
#include "instructions/launcher_actions.h"
#include "instructions_host.h"
#include "launcher.h"
#include "tagfile/tag_file.h"

namespace {

// Placed behind every statement of the input.
const char kCheckpoint[] = "INITIALIZE_UI";
// Statements executed per input at most, checkpoints included.
const long kStatementBudget = 20000;
// Bytes a string variable may hold at a checkpoint.
const unsigned kVariableLimit = 4096;

// Ends a script that exceeded the harness's bounds.
struct BudgetExceeded {};

class RecordingActions : public LauncherActions {
public:
    void findJVM(bool, bool) override {
        ++m_calls;
        bool found = m_calls % 2 == 1;
        Launcher::setLongVariable(1, found ? 1 : 0);
        Launcher::setStringVariable(1, found ? "/usr/lib/jvm/java 17" : "");
        Launcher::setStringVariable(2, found ? "/var/tmp/qfj@x\"y.jvm" : "");
    }
    void verifyJVM(bool, bool, long fileId) override {
        ++m_calls;
        Launcher::setLongVariable(1, fileId == 1 ? 1 : 0);
    }
    void installJVM(InstallJVMOption option) override {
        ++m_calls;
        Launcher::setLongVariable(1, option == INSTALL_JVM_TEMP ? 1 : 0);
        Launcher::setStringVariable(1, option == INSTALL_JVM_TEMP ? "/var/tmp/qfjABCDEF/jvm" : "");
    }
    void launch(const SString&, short) override { ++m_calls; }
    void ilaunch(long, short) override { ++m_calls; }
    void initializeUI() override {
        if (++m_statements > kStatementBudget)
            throw BudgetExceeded();
        for (long n = 1; n <= 10; ++n)
            if (Launcher::getStringVariable(n).length() > kVariableLimit)
                throw BudgetExceeded();
    }

    long m_calls = 0;
    long m_statements = 0;
};

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "instructions fuzzer: %s\n", what);
    std::abort();
}

// Each expression operation on `text`; only their own errors are expected.
void evaluateDirectly(Instructions& instructions, const SString& text) {
    const SString context("Fuzz context.");
    try {
        SString copy = text;
        instructions.evalExpr(copy, context);
    } catch (const InstructionsException&) {
    } catch (const LauncherException&) {
    }
    try {
        SString copy = text;
        instructions.evalStringExpr(copy, context);
    } catch (const InstructionsException&) {
    } catch (const LauncherException&) {
    }
    try {
        instructions.evalLongExpr(text, context);
    } catch (const InstructionsException&) {
    } catch (const LauncherException&) {
    }
    try {
        instructions.evalShortExpr(text, SString());
    } catch (const InstructionsException&) {
    } catch (const LauncherException&) {
    }
    try {
        instructions.evalBoolExpr(text, SString());
    } catch (const InstructionsException&) {
    } catch (const LauncherException&) {
    }
    // Read the statement's arguments one after another, as LAUNCH does.
    unsigned position = 0;
    for (int i = 0; i < 8 && position < text.length(); ++i) {
        const unsigned before = position;
        SString result;
        try {
            instructions.evalStringExpr(text, position, result, context);
        } catch (const InstructionsException&) {
            break;
        } catch (const LauncherException&) {
            break;
        }
        if (position > text.length())
            fault("an argument read left its position past the end of the statement");
        if (position <= before)
            fault("an argument read did not advance");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::instance().resetLauncher();

    TagFile script;
    SString firstLine;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    long inputStatements = 0;
    while (start <= size) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        SString statement(text + start, static_cast<unsigned>(end - start));
        if (inputStatements == 0)
            firstLine = statement;
        script.appendTagValue(Instructions::g_instructionsTag, statement);
        script.appendTagValue(Instructions::g_instructionsTag, kCheckpoint);
        ++inputStatements;
        start = end + 1;
    }

    RecordingActions actions;
    Instructions instructions(script, actions, InstructionsHost::instance());
    const long statementCount = 2 * inputStatements;
    try {
        instructions.execute();
    } catch (const BudgetExceeded&) {
    } catch (const InstructionsException& e) {
        if (e.lineNumber() < 1 || e.lineNumber() > statementCount)
            fault("an error names a statement outside the script");
    } catch (const LauncherException&) {
    }

    // A script ended by the size check may have left one oversized value.
    for (long n = 1; n <= 10; ++n) {
        SString value = Launcher::getStringVariable(n);
        if (value.length() > kVariableLimit)
            Launcher::setStringVariable(n, value.substr(0, kVariableLimit));
    }
    evaluateDirectly(instructions, firstLine);
    return 0;
}
