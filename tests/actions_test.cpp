// The launcher actions end to end: the real launcher binary on launcher files
// packed by mklauncher, finding, verifying, installing and launching with the
// machine's real JVMs.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {
// True for any existing path, a directory included; stat follows links.
bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    // Resolves links so the path can be compared with the home the JVM prints; an unresolvable
    // path gives "".
    return realpath(path.c_str(), buf) ? buf : "";
}

// Every JDK home under /usr/lib/jvm that is a directory of its own (links skipped).
std::vector<std::string> realJdkHomes() {
    std::vector<std::string> homes;
    DIR* d = opendir("/usr/lib/jvm");
    // A missing directory yields no homes, and SetUp then skips the test.
    if (!d)
        return homes;
    while (dirent* e = readdir(d)) {
        std::string home = std::string("/usr/lib/jvm/") + e->d_name;
        struct stat st;
        // lstat leaves out the links in /usr/lib/jvm that only alias a home; dot entries and homes
        // without an executable bin/java are skipped too.
        if (e->d_name[0] != '.' && lstat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            access((home + "/bin/java").c_str(), X_OK) == 0)
            homes.push_back(home);
    }
    closedir(d);
    // Sorted so that jdks.front() is the same JDK on every run.
    std::sort(homes.begin(), homes.end());
    return homes;
}

// Tag lines giving the java option forms for a class path (-classpath, joined with :) and for
// system properties (-D name=value), appended to the descriptors the tests write.
const char kCommandTags[] = "CLASSPATH:  \"-classpath \"\n"
                            "CLASSPATH_SEPARATOR:  :\n"
                            "SYSTEM:  -D\n"
                            "SYSTEM_SEPARATOR:  =\n";

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(tmp.c_str(), 0700);
        mkdir(work.c_str(), 0700);
        jdks = realJdkHomes();
        // GTEST_SKIP inside SetUp skips the test body as well.
        if (jdks.empty())
            GTEST_SKIP() << "no JDK under /usr/lib/jvm";
    }

    ProcessResult run(const std::string& launcherFile, const std::vector<std::string>& args,
                      ProcessOptions options = {}) {
        std::vector<std::string> argv{launcherFile};
        argv.insert(argv.end(), args.begin(), args.end());
        if (options.cwd.empty())
            options.cwd = work;
        options.setEnv.emplace("LANG", "C");
        // TMPDIR sends the launcher's temporary files into tmp, where leftovers() looks for them.
        options.setEnv.emplace("TMPDIR", tmp);
        return runProcess(argv, options);
    }

    // Names in the launcher's temporary directory that it created.
    std::set<std::string> leftovers() const {
        std::set<std::string> names;
        if (DIR* d = opendir(tmp.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("qfj", 0) == 0)
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string pack(const std::string& name, const std::vector<std::string>& entries) {
        std::string out = dir.file(name);
        std::vector<std::string> argv{MKLAUNCHER_BINARY, "-o", out, "--launcher", launcherBinary()};
        argv.insert(argv.end(), entries.begin(), entries.end());
        ProcessResult r = runProcess(argv);
        // EXPECT rather than ASSERT, so the path is returned even when packing fails and the test
        // then fails on the launcher run.
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }

    // A launcher file with the example installer's launch script and jar, the
    // given instructions, and optionally a JVM installer script.
    std::string packInstaller(const std::string& instructions, const std::string& installerScript = "") {
        std::vector<std::string> entries{
            "instructions=" + dir.write("instructions.tag", "INSTRUCTIONS:\n" + instructions + "/:\n"),
            "launchscript=" + std::string(HELLO_SOURCES) + "/launch.tag",
            "jvm=" + std::string(HELLO_SOURCES) + "/jvm-any.tag",
            "classpath=" + std::string(HELLO_JAR),
            "verifyclass=" + std::string(VERIFY_CLASS_FILE),
        };
        if (!installerScript.empty())
            entries.push_back("jvminstaller=" + dir.write("install.sh", installerScript));
        return pack("setup.bin", entries);
    }

    // A JVM installer that lays down a home whose bin/java is the real one, and its descriptor.
    std::string symlinkingInstaller() const {
        // Creates bin/java as a link to the first JDK's java and writes a descriptor file named
        // jvm; the quoted 'EOF' keeps the shell from expanding the descriptor text.
        return "#!/bin/sh\n"
               "mkdir -p bin && ln -s " + jdks.front() + "/bin/java bin/java || exit 1\n"
               "cat > jvm <<'EOF'\n"
               "DESC:  Bundled Java\n"
               "JVM_EXE:  bin/java\n" + kCommandTags + "EOF\n";
    }

    TempDir dir;
    std::string tmp = dir.file("tmp");
    std::string work = dir.file("work");
    std::vector<std::string> jdks;
};
} // namespace

