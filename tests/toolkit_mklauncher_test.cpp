// mklauncher as an installer author meets it: the stub and the verify class
// it packs by default, platforms, and the installer it writes from a jar,
// run on the machine's real JVM.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/file_ptr.h"
#include "payload/launcher_file_fixture.h"
#include "target_platform.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"
#include "toolkit.h"
#include "toolkit_mklauncher_fixture.h"

namespace {

// The help must contain the example as three exact lines, indentation included, so any rewording
// of the example in the help text fails this search.
TEST_F(ToolkitMklauncherTest, HelpShowsACompleteExample) {
    ProcessResult help = mklauncher({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Example:\n"
                            "  mklauncher -o setup.bin --jar app.jar --main com.example.Main --java '[17,)'\n"
                            "  ./setup.bin\n"),
              std::string::npos)
        << help.out;
}

TEST_F(ToolkitMklauncherTest, WithoutLauncherTheStubOfThisMachineAndTheVerifyClassArePacked) {
    dir.write("instructions.tag", "INSTRUCTIONS:  INITIALIZE_UI\n");
    dir.write("jvm.tag", "JVM_EXE: bin/java\nJVM_PROPERTIES: java.class.version=...\n");
    ProcessResult packed = mklauncher({"-o", "setup.bin", "instructions=instructions.tag", "jvm=jvm.tag"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    // Entries are listed in command-line order, and the added verify class comes after them.
    EXPECT_EQ(entries("setup.bin"), (std::vector<std::string>{"instructions instructions.tag", "jvm jvm.tag",
                                                              "verifyclass JVMVerify.class"}));
    // The file starts with the stub, the launcher without its debugging symbols.
    const std::string stub = buildToolkit().stub(TargetPlatform::current());
    // An empty path means no stub was found for this machine, and every byte check below would
    // then be meaningless.
    ASSERT_NE(stub, "");
    const std::string stubBytes = LauncherFileFixture::readFile(stub);
    // compare(0, n, stubBytes) returning 0 shows that the first n bytes of the output are exactly
    // the stub.
    EXPECT_EQ(TempDir::read(dir.file("setup.bin")).compare(0, stubBytes.size(), stubBytes), 0);
    EXPECT_LT(stubBytes.size(), LauncherFileFixture::programBytes().size());
    // Entry data follows the stub in entry order with nothing between entries: 29 bytes of
    // instructions plus 57 bytes of descriptor put the verify class at stub size + 86.
    EXPECT_EQ(LauncherFileFixture::readFile(dir.file("setup.bin")).find(
                  LauncherFileFixture::readFile(buildToolkit().verifyClass())),
              stubBytes.size() + std::string("INSTRUCTIONS:  INITIALIZE_UI\n").size() +
                  std::string("JVM_EXE: bin/java\nJVM_PROPERTIES: java.class.version=...\n").size());
    // The file written must still run as a program after its payload is appended, or the run could
    // not print the launcher's version.
    ProcessResult ran = run(dir.file("setup.bin"), {"-qf:version"});
    EXPECT_EQ(ran.out, "1.51\n");
}

// a.bin packs no descriptor and b.bin names its own verify class, so neither of them gets
// JVMVerify.class.
TEST_F(ToolkitMklauncherTest, NoVerifyClassIsAddedWithoutDescriptorsOrWhenOneIsGiven) {
    dir.write("instructions.tag", "INSTRUCTIONS:  INITIALIZE_UI\n");
    dir.write("jvm.tag", "JVM_EXE: bin/java\nJVM_PROPERTIES: java.class.version=...\n");
    // Only the entry list is checked here, so the content of Mine.class does not need to be a real
    // class.
    dir.write("Mine.class", "mine");
    ASSERT_EQ(mklauncher({"-o", "a.bin", "instructions=instructions.tag"}).status, 0);
    EXPECT_EQ(entries("a.bin"), (std::vector<std::string>{"instructions instructions.tag"}));
    ASSERT_EQ(mklauncher({"-o", "b.bin", "jvm=jvm.tag", "verifyclass=Mine.class"}).status, 0);
    EXPECT_EQ(entries("b.bin"), (std::vector<std::string>{"jvm jvm.tag", "verifyclass Mine.class"}));
}

// An installed tree with stubs for three platforms: this machine's, and two
// made from it by changing the machine its ELF header names.
class ToolkitPlatformsTest : public ToolkitMklauncherTest {
protected:
    // Copies mklauncher into kit/bin and places stubs in
    // kit/lib/launcher/stubs/<platform>/launcher, which is the directory named in the error at the
    // end of the --target test.
    void SetUp() override {
        std::string stubBytes = LauncherFileFixture::readFile(buildToolkit().stub(TargetPlatform::current()));
        // Parents are created before children because mkdir makes one level at a time, and each
        // call must return 0, so a leftover tree fails setup.
        for (const char* d : {"kit", "kit/bin", "kit/lib", "kit/lib/launcher", "kit/lib/launcher/stubs"})
            ASSERT_EQ(::mkdir(dir.file(d).c_str(), 0755), 0) << d;
        const std::string mklauncherCopy = dir.file("kit/bin/mklauncher");
        LauncherFileFixture::writeFile(mklauncherCopy, LauncherFileFixture::readFile(MKLAUNCHER_BINARY));
        ASSERT_EQ(::chmod(mklauncherCopy.c_str(), 0755), 0);
        addStub(TargetPlatform::current(), stubBytes);
        // e_machine 183 (AArch64) and 243 (RISC-V), 64-bit little-endian as the stub is
        for (const auto& [platform, machine] : {std::pair<std::string, int>{"linux-aarch64", 183},
                                                std::pair<std::string, int>{"linux-riscv64", 243}}) {
            // Offset 18 holds the two bytes of e_machine, low byte first; both values fit in that
            // byte, so the high byte is set to zero.
            std::string other = stubBytes;
            other[18] = static_cast<char>(machine);
            other[19] = 0;
            addStub(platform, other);
        }
    }
    // The directory name is the platform name that --targets prints and --target accepts.
    void addStub(const std::string& platform, const std::string& bytes) {
        ::mkdir(dir.file("kit/lib/launcher/stubs/" + platform).c_str(), 0755);
        LauncherFileFixture::writeFile(dir.file("kit/lib/launcher/stubs/" + platform + "/launcher"), bytes);
    }
    // Runs the copy in the temporary tree, so mklauncher looks for stubs beside that copy and not
    // beside MKLAUNCHER_BINARY.
    ProcessResult kit(const std::vector<std::string>& args) { return run(dir.file("kit/bin/mklauncher"), args); }
};

TEST_F(ToolkitPlatformsTest, TargetsListsThePlatformsAndMarksThisMachine) {
    if (TargetPlatform::current() != "linux-x86_64")
        GTEST_SKIP() << "the stubs made here are for an x86-64 machine's ELF header layout";
    ProcessResult targets = kit({"--targets"});
    EXPECT_EQ(targets.status, 0);
    // Platforms are listed in name order, and "  (this machine)" is appended only to the current
    // one.
    EXPECT_EQ(targets.out, "linux-aarch64\nlinux-riscv64\nlinux-x86_64  (this machine)\n");
}

TEST_F(ToolkitPlatformsTest, TargetPicksThatPlatformsStubAndListSaysWhichItIs) {
    if (TargetPlatform::current() != "linux-x86_64")
        GTEST_SKIP() << "the stubs made here are for an x86-64 machine's ELF header layout";
    dir.write("app.jar", "jar");
    // The first line of --list is "platform: NAME (description)"; the name starts at offset 10, so
    // find(' ', 10) stops right before the description, as in "platform: linux-riscv64".
    for (const std::string platform : {"linux-aarch64", "linux-riscv64", "linux-x86_64"}) {
        ProcessResult packed = kit({"-o", platform + ".bin", "--target", platform, "classpath=app.jar"});
        ASSERT_EQ(packed.status, 0) << packed.err;
        ProcessResult list = kit({"--list", platform + ".bin"});
        EXPECT_EQ(list.out.substr(0, list.out.find(' ', 10)), "platform: " + platform) << list.out;
    }
    // Without --target: this machine's.
    ASSERT_EQ(kit({"-o", "default.bin", "classpath=app.jar"}).status, 0);
    // The default output is byte-identical to the explicit linux-x86_64 output, so the default
    // stub is this machine's stub.
    EXPECT_EQ(TempDir::read(dir.file("default.bin")), TempDir::read(dir.file("linux-x86_64.bin")));
    // A platform without a stub, and --launcher with --target.
    ProcessResult none = kit({"-o", "x.bin", "--target", "linux-s390x", "classpath=app.jar"});
    // A missing stub is a usage error with status 2; the message lists the stubs that exist and
    // does not fall back to any of them.
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "mklauncher: no launcher stub for linux-s390x in " + dir.file("kit/lib/launcher/stubs") +
                            " (there are: linux-aarch64, linux-riscv64, linux-x86_64); give one with --launcher "
                            "STUB\nTry 'mklauncher --help'.\n");
    // No file named "stub" exists, yet the error is the conflict message, so the clash is reported
    // instead of the missing stub.
    ProcessResult both = kit({"-o", "x.bin", "--target", "linux-x86_64", "--launcher", "stub", "classpath=app.jar"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "mklauncher: --launcher and --target both name the stub; give one of them\n"
                        "Try 'mklauncher --help'.\n");
}

TEST_F(ToolkitMklauncherTest, OneCommandPacksTheExampleJarAndItRunsOnThisMachinesJvm) {
    if (std::string(HELLO_JAR).empty() || !haveJava17())
        GTEST_SKIP() << "needs the example's jar and a JVM of Java 17 or later";
    // The version of the machine's java, so that its plain form is what the descriptor asks for.
    const std::string java = std::to_string(javaOnPath());
    // --jar, --main and --java are the values the one-command form requires; --name and
    // --java-option appear as DESC and in COMMAND in the launch.tag that is read back below.
    ProcessResult packed = mklauncher({"-o", "setup.bin", "--jar", HELLO_JAR, "--main", "HelloInstaller", "--java",
                                       java, "--name", "Hello", "--java-option", "-Dhello.launcher.file=packed"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    // The one-command form writes the instructions, the launch script and the descriptor itself,
    // stores the jar under its file name alone, and adds the verify class, which makes five
    // entries.
    EXPECT_EQ(entries("setup.bin"),
              (std::vector<std::string>{"instructions instructions.tag", "launchscript launch.tag", "jvm jvm.tag",
                                        "classpath hello.jar", "verifyclass JVMVerify.class"}));
    // --check on the generated file must report neither errors nor warnings.
    ProcessResult check = mklauncher({"--check", "setup.bin"});
    EXPECT_EQ(check.out, "setup.bin: OK, 5 files\n");
    EXPECT_EQ(check.err, "");

    // "two words" must arrive as a single argument, so arguments reach the Java class without
    // being split again.
    ProcessResult ran = run(dir.file("setup.bin"), {"-qf:silent", "one", "two words"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("Hello from the example installer.\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Launcher file: packed\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Arguments: 2\n  [0] one\n  [1] two words\n"), std::string::npos) << ran.out;

    // Whoever runs it adds Java options through JAVA_OPTS; the later setting wins.
    ProcessOptions withOptions;
    withOptions.cwd = dir.path();
    // In COMMAND, $JAVA_OPTS comes after the packed option, so its -Dhello.launcher.file overrides
    // the packed one, and a second option in the same variable must still leave the run
    // successful.
    withOptions.setEnv = {{"TMPDIR", tmp()}, {"LANG", "C"}, {"JAVA_OPTS", "-Dhello.launcher.file=from-env -Xss2m"}};
    ProcessResult ranWithOptions = runProcess({dir.file("setup.bin"), "-qf:silent"}, withOptions);
    EXPECT_EQ(ranWithOptions.status, 0) << ranWithOptions.out << ranWithOptions.err;
    EXPECT_NE(ranWithOptions.out.find("Launcher file: from-env\n"), std::string::npos) << ranWithOptions.out;

    // What it wrote is there to read.
    ::mkdir(dir.file("out").c_str(), 0755);
    ProcessOptions inOut;
    inOut.cwd = dir.file("out");
    // -qf:extract writes the payload into the working directory "out", which lets the generated
    // tag files be read back.
    ASSERT_EQ(runProcess({dir.file("setup.bin"), "-qf:silent", "-qf:extract"}, inOut).status, 0);
    // The packed option comes before $JAVA_OPTS, and the %...% and @...@ macros are left for the
    // launcher to expand.
    EXPECT_EQ(TempDir::read(dir.file("out/launch.tag")),
              "DESC:  Hello\n"
              "DISPLAY_CONSOLE:  1\n"
              "COMMAND:  exec \"@JVM_HOME@/@JVM_EXE@\" -Dhello.launcher.file=packed $JAVA_OPTS %RUNTIME_SYSTEMPROP%() "
              "%RUNTIME_JAVAARGS%() %CP%() HelloInstaller\n");
    std::string descriptor = TempDir::read(dir.file("out/jvm.tag"));
    EXPECT_NE(descriptor.find("DESC:  Java " + java + "\n"), std::string::npos) << descriptor;
    // The descriptor asks for the exact version given, through java.specification.version.
    EXPECT_NE(descriptor.find("JVM_PROPERTIES:  java.specification.version=" + java + "\n"), std::string::npos)
        << descriptor;
}

TEST_F(ToolkitMklauncherTest, AJavaVersionNoJvmHasEndsTheRunWithoutLaunching) {
    if (std::string(HELLO_JAR).empty() || !haveJava17())
        GTEST_SKIP() << "needs the example's jar and a JVM";
    // No JVM on any machine is Java 99; the descriptor's disk scan is left out.
    ASSERT_EQ(mklauncher({"-o", "setup.bin", "--jar", HELLO_JAR, "--main", "HelloInstaller", "--java", "99"}).status,
              0);
    ::mkdir(dir.file("out").c_str(), 0755);
    ProcessOptions inOut;
    inOut.cwd = dir.file("out");
    ASSERT_EQ(runProcess({dir.file("setup.bin"), "-qf:silent", "-qf:extract"}, inOut).status, 0);
    std::string descriptor = TempDir::read(dir.file("out/jvm.tag"));
    EXPECT_NE(descriptor.find("DESC:  Java 99\n"), std::string::npos);
    EXPECT_NE(descriptor.find("JVM_PROPERTIES:  java.specification.version=99\n"), std::string::npos);
    // replace swaps the 14 characters of "SEARCH_ALL:  1"; if that line were missing, find would
    // return npos and replace would throw std::out_of_range.
    dir.write("out/jvm.tag", descriptor.replace(descriptor.find("SEARCH_ALL:  1"), 14, "SEARCH_ALL:  0"));
    ProcessResult ran = run(dir.file("setup.bin"), {"-qf:silent", "-qf:in", dir.file("out/input.tag")});
    // Only the missing greeting is checked, not the exit status: no JVM matches, so the class must
    // never run.
    EXPECT_EQ(ran.out.find("Hello from the example installer."), std::string::npos) << ran.out;
}

TEST_F(ToolkitMklauncherTest, WrongValuesForTheOneCommandFormAreRefused) {
    // Every row names x.bin, and the check after the loop shows that no refused command leaves a
    // file behind.
    dir.write("app.jar", "jar");
    const std::string hint = "\nTry 'mklauncher --help'.\n";
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        // the three values it needs
        {{"-o", "x.bin", "--jar", "app.jar", "--main", "Main"},
         "mklauncher: an installer from jars needs --jar JAR, --main CLASS and --java VERSION" + hint},
        {{"-o", "x.bin", "--main", "Main", "--java", "17"},
         "mklauncher: an installer from jars needs --jar JAR, --main CLASS and --java VERSION" + hint},
        // a value the files cannot carry
        {{"-o", "x.bin", "--jar", "app.jar", "--main", "com/example/Main", "--java", "17"},
         "mklauncher: --main \"com/example/Main\": give the class name of the main class, such as com.example.Main" +
             hint},
        {{"-o", "x.bin", "--jar", "app.jar", "--main", "Main", "--java", "17", "--java-option", "-Dx=#HOME#"},
         "mklauncher: --java-option \"-Dx=#HOME#\": the launch script reads #, % and @ as macros; write such an "
         "option into the launch script yourself" +
             hint},
        // an option value missing
        {{"-o", "x.bin", "--jar"}, "mklauncher: --jar needs a value" + hint},
    };
    // Each refusal is a usage error: status 2, the exact message, and the help hint.
    for (const Row& row : rows) {
        ProcessResult r = mklauncher(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, row.err);
    }
    // access failing means x.bin does not exist, so the arguments were validated before any output
    // was written.
    EXPECT_NE(::access(dir.file("x.bin").c_str(), F_OK), 0);
}

}  // namespace
