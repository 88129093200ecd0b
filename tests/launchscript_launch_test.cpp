// The real launcher binary launching an "installer" from its embedded launch
// script: companion files beside the launcher file, class path archives of the
// payload, the descriptor's tags, pass-through arguments, captured output and
// the installer's exit status.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "payload/file_index_entry.h"
#include "payload/launcher_file_fixture.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

// Records its arguments (NUL-terminated) and the contents of the class path
// entries that follow -cp, prints one line to each stream and ends with status 5.
const char* const kInstaller =
    "printf '%s\\0' \"$@\" > args.out\n"
    ": > jars.out\n"
    "IFS=:\n"
    "for f in $2; do [ -f \"$f\" ] && cat \"$f\" >> jars.out; done\n"
    "echo installer-out\n"
    "echo installer-err >&2\n"
    "exit 5\n";

const char* const kLaunchScript =
    "COMMAND:  sh installer.sh %CP%(\"extra.jar\") %RUNTIME_JAVAARGS%() %RUNTIME_SYSTEMPROP%() -Dhome=@JVM_HOME@\n"
    "DESC:  Test installer\n";

const char* const kDescriptor = "DESC:  Test JVM\n"
                                "JVM_EXE:  bin/java\n"
                                "JVM_HOME:  /opt/j\\\n"
                                "JVM_CLASSPATH:  @JVM_HOME@/rt.jar\n"
                                "CLASSPATH:  \"-cp \"\n"
                                "CLASSPATH_SEPARATOR:  :\n"
                                "SYSTEM:  -D\n"
                                "SYSTEM_SEPARATOR:  =\n";

std::vector<std::string> listDir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Splits NUL-terminated fields.
std::vector<std::string> fields(const std::string& bytes) {
    std::vector<std::string> out;
    std::string::size_type start = 0, nul;
    while ((nul = bytes.find('\0', start)) != std::string::npos) {
        out.push_back(bytes.substr(start, nul - start));
        start = nul + 1;
    }
    return out;
}

class LaunchScriptLaunchTest : public ::testing::Test {
protected:
    LaunchScriptLaunchTest() {
        mkdir(tmp().c_str(), 0700);
        std::vector<LauncherFileFixture::File> files = {
            {FILE_TYPE_INSTRUCTIONS, 1, "instructions.txt", "INSTRUCTIONS:\nILAUNCH 2 0\n/:\n"},
            {FILE_TYPE_JVM, 2, "jvm.txt", kDescriptor},
            {FILE_TYPE_LAUNCH_SCRIPT, 3, "launch.txt", kLaunchScript},
            {FILE_TYPE_CLASSPATH, 4, "first.jar", "FIRST"},
            {FILE_TYPE_CLASSPATH, 5, "second.jar", "SECOND"},
        };
        LauncherFileFixture::writeFile(launcher(), LauncherFileFixture::build(files));
        chmod(launcher().c_str(), 0755);
        dir.write("installer.sh", kInstaller);
        dir.write("setup.cp1", "c1.jar\n");
        dir.write("setup.cp", "c.jar\n");
        dir.write("setup.cp2", "c2.jar\n");
        dir.write("setup.ja", "-Xja\n");
        dir.write("setup.sp", "p=v\n");
    }

    std::string launcher() const { return dir.file("setup.bin"); }
    std::string tmp() const { return dir.file("tmp"); }

    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {launcher(), "-qf:log", dir.file("run.log"), "-qf:tempdir", tmp()});
        ProcessOptions options;
        // The launcher runs from elsewhere: the installer must still start beside it.
        options.cwd = "/";
        options.setEnv.emplace("LANG", "C");
        return runProcess(args, options);
    }

    TempDir dir;
};