TEST_F(ActionsTest, PlainRunFindsAJVMAndLaunchesTheInstallerWithItsArgumentsAsTyped) {
    std::string dest = dir.file("dest");
    mkdir(dest.c_str(), 0700);
    // A space and shell syntax in the arguments must arrive unchanged; if any of them passed
    // through a shell, the touch commands would create the files checked below.
    ProcessResult r = run(HELLO_SETUP, {"a b", "$(touch pwned) `touch pwned2`", "-qf:unknown", "--dest", dest});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Hello from the example installer.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Arguments: 5\n"
                         "  [0] a b\n"
                         "  [1] $(touch pwned) `touch pwned2`\n"
                         "  [2] -qf:unknown\n"
                         "  [3] --dest\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(isFile(dest + "/hello-installed.txt"));
    EXPECT_FALSE(isFile(work + "/pwned"));
    EXPECT_FALSE(isFile(work + "/pwned2"));
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(ActionsTest, InstallerExitStatusBecomesTheLauncherExitStatus) {
    ProcessResult r = run(HELLO_SETUP, {"--exit", "7"});
    EXPECT_EQ(r.status, 7) << r.out << r.err;
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(ActionsTest, JavaHomeOptionRunsTheInstallerOnThatJVM) {
    for (const std::string& home : jdks) {
        ProcessResult r = run(HELLO_SETUP, {"-qf:javahome", home});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The JVM reports its resolved home, hence realPath.
        EXPECT_NE(r.out.find(") at " + realPath(home) + "\n"), std::string::npos) << home << "\n" << r.out;
    }
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(ActionsTest, SearchAllPrintsEveryMatchAndHandsOverTheirDescriptors) {
    // Homes whose executable name exists nowhere else on the machine, so the
    // disk scan finds exactly these; each runs a real java. (A link named so
    // would not do: as root, a scanned link that leads to a file of another
    // name is not run, since the run must take the very path checked.)
    std::string exe = "java-" + std::to_string(getpid()) + "-" + std::to_string(time(nullptr));
    std::set<std::string> homes;
    for (int i = 0; i < 2; ++i) {
        std::string home = dir.file("homes") + "/jdk" + std::to_string(i);
        const std::string wrapper = home + "/bin/" + exe;
        // i % jdks.size() lets both wrappers use the same JDK when only one is installed.
        ASSERT_EQ(system(("mkdir -p '" + home + "/bin' && printf '#!/bin/sh\\nexec %s \"$@\"\\n' '" +
                          jdks.at(i % jdks.size()) + "/bin/java' > '" + wrapper + "' && chmod 755 '" + wrapper + "'")
                             .c_str()),
                  0);
        homes.insert(home);
    }
    std::string descriptor = dir.write("search.tag", "DESC:  Scan test\nJVM_EXE:  bin/" + exe +
                                                         "\nJVM_PROPERTIES:  java.vendor=...\n" + kCommandTags);
    std::string input = dir.write("in.tag", "ACTION:  SEARCH_ALL\nJVM:  " + descriptor + "\n");
    std::string setup = pack("search.bin", {"verifyclass=" + std::string(VERIFY_CLASS_FILE)});

    ProcessResult r = run(setup, {"-qf:in", input});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t pos = 0, nl; (nl = r.out.find('\n', pos)) != std::string::npos; pos = nl + 1)
        lines.push_back(r.out.substr(pos, nl - pos));
    // Expected output: a count line, then a home line followed by its descriptor path for each of
    // the two matches.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0], "2");
    std::set<std::string> foundHomes{lines[1], lines[3]};
    EXPECT_EQ(foundHomes, homes);
    std::set<std::string> handedOver;
    for (int i : {2, 4}) {
        // Descriptors are written to tmp with the qfj prefix, so leftovers() sees them.
        EXPECT_EQ(lines[i].rfind(tmp + "/qfj", 0), 0u) << lines[i];
        std::string text = TempDir::read(lines[i]);
        EXPECT_NE(text.find("JVM_HOME:  " + lines[i - 1] + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("JVM_FILE:  " + lines[i] + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("JVM_TEMP:  0\n"), std::string::npos) << text;
        // Strips "<tmp>/" so the names compare with what leftovers() returns.
        handedOver.insert(lines[i].substr(tmp.size() + 1));
    }
    // Only the two descriptors survive the run.
    EXPECT_EQ(leftovers(), handedOver);
}

TEST_F(ActionsTest, InstalledBundledJVMRunsTheInstallerAndIsRemovedAfterwards) {
    struct {
        const char* option;
        const char* statusLine; // what the option shows, or "" when it stays quiet
    } cases[] = {
        {"0", ""},                                       // temporary directory, no console
        {"1", "Preparing Java(tm) Virtual Machine...\n"}, // temporary directory with console
    };
    for (auto& c : cases) {
        // The cases differ only in INSTALL_JVM's option; the rest of the script is the same.
        std::string setup = packInstaller(std::string("  INSTALL_JVM ") + c.option +
                                              "\n  JMP0 @N1@ end\n  LAUNCH @S1@ 0\n  :end\n",
                                          symlinkingInstaller());
        ProcessResult r = run(setup, {"installed"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(") at " + realPath(jdks.front()) + "\n"), std::string::npos) << c.option << r.out;
        EXPECT_NE(r.out.find("  [0] installed\n"), std::string::npos) << r.out;
        // The status line must appear exactly when the case expects one.
        EXPECT_EQ(r.out.find("Preparing Java(tm) Virtual Machine...") != std::string::npos, *c.statusLine != '\0')
            << c.option << r.out;
        // The bundled JVM installed into a temporary directory has to be gone after the run.
        EXPECT_EQ(leftovers(), std::set<std::string>{}) << c.option;
    }
}

TEST_F(ActionsTest, InstallIntoAPromptedDirectoryKeepsTheJVMThere) {
    std::string setup = packInstaller("  INSTALL_JVM 2\n  JMP0 @N1@ end\n  LAUNCH @S1@ 0\n  :end\n",
                                      symlinkingInstaller());
    std::string target = dir.file("chosen");
    mkdir(target.c_str(), 0700);
    ProcessOptions options;
    // Answers the destination prompt with the prepared directory.
    options.input = target + "\n";
    ProcessResult r = run(setup, {}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Supply the destination directory for the Java Virtual Machine:\n"), std::string::npos);
    EXPECT_NE(r.out.find("Hello from the example installer.\n"), std::string::npos) << r.out;
    std::string jvm = TempDir::read(target + "/jvm");
    EXPECT_NE(jvm.find("JVM_HOME:  " + target + "\n"), std::string::npos) << jvm;
    EXPECT_NE(jvm.find("JVM_TEMP:  1\n"), std::string::npos) << jvm;
    // The installer program itself is deleted after it ran.
    EXPECT_FALSE(isFile(target + "/install.sh"));
}

TEST_F(ActionsTest, PromptedInstallInSilentModeInstallsNothing) {
    std::string setup = packInstaller("  INSTALL_JVM 2\n  JMP0 @N1@ end\n  LAUNCH @S1@ 0\n  :end\n",
                                      symlinkingInstaller());
    // In silent mode nothing answers the prompt, so no JVM gets installed.
    ProcessResult r = run(setup, {"-qf:silent"});
    // The run ended without launching after its last action installed nothing.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

TEST_F(ActionsTest, InstallActionOfTheInputFilePrintsTheDescriptorPath) {
    std::string dest = dir.file("dest");
    mkdir(dest.c_str(), 0700);
    std::string script = dir.write("lay-down.sh", symlinkingInstaller());
    // The script is run directly as the installer, so it must be executable.
    chmod(script.c_str(), 0755);
    std::string input =
        dir.write("in.tag", "ACTION:  INSTALL_JVM\nINSTALL_JVM_EXE:  " + script + "\nINSTALL_JVM_DEST:  " + dest + "\n");
    ProcessResult r = run(HELLO_SETUP, {"-qf:in", input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dest + "/jvm\n");
    std::string jvm = TempDir::read(dest + "/jvm");
    EXPECT_NE(jvm.find("JVM_HOME:  " + dest + "\n"), std::string::npos) << jvm;
    EXPECT_NE(jvm.find("JVM_FILE:  " + dest + "/jvm\n"), std::string::npos) << jvm;
    EXPECT_NE(jvm.find("JVM_TEMP:  0\n"), std::string::npos) << jvm;
}

TEST_F(ActionsTest, InstallActionWithoutADescriptorFailsAndPrintsNoPath) {
    std::string dest = dir.file("dest");
    mkdir(dest.c_str(), 0700);
    // true exits successfully without writing a jvm file, so the launcher must report the file as
    // missing.
    std::string input = dir.write("in.tag", "ACTION:  INSTALL_JVM\nINSTALL_JVM_EXE:  true\nINSTALL_JVM_DEST:  " + dest + "\n");
    ProcessResult r = run(HELLO_SETUP, {"-qf:in", input});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The JVM installer did not write the JVM file " + dest + "/jvm.\n");
}

TEST_F(ActionsTest, InternalLaunchNeedsAnEmbeddedDescriptor) {
    // File ids of packInstaller: 0 instructions, 1 launch script, 2 descriptor, 3 jar.
    struct {
        const char* script;
        bool launches;
    } cases[] = {
        {"  ILAUNCH 99 0\n", false},                 // no such id
        {"  ILAUNCH 3 0\n", false},                  // a class path archive
        {"  VERIFY 0 0 2\n  ILAUNCH 2 0\n", true},   // a verified embedded descriptor
    };
    for (auto& c : cases) {
        std::string setup = packInstaller(c.script);
        std::string log = dir.file("ilaunch.log");
        // Removed first so that each case reads only its own log.
        unlink(log.c_str());
        ProcessResult r = run(setup, {"-qf:log", log});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("Hello from the example installer.") != std::string::npos, c.launches) << c.script;
        // The error is expected in the log exactly when the case does not launch.
        EXPECT_EQ(TempDir::read(log).find("ERROR: Unable to launch the internal launch script with the internal JVM "
                                          "file. Either the launch script or the JVM file is missing from the "
                                          "launcher.\n") != std::string::npos,
                  !c.launches)
            << c.script;
        EXPECT_EQ(leftovers(), std::set<std::string>{}) << c.script;
    }
}

TEST_F(ActionsTest, ExtractedFilesGivenBackAsAnInputFileMakeTheSameRun) {
    ProcessResult plain = run(HELLO_SETUP, {"same"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ProcessResult extract = run(HELLO_SETUP, {"-qf:extract"});
    ASSERT_EQ(extract.status, 0) << extract.err;
    // Extraction writes input.tag into the working directory, the process's cwd.
    ASSERT_TRUE(isFile(work + "/input.tag"));
    // The relative input.tag resolves against work, the cwd run sets.
    ProcessResult again = run(HELLO_SETUP, {"-qf:in", "input.tag", "same"});
    EXPECT_EQ(again.status, 0) << again.err;
    // The input file hides the console until the instructions show it, so the
    // title and the first status line are not printed; the rest is the same run.
    const std::string from = "\nSearching for Java(tm) Virtual Machine...";
    ASSERT_NE(plain.out.find(from), std::string::npos) << plain.out;
    ASSERT_NE(again.out.find(from), std::string::npos) << again.out;
    // Compares everything from the first search status line to the end of the output.
    EXPECT_EQ(again.out.substr(again.out.find(from)), plain.out.substr(plain.out.find(from)));
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}
