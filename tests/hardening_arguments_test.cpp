// Arguments for the installer that are full of shell syntax: command
// substitution, quotes of both kinds, backslashes, globbing, redirection,
// separators, the launch script's own macro characters, blanks, newlines and
// bytes that are no UTF-8. Each must reach the installer as one argument,
// byte for byte, and none may make the shell run anything.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hardening_workspace.h"
#include "testing/temp_dir.h"

namespace {

class HardeningArgumentsTest : public ::testing::Test {
protected:
    // Would-be commands all try to create this file.
    std::string canary() const { return ws.dir().file("canary"); }

    // Arguments that each try to escape the quoting in their own way.
    std::vector<std::string> hostileArguments() const {
        const std::string c = canary();
        return {
            "$(touch " + c + ")",
            "`touch " + c + "`",
            "\"; touch " + c + "; \"",
            "'; touch " + c + "; '",
            "\\\"; touch " + c + "; \\\"",
            "\\",
            "\\\\",
            "\"",
            "'",
            "$HOME",
            "${HOME}",
            "$((1+1))",
            "$0 $1 $@ $* $# $? $$ $!",
            "*",
            "?",
            "[a-z]*",
            "~",
            "~root",
            "a b  c",
            "tab\there",
            "&& touch " + c,
            "|| touch " + c,
            "| touch " + c,
            "; touch " + c,
            "> " + c,
            "< /etc/passwd",
            "2>&1",
            "#comment",
            "!",
            "%TEMP_DIR%()",
            "%CP%(\"x\")",
            "#HOME#",
            "@JVM_HOME@",
            "@@",
            "-qf:unknown",
            "",
            "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
        };
    }

    HardeningWorkspace ws;
};

TEST_F(HardeningArgumentsTest, ArgumentsReachTheInstallerByteForByteAndRunNothing) {
    // The installer: a script that writes each argument NUL-terminated.
    const TempDir& d = ws.dir();
    std::string received = d.file("received");
    std::string installer = d.write("installer.sh", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + received + "'\n");
    ::chmod(installer.c_str(), 0755);
    std::string launcher = ws.pack("setup.bin", {
        "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
        "launchscript=" + d.write("setup.ls", "COMMAND:  exec '" + installer + "'\n"),
        "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\n"),
    });

    std::vector<std::string> args = hostileArguments();
    // Bytes no text encoding needs to make sense of, and line breaks.
    args.push_back("\xff\xfe\x80\x01\x7f");
    args.push_back("line one\nline two\r\n");
    ProcessResult r = ws.run(launcher, args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::string expected;
    for (const std::string& a : args)
        expected += a + '\0';
    EXPECT_EQ(TempDir::read(received), expected);
    EXPECT_FALSE(HardeningWorkspace::exists(canary())) << "an argument ran a command";
    // Nothing appeared beside the launcher file (the command's directory) or
    // in the working directory either.
    EXPECT_TRUE(HardeningWorkspace::entries(ws.work()).empty());
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
}

TEST_F(HardeningArgumentsTest, ArgumentsReachTheJavaInstallerUnchanged) {
#ifndef HELLO_SETUP
    GTEST_SKIP() << "the example installer (hello-setup.bin) was not built: no javac, jar or verify class";
#else
    // The example installer prints each argument as "  [i] argument" on a
    // line of its own, decoded as the locale says: UTF-8 here.
    std::vector<std::string> args = hostileArguments();
    ProcessOptions options;
    options.setEnv["LANG"] = "C.UTF-8";
    ProcessResult r = ws.run(HELLO_SETUP, args, options);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Arguments: " + std::to_string(args.size()) + "\n"), std::string::npos) << r.out;
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_NE(r.out.find("  [" + std::to_string(i) + "] " + args[i] + "\n"), std::string::npos)
            << "argument " << i << ": " << args[i];
    EXPECT_FALSE(HardeningWorkspace::exists(canary())) << "an argument ran a command";
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
#endif
}

}  // namespace
