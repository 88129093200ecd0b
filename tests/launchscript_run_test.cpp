// Launch scripts running real programs through /bin/sh: working directory,
// pass-through arguments, captured output, log lines, exit status, and a real
// JVM started through a descriptor.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "jvm/jvm_file.h"
#include "launchscript/launch_script.h"
#include "launchscript/launch_script_sandbox.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace {

// Writes each of its arguments, NUL-terminated, to args.out in its current directory.
const char* const kPrintArgs = "printf '%s\\0' \"$@\" > args.out\n";

// The launcher file sits in "inst dir", a path with a blank, and the tests expect each command to
// run there, so the working directory is passed to the shell without being split.
class LaunchScriptRunTest : public ::testing::Test {
protected:
    LaunchScriptRunTest() : sandbox("inst dir/setup.bin") {
        // The directory is created first because write puts printargs.sh inside it.
        mkdir(installDir().c_str(), 0700);
        sandbox.dir().write("inst dir/printargs.sh", kPrintArgs);
    }

    std::string installDir() const { return sandbox.dir().file("inst dir"); }

    // Converts the test's std::string arguments into the StringDeque that LaunchScript::execute
    // takes.
    static StringDeque deque(const std::vector<std::string>& items) {
        StringDeque d;
        for (const std::string& s : items)
            d.push_back(SString(s));
        return d;
    }

    // sandbox and descriptor must stay declared before jvm, which is built from both; members are
    // constructed in declaration order, so tests that later set tags on descriptor affect jvm.
    LaunchScriptSandbox sandbox;
    TagFile descriptor;
    JVMFile jvm{descriptor, sandbox.files()};
};

TEST_F(LaunchScriptRunTest, ArgumentsArriveByteExactInTheLauncherDirectory) {
    std::vector<std::string> args = {
        "say \"hi\"",          // double quotes
        "back\\slash",         // a backslash inside
        "end\\",               // a backslash at the end, before the closing quote
        "\\\"",                // backslash then quote
        "$HOME ${PATH}",       // parameter expansions
        "`touch pwned1`",      // command substitution, old style
        "$(touch pwned2)",     // command substitution
        "a b  c",              // blanks, kept as one word
        "line1\nline2\n",      // newlines inside and at the end
        "\ttab\r",             // tab and carriage return
        "!bang !! !$",         // history characters, literal in sh -c
        "'single'",            // single quotes
        "* ? [a]",             // glob characters
        "~ ;|&<> #",           // tilde, operators and a comment sign
        "",                    // an empty argument stays an argument
        "%CP%() #HOME# @X@",   // macros in arguments are not expanded
        "\xc3\xa9\xff",        // bytes outside ASCII
    };
    StringDeque list = deque(args);
    // The second constructor argument turns output capture on; the tests that pass false log no
    // output afterwards.
    LaunchScript script(SString("sh printargs.sh"), true, false, sandbox.files());
    // The last argument is the show-console flag; with false the capture setting decides, and the
    // returned value is the command's exit status.
    EXPECT_EQ(script.execute(jvm, &list, false), 0);

    std::string expected;
    // printargs.sh ends every argument with a NUL, so the empty argument becomes a lone NUL and
    // the comparison checks each byte, including the raw 0xff.
    for (const std::string& a : args)
        expected += a + '\0';
    EXPECT_EQ(TempDir::read(installDir() + "/args.out"), expected);
    // Nothing an argument held was run by the shell.
    EXPECT_NE(access((installDir() + "/pwned1").c_str(), F_OK), 0);
    EXPECT_NE(access((installDir() + "/pwned2").c_str(), F_OK), 0);
}

TEST_F(LaunchScriptRunTest, CapturedRunLogsCommandAndOutput) {
    sandbox.dir().write("inst dir/talk.sh", "printf 'out %s\\n' \"$1\"\nprintf 'err\\n' >&2\n");
    StringDeque list = deque({"a b", "c\"d"});
    TagFile tags;
    tags.setTagValue("COMMAND", "sh talk.sh");
    LaunchScript script(tags, true, sandbox.files());
    EXPECT_EQ(script.execute(jvm, &list, false), 0);
    EXPECT_EQ(script.getStdOut(), "out a b\n");
    EXPECT_EQ(script.getStdErr(), "err\n");
    // The log quotes arguments holding blanks or quotes, escaping an inner quote as \", and
    // follows each captured stream with a blank line.
    EXPECT_EQ(sandbox.log(), "Executing launch script command: sh talk.sh \"a b\" \"c\\\"d\" in working directory " +
                                 installDir() + "\n"
                                 "Output from the launch script execution\n"
                                 "StdOut:\n"
                                 "out a b\n\n"
                                 "ErrOut:\n"
                                 "err\n\n");
}

