// Instructions scripts run by the real launcher binary from an input file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

class InstructionsEndToEndTest : public ::testing::Test {
protected:
    // Writes the script as the INSTRUCTIONS block of a tag file, names it in
    // an input file with ACTION RUN_INSTRUCTIONS and a log, and runs the
    // launcher on that input file.
    ProcessResult runScript(const std::string& scriptBody) {
        const std::string script = dir.write("script.tag", "INSTRUCTIONS:\n" + scriptBody + "/:\n");
        const std::string input = dir.write("in.tag", "ACTION: RUN_INSTRUCTIONS\n"
                                                      "INSTRUCTIONS: " + script + "\n"
                                                      "LOGFILE: " + logFile() + "\n");
        ProcessOptions options;
        options.cwd = dir.path();
        options.setEnv.emplace("LANG", "C");
        options.setEnv.emplace("TMPDIR", dir.path());
        return runProcess({launcherBinary(), "-qf:in", input}, options);
    }

    std::string logFile() const { return dir.file("run.log"); }
    std::string log() const { return TempDir::read(logFile()); }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    TempDir dir;
};

TEST_F(InstructionsEndToEndTest, MissingLabelIsReportedWithItsStatementNumber) {
    // Blank lines, a comment and a label come before the failing fourth value.
    ProcessResult r = runScript("\n"
                                "// set up\n"
                                "SET S1 = start\n"
                                "\n"
                                ":begin\n"
                                "GOTO missing\n");
    const std::string message = "Error in instructions. Label not found (missing) Line number (4)";
    EXPECT_TRUE(contains(r.out + r.err, message + "\n")) << r.out << r.err;
    EXPECT_TRUE(contains(log(), "ERROR: " + message + "\n")) << log();
    EXPECT_NE(0, r.status);
}

TEST_F(InstructionsEndToEndTest, InvalidCommandIsReportedWithItsStatementNumber) {
    ProcessResult r = runScript("// note\n"
                                "//note\n");
    // The command message ends with a blank, so two blanks precede "Line".
    const std::string message = "Error in instructions. Invalid command (//note).  Line number (2)";
    EXPECT_TRUE(contains(r.out + r.err, message + "\n")) << r.out << r.err;
    EXPECT_TRUE(contains(log(), "ERROR: " + message + "\n")) << log();
    EXPECT_NE(0, r.status);
}

TEST_F(InstructionsEndToEndTest, VariableReferenceLoopEndsTheRunWithAnError) {
    // S1 receives the text @S1@, which then refers to itself.
    ProcessResult r = runScript("SET S1 = @@S1@@\n"
                                "SET S2 = @S1@\n");
    const std::string message = "Error in instructions. Invalid expression specified for SET command Variable "
                                "reference loop in expression (@S1@). Line number (2)";
    EXPECT_TRUE(contains(r.out + r.err, message + "\n")) << r.out << r.err;
    EXPECT_TRUE(contains(log(), "ERROR: " + message + "\n")) << log();
    EXPECT_NE(0, r.status);
}

TEST_F(InstructionsEndToEndTest, VariableErrorIsReportedWithoutStatementNumber) {
    ProcessResult r = runScript("SET N1 = hello\n");
    const std::string message = "Invalid value specified for SET command Invalid numeric expression in hello";
    EXPECT_TRUE(contains(r.out + r.err, message + "\n")) << r.out << r.err;
    EXPECT_TRUE(contains(log(), "ERROR: " + message + "\n")) << log();
    EXPECT_FALSE(contains(r.out + r.err, "Line number")) << r.out << r.err;
    EXPECT_NE(0, r.status);
}

TEST_F(InstructionsEndToEndTest, ScriptThatJumpsOverABadStatementSucceeds) {
    ProcessResult r = runScript("SET S1 = end\n"
                                "JMP0 0 @S1@\n"
                                "NOT_A_COMMAND\n"
                                ":end\n"
                                "// done\n");
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_FALSE(contains(r.out + r.err, "Error")) << r.out << r.err;
    EXPECT_FALSE(contains(log(), "ERROR: ")) << log();
}

} // namespace