TEST_F(LaunchScriptLaunchTest, InstallerGetsTheBuiltCommandAndTheArgumentsAsTyped) {
    std::vector<std::string> passThrough = {"say \"hi\"", "back\\slash\\", "$HOME `id` $(id)", "two\nlines",
                                            "a  b", "", "!x 'y' *"};
    ProcessResult r = run(passThrough);
    EXPECT_EQ(r.status, 5);
    // Captured, so the installer's output is in the log, not on the console.
    EXPECT_EQ(r.out.find("installer-out"), std::string::npos);

    std::vector<std::string> args = fields(TempDir::read(dir.file("args.out")));
    ASSERT_EQ(args.size(), 5 + passThrough.size());
    EXPECT_EQ(args[0], "-cp");
    // .cp1, the JVM's own entries, .cp, the argument, the archives, .cp2.
    const std::string head = "c1.jar:/opt/j/rt.jar:c.jar:extra.jar:" + tmp() + "/";
    ASSERT_EQ(args[1].compare(0, head.size(), head), 0) << args[1];
    std::string extracted = args[1].substr(head.size(), args[1].find('/', head.size()) - head.size());
    EXPECT_EQ(extracted.compare(0, 3, "qfj"), 0) << extracted;
    EXPECT_EQ(args[1], head + extracted + "/first.jar:" + tmp() + "/" + extracted + "/second.jar:c2.jar");
    EXPECT_EQ(args[2], "-Xja");
    EXPECT_EQ(args[3], "-Dp=v");
    EXPECT_EQ(args[4], "-Dhome=/opt/j");
    for (std::size_t i = 0; i < passThrough.size(); ++i)
        EXPECT_EQ(args[5 + i], passThrough[i]) << "argument " << i;
    // The archives were there while the installer ran, and are gone after the launcher ended.
    EXPECT_EQ(TempDir::read(dir.file("jars.out")), "FIRSTSECOND");
    EXPECT_TRUE(listDir(tmp()).empty());

    std::string log = TempDir::read(dir.file("run.log"));
    std::string command = "sh installer.sh -cp " + args[1] +
                          " -Xja -Dp=v -Dhome=/opt/j \"say \\\"hi\\\"\" \"back\\\\slash\\\\\" "
                          "\"\\$HOME \\`id\\` \\$(id)\" \"two\nlines\" \"a  b\" \"\" \"!x 'y' *\"";
    // The log shows the command with its control characters escaped: the
    // argument's line feed must not start a log line of its own.
    EXPECT_NE(log.find("\nExecuting launch script command: " + escapeControlChars(command.c_str()).str() +
                       " in working directory " + dir.path() +
                       "\n"
                       "Output from the launch script execution\n"
                       "StdOut:\n"
                       "installer-out\n\n"
                       "ErrOut:\n"
                       "installer-err\n\n"),
              std::string::npos)
        << log;
}

TEST_F(LaunchScriptLaunchTest, JavaConsoleOptionRunsTheInstallerOnTheTerminal) {
    ProcessResult r = run({"-qf:javaconsole"});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.out.find("installer-out\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("installer-err\n"), std::string::npos) << r.err;
    std::string log = TempDir::read(dir.file("run.log"));
    EXPECT_NE(log.find("Executing launch script command: sh installer.sh -cp "), std::string::npos) << log;
    EXPECT_EQ(log.find("StdOut:"), std::string::npos) << log;
}

TEST_F(LaunchScriptLaunchTest, MissingCompanionFilesContributeNothing) {
    for (const char* suffix : {".cp1", ".cp", ".cp2", ".ja", ".sp"})
        ASSERT_EQ(remove(dir.file(std::string("setup") + suffix).c_str()), 0);
    ProcessResult r = run({});
    EXPECT_EQ(r.status, 5);
    std::vector<std::string> args = fields(TempDir::read(dir.file("args.out")));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "-cp");
    const std::string prefix = "/opt/j/rt.jar:extra.jar:" + tmp() + "/qfj";
    EXPECT_EQ(args[1].compare(0, prefix.size(), prefix), 0) << args[1];
    EXPECT_EQ(args[1].substr(args[1].size() - 11), "/second.jar");
    EXPECT_EQ(args[2], "-Dhome=/opt/j");
}

} // namespace
