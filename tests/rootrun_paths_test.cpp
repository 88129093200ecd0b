// Root runs the example installer, and the user nobody tries to make that run
// execute code of theirs: through companion files planted beside the launcher
// file in a shared sticky directory, and through the paths that reach the
// commands the launcher runs (the launcher's own location, Java homes,
// temporary directories, paths of an input file). Whatever the payloads
// would do as root goes into a directory only root can write; it must stay
// empty, and the normal launch must still work. Real JVMs throughout.
// Needs root (the other user is made from it).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hardening_workspace.h"
#include "jvm/jvm_test_support.h"
#include "testing/forked_child.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

const char kInstalled[] = "hello-installed.txt";
const char kUnsafeReason[] = "its path holds a double quote, a dollar sign, a backquote, a backslash or a line break.";

using jvmtest::hasLine;

std::set<std::string> entries(const std::string& path) { return HardeningWorkspace::entries(path); }

// Runs `body` as the user nobody in a forked child. Empty when it returned
// true there; otherwise what went wrong.
std::string asNobody(const std::function<bool()>& body) {
    ForkedResult r = runInForkedChild([&]() -> std::string {
        if (!becomeNobody())
            return "could not become nobody";
        return body() ? "" : "the step failed as nobody";
    });
    return r.status == 0 ? r.text : "the child ended with status " + std::to_string(r.status);
}

bool writeFile(const std::string& path, const std::string& content, mode_t mode) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fclose(f) == 0 && ok;
    return ok && ::chmod(path.c_str(), mode) == 0;
}

class RootRunPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: the runs are root's, and the other user (nobody) is made from root";
        jvms = jvmtest::realJVMs();
        if (jvms.empty())
            GTEST_SKIP() << "no JVM with a release file under /usr/lib/jvm";
        // A fresh shared directory like /tmp: anyone may add entries, only
        // their owner may remove them.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        for (const std::string& d : {shared(), marks(), tmp(), work(), dest()})
            ASSERT_EQ(::mkdir(d.c_str(), 0700), 0) << d;
        ASSERT_EQ(::chmod(shared().c_str(), 01777), 0);
        ASSERT_EQ(::chmod(dest().c_str(), 0755), 0);
        installer = TempDir::read(HELLO_SETUP);
        ASSERT_FALSE(installer.empty());
    }

    // Where everything the tests share with nobody lies.
    std::string shared() const { return dir.file("shared"); }
    // Only root can write here: whatever appears was done as root.
    std::string marks() const { return dir.file("marks"); }
    std::string tmp() const { return dir.file("tmp"); }
    std::string work() const { return dir.file("work"); }
    std::string dest() const { return dir.file("dest"); }
    std::string log() const { return dir.file("run.log"); }

    // A command that marks `name` in marks(): proof that it ran as root.
    std::string mark(const std::string& name) const { return "touch " + marks() + "/" + name; }

    // Root's copy of the example installer at `path`.
    std::string copyInstaller(const std::string& path) const {
        EXPECT_TRUE(writeFile(path, installer, 0755)) << path;
        return path;
    }

    // Runs `launcher` as root in work() with `args`, its log at log(), the
    // temporary directory tmp() unless `env` names another; ends it after
    // two minutes (a read that blocks would otherwise hang the test).
    ProcessResult run(const std::string& launcher, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) const {
        std::vector<std::string> argv{"/usr/bin/timeout", "120", launcher, "-qf:log", log()};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.cwd = work();
        options.setEnv = env;
        options.setEnv.emplace("LANG", "C.UTF-8");
        options.setEnv.emplace("TMPDIR", tmp());
        return runProcess(argv, options);
    }

    // The run installed, and the installer said so.
    void expectInstalled(const ProcessResult& r) const {
        EXPECT_EQ(r.status, 0) << r.out << r.err << TempDir::read(log());
        EXPECT_NE(r.out.find("Installed " + dest() + "/" + kInstalled + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(entries(dest()), std::set<std::string>{kInstalled});
    }

    // Nothing ran as root that should not have, and the run left nothing
    // behind where it works.
    void expectNothingElse() const {
        EXPECT_EQ(entries(marks()), std::set<std::string>{});
        EXPECT_EQ(entries(work()), std::set<std::string>{});
        EXPECT_EQ(entries(tmp()), std::set<std::string>{});
    }

    TempDir dir;
    std::vector<jvmtest::RealJVM> jvms;
    std::string installer;
};

// --- Companion files ---------------------------------------------------------

TEST_F(RootRunPathsTest, CompanionFilesPlantedByAnotherUserAreNotUsed) {
    const std::string launcher = copyInstaller(shared() + "/setup.bin");
    const std::string base = shared() + "/setup";
    // Root's own file that a planted link leads to.
    const std::string rootFile = dir.write("root.cp", "`" + mark("link") + "`\n");
    std::string planted = asNobody([&] {
        return writeFile(base + ".cp1", "$(" + mark("cp1") + ")\n", 0644) &&
               writeFile(base + ".ja", "-Dx=$(" + mark("ja") + ")\n", 0644) &&
               ::symlink(rootFile.c_str(), (base + ".cp").c_str()) == 0 &&
               // A FIFO: opened for reading, it would block the run until someone writes.
               ::mkfifo((base + ".cp2").c_str(), 0666) == 0;
    });
    ASSERT_EQ(planted, "");

    ProcessResult r = run(launcher, {"--dest", dest()});
    expectInstalled(r);
    expectNothingElse();
    const std::string text = TempDir::read(log());
    const std::string others =
        " is not used: it is owned by user id 65534, neither root nor the owner of the launcher file";
    EXPECT_TRUE(hasLine(text, "WARNING: Companion file " + base + ".cp1" + others)) << text;
    EXPECT_TRUE(hasLine(text, "WARNING: Companion file " + base + ".ja" + others)) << text;
    EXPECT_TRUE(hasLine(text, "WARNING: Companion file " + base + ".cp is not used: it is a symbolic link")) << text;
    EXPECT_TRUE(hasLine(text, "WARNING: Companion file " + base + ".cp2 is not used: it is not a regular file"))
        << text;
}

TEST_F(RootRunPathsTest, LinesOfTrustedCompanionFilesReachJavaAsData) {
    // Root's own files in the shared sticky directory count: nobody can
    // replace them there. Their lines are data, whatever they hold.
    const std::string launcher = copyInstaller(shared() + "/setup.bin");
    const std::string property = "$(" + mark("ja") + ") 'q' ; * `" + mark("ja2") + "` \"d\" \\e";
    ASSERT_TRUE(writeFile(shared() + "/setup.ja", "-Dhello.launcher.file=" + property + "\n", 0644));
    ASSERT_TRUE(writeFile(shared() + "/setup.cp1", "$(" + mark("cp1") + ")\nlib dir/a;b.jar\n", 0644));

    ProcessResult r = run(launcher, {"--dest", dest()});
    expectInstalled(r);
    expectNothingElse();
    // The line's property comes after the launch script's own and wins.
    EXPECT_NE(r.out.find("\nLauncher file: " + property + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(TempDir::read(log()).find("Companion file"), std::string::npos);
}

// --- Paths in commands ---------------------------------------------------------

TEST_F(RootRunPathsTest, BlanksQuotesAndNonAsciiBytesInEveryPathWork) {
    // The launcher, the temporary directory and the Java home all in places
    // whose names the shell would split or interpret unquoted.
    const std::string odd = "dl 'x' ;y* \xc3\xa9";
    const std::string place = shared() + "/" + odd;
    ASSERT_EQ(::mkdir(place.c_str(), 0755), 0);
    const std::string launcher = copyInstaller(place + "/setup.bin");
    const std::string temp = dir.file("t m'p;#1%2* \xc3\xa9");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    const std::string homes = place + "/j d'k;*";
    ASSERT_EQ(::mkdir(homes.c_str(), 0755), 0);
    const std::string home = homes + "/jdk";
    ASSERT_EQ(::symlink(jvms.front().home.c_str(), home.c_str()), 0);

    ProcessResult r = run(launcher, {"-qf:javahome", home, "--dest", dest()}, {{"TMPDIR", temp}});
    expectInstalled(r);
    EXPECT_NE(r.out.find("\nLauncher file: " + launcher + "\n"), std::string::npos) << r.out;
    const std::string text = TempDir::read(log());
    EXPECT_TRUE(hasLine(text, "Matching JVM home is " + home)) << text;
    // The verify class ran from the odd temporary directory, which is empty again.
    EXPECT_NE(text.find("-classpath \"" + temp + "/qfj"), std::string::npos) << text;
    EXPECT_EQ(entries(temp), std::set<std::string>{});
    expectNothingElse();
}

TEST_F(RootRunPathsTest, InstallerInAPlaceWhosePathACommandWouldInterpretRefusesAndCreatesNothing) {
    struct Row {
        const char* comment;
        const char* name; // of the directory the installer is put in
        bool byNobody;    // nobody makes the directory and the copy; else root does
    };
    const Row rows[] = {
        // The new author's mistake: the installer saved into such a directory.
        {"command substitution", "dl $(touch x)", false},
        // Another user sets the same trap for root.
        {"command substitution by nobody", "dl $(touch x)", true},
        {"backquotes", "dl `touch x`", true},
        // Would end the launch script's own double quotes around the path.
        {"double quote", "dl \"; touch x; \"", true},
        {"backslash", "dl \\\"; touch x", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        // Each row in a directory of its own inside the shared one.
        const std::string parent = shared() + "/" + row.comment;
        const std::string place = parent + "/" + row.name;
        const std::string launcher = place + "/setup.bin";
        if (row.byNobody) {
            ASSERT_EQ(asNobody([&] {
                          return ::mkdir(parent.c_str(), 0755) == 0 && ::mkdir(place.c_str(), 0755) == 0 &&
                                 writeFile(launcher, installer, 0755);
                      }),
                      "");
        } else {
            ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
            ASSERT_EQ(::mkdir(place.c_str(), 0755), 0);
            copyInstaller(launcher);
        }
        ProcessResult r = run(launcher, {"--dest", dest()});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("The installer cannot run from " + launcher + ": " + kUnsafeReason +
                             " Move or rename it and start it again.\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.err, "");
        // Nothing made: not beside the installer (where its commands would run), not elsewhere.
        EXPECT_EQ(entries(parent), std::set<std::string>{row.name});
        EXPECT_EQ(entries(place), std::set<std::string>{"setup.bin"});
        EXPECT_EQ(entries(dest()), std::set<std::string>{});
        expectNothingElse();
    }
}

TEST_F(RootRunPathsTest, JavaHomeOrTemporaryDirectoryACommandWouldInterpretIsRefused) {
    const std::string launcher = copyInstaller(shared() + "/setup.bin");
    const std::string home = dir.file("j$(touch x)");
    ASSERT_EQ(::symlink(jvms.front().home.c_str(), home.c_str()), 0);
    const std::string temp = dir.file("t`touch x`");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    struct Row {
        const char* comment;
        std::vector<std::string> args;
        std::string message;
    };
    const Row rows[] = {
        // An explicit Java home: the launch script puts it between double quotes.
        {"java home", {"-qf:javahome", home}, "The Java home " + home + " cannot be used: " + kUnsafeReason},
        // An explicit temporary directory.
        {"temp dir", {"-qf:tempdir", temp}, "The temporary directory " + temp + " cannot be used: " +
                                                "its path holds a double quote, a dollar sign, a backquote, a "
                                                "backslash, an at sign or a line break."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--dest", dest()});
        ProcessResult r = run(launcher, args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(row.message + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(entries(dest()), std::set<std::string>{});
        EXPECT_EQ(entries(temp), std::set<std::string>{});
        EXPECT_EQ(entries(shared()), std::set<std::string>{"setup.bin"});
        expectNothingElse();
    }
}

TEST_F(RootRunPathsTest, TmpdirACommandWouldInterpretIsPassedOverForTheDefault) {
    const std::string launcher = copyInstaller(shared() + "/setup.bin");
    const std::string temp = dir.file("t$(touch x)");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    ProcessResult r = run(launcher, {"--dest", dest()}, {{"TMPDIR", temp}});
    expectInstalled(r);
    expectNothingElse();
    EXPECT_EQ(entries(temp), std::set<std::string>{});
    const std::string text = TempDir::read(log());
    EXPECT_TRUE(hasLine(text, "WARNING: TMPDIR " + temp + " is not used: it holds a double quote, a dollar sign, a "
                              "backquote, a backslash, an at sign or a line break; using /var/tmp/"))
        << text;
    EXPECT_NE(text.find("-classpath \"/var/tmp/qfj"), std::string::npos) << text;
}

TEST_F(RootRunPathsTest, PathsOfAnInputFileAreOneWordEach) {
    const std::string launcher = copyInstaller(shared() + "/setup.bin");
    const std::string descriptor = std::string(HELLO_SOURCES) + "/jvm-any.tag";
    const std::string spaced = dir.file("j d'k;*");
    ASSERT_EQ(::symlink(jvms.front().home.c_str(), spaced.c_str()), 0);
    const std::string installerScript = dir.file("inst dir;x");
    ASSERT_EQ(::mkdir(installerScript.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(installerScript + "/lay down.sh", "#!/bin/sh\nprintf 'DESC:  Laid down\\n' > jvm\n", 0755));
    struct Row {
        const char* comment;
        std::string input;
        std::string out;
        int status;
    };
    const Row rows[] = {
        // A home that is shell text is a path that does not exist: not valid
        // (a failed action), nothing runs.
        {"verify command text", "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + descriptor + "\nVERIFY_JVM_HOME: /x;" +
                                    mark("verify") + ";\n",
         "0\n", 1},
        // A real JVM in a home whose name has blanks and shell characters verifies.
        {"verify odd home",
         "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + descriptor + "\nVERIFY_JVM_HOME: " + spaced + "\n",
         "1\n", 0},
        // The JVM installer is one path, blanks and ";" included.
        {"install", "ACTION: INSTALL_JVM\nINSTALL_JVM_EXE: " + installerScript + "/lay down.sh\nINSTALL_JVM_DEST: " +
                        dest() + "\n",
         dest() + "/jvm\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        const std::string input = dir.write("in.tag", row.input);
        ProcessResult r = run(launcher, {"-qf:in", input});
        EXPECT_EQ(r.status, row.status) << r.out << r.err << TempDir::read(log());
        EXPECT_EQ(r.out, row.out);
        expectNothingElse();
    }
    // Shell text as the installer is a path that does not exist: it does not run.
    const std::string input = dir.write("in.tag", "ACTION: INSTALL_JVM\nINSTALL_JVM_EXE: " + mark("install") +
                                                      "\nINSTALL_JVM_DEST: " + work() + "\n");
    ProcessResult r = run(launcher, {"-qf:in", input});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(marks()), std::set<std::string>{});
}

} // namespace