TEST_F(LaunchScriptRunTest, WithoutArgumentsTheCommandIsTheExpandedTemplate) {
    sandbox.setEnv("LS_WORD", "hello");
    LaunchScript script(SString("echo #LS_WORD# >> word.out"), false, false, sandbox.files());
    // A null list and an empty list both run the bare template, and the >> redirection leaves one
    // "hello" per run in word.out.
    EXPECT_EQ(script.execute(jvm, nullptr, false), 0);
    StringDeque none;
    EXPECT_EQ(script.execute(jvm, &none, false), 0);
    EXPECT_EQ(TempDir::read(installDir() + "/word.out"), "hello\nhello\n");
    std::string line =
        "Executing launch script command: echo hello >> word.out in working directory " + installDir() + "\n";
    // Capture off: nothing logged after the command, nothing kept.
    EXPECT_EQ(sandbox.log(), line + line);
    EXPECT_EQ(script.getStdOut(), "");
}

TEST_F(LaunchScriptRunTest, ExitStatusOfTheCommandIsKept) {
    LaunchScript script(SString("exit 3"), true, false, sandbox.files());
    // Before any run the stored status is 0.
    EXPECT_EQ(script.exitStatus(), 0);
    EXPECT_EQ(script.execute(jvm, nullptr, false), 3);
    EXPECT_EQ(script.exitStatus(), 3);
    LaunchScript success(SString("true"), true, false, sandbox.files());
    EXPECT_EQ(success.execute(jvm, nullptr, false), 0);
    EXPECT_EQ(success.exitStatus(), 0);
}

TEST_F(LaunchScriptRunTest, CapturedOutputAccumulatesOverRuns) {
    LaunchScript script(SString("echo run"), true, false, sandbox.files());
    script.execute(jvm, nullptr, false);
    script.execute(jvm, nullptr, false);
    // Captured output is appended on every run, not reset, so two runs give the line twice.
    EXPECT_EQ(script.getStdOut(), "run\nrun\n");
}

TEST_F(LaunchScriptRunTest, DisplayConsoleRunsWithoutCapture) {
    TagFile tags;
    tags.setTagValue("COMMAND", "echo shown > console.out");
    // DISPLAY_CONSOLE 1 turns capture off even though the script was built with capture on, so
    // only the command line is logged.
    tags.setTagValue("DISPLAY_CONSOLE", "1");
    LaunchScript script(tags, true, sandbox.files());
    EXPECT_EQ(script.execute(jvm, nullptr, false), 0);
    EXPECT_EQ(TempDir::read(installDir() + "/console.out"), "shown\n");
    EXPECT_EQ(script.getStdOut(), "");
    EXPECT_EQ(sandbox.log(), "Executing launch script command: echo shown > console.out in working directory " +
                                 installDir() + "\n");
}

TEST_F(LaunchScriptRunTest, ShowConsoleFlagRunsWithoutCapture) {
    LaunchScript script(SString("echo shown > console.out"), true, false, sandbox.files());
    // Passing true as the last argument to execute disables capture in the same way as
    // DISPLAY_CONSOLE.
    EXPECT_EQ(script.execute(jvm, nullptr, true), 0);
    EXPECT_EQ(TempDir::read(installDir() + "/console.out"), "shown\n");
    EXPECT_EQ(script.getStdOut(), "");
    EXPECT_EQ(sandbox.log().find("StdOut:"), std::string::npos);
}

TEST_F(LaunchScriptRunTest, LauncherInTheRootRunsInTheCurrentDirectory) {
    // For a launcher file directly under "/", the logged working directory is empty and the
    // command runs in the test process's own directory.
    sandbox.setLauncherFile("/launchscript-test-setup.bin");
    LaunchScript script(SString("pwd"), true, false, sandbox.files());
    script.execute(jvm, nullptr, false);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(script.getStdOut().str(), std::string(cwd) + "\n");
    EXPECT_EQ(sandbox.log().rfind("Executing launch script command: pwd in working directory \n", 0), 0u);
}

TEST_F(LaunchScriptRunTest, ClassPathVariableReachesTheChild) {
    sandbox.setEnv("LS_CLASSPATH", "old");
    descriptor.setTagValue("JVM_CLASSPATH", "j.jar");
    descriptor.setTagValue("CLASSPATH_SEPARATOR", ":");
    descriptor.setTagValue("USE_CP_ENV_VAR", "1");
    descriptor.setTagValue("CP_ENV_VAR", "LS_CLASSPATH");
    sandbox.dir().write("inst dir/setup.cp", "companion.jar\n");
    // The variable receives JVM_CLASSPATH, then the setup.cp entry, then the macro argument,
    // replacing "old"; the printed value shows %% becoming a single %, since printf '%s' prints
    // the variable.
    LaunchScript script(SString("%CP%(\"a.jar\")printf '%%s' \"$LS_CLASSPATH\""), true, false, sandbox.files());
    EXPECT_EQ(script.execute(jvm, nullptr, false), 0);
    EXPECT_EQ(script.getStdOut(), "j.jar:companion.jar:a.jar");
}

TEST_F(LaunchScriptRunTest, MacroErrorRunsNothing) {
    // NOPE is an unknown macro function, so expansion throws before any shell starts.
    LaunchScript script(SString("touch ran %NOPE%()"), true, false, sandbox.files());
    try {
        script.execute(jvm, nullptr, false);
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Launch script error: Invalid function name (NOPE).");
    }
    EXPECT_NE(access((installDir() + "/ran").c_str(), F_OK), 0);
    // On a macro error the log holds the unexpanded template after "Launch command:" and no
    // execution line.
    EXPECT_EQ(sandbox.log(), "Launch command:\ntouch ran %NOPE%()\n");
}

TEST_F(LaunchScriptRunTest, RealJvmStartsThroughADescriptor) {
    // The JDK path is fixed; any other machine layout skips this test.
    const std::string home = "/usr/lib/jvm/java-17-openjdk-amd64";
    if (access((home + "/bin/java").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no JVM at " << home;
    // The trailing backslash does not reach the command: the log below shows the home followed
    // directly by /bin/java.
    descriptor.setTagValue("JVM_HOME", SString((home + "\\").c_str()));
    descriptor.setTagValue("JVM_EXE", "bin/java");
    descriptor.setTagValue("DESC", "Seventeen");
    descriptor.setTagValue("SYSTEM", "-D");
    descriptor.setTagValue("SYSTEM_SEPARATOR", "=");
    // The line of setup.ja becomes the expansion of %RUNTIME_JAVAARGS%().
    sandbox.dir().write("inst dir/setup.ja", "-Xshare:auto\n");
    // With SYSTEM -D and SYSTEM_SEPARATOR =, the macro expands to -Dls.desc=Seventeen, @DESC@
    // taking the descriptor's DESC.
    LaunchScript script(SString("@JVM_HOME@/@JVM_EXE@ %RUNTIME_JAVAARGS%() %SYSTEMPROP%(\"ls.desc\",\"@DESC@\") "
                                "-XshowSettings:properties -version"),
                        true, false, sandbox.files());
    EXPECT_EQ(script.execute(jvm, nullptr, false), 0);
    // -XshowSettings:properties and -version print to standard error, so the checks read the
    // captured stderr.
    const std::string err = script.getStdErr().str();
    EXPECT_NE(err.find("    ls.desc = Seventeen\n"), std::string::npos) << err;
    EXPECT_NE(err.find("    java.home = " + home + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("version \"17."), std::string::npos) << err;
    EXPECT_EQ(sandbox.log().rfind("Executing launch script command: " + home +
                                      "/bin/java -Xshare:auto -Dls.desc=Seventeen -XshowSettings:properties "
                                      "-version in working directory " + installDir() + "\n",
                                  0),
              0u);
}

} // namespace
