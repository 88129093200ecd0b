// Entries planted in the launcher's temporary directory before a run: symbolic
// links with the "qfj" prefix of its own names (to a file, to a directory, to
// nowhere), plain files and a directory with that prefix. A whole run must
// write through none of them, remove none of them, and leave nothing else.
// And a temporary directory whose path has blanks in it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "hardening_workspace.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "payload/launcher_file_fixture.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace {

std::string linkTarget(const std::string& path) {
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? "" : std::string(buf, static_cast<std::size_t>(n));
}

struct Planted {
    bool link;
    std::string content; // link target, or file content ("" for the directory)
};

class HardeningTempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        victim = ws.dir().write("victim", "precious");
        victimDir = ws.dir().file("victimdir");
        ghost = ws.dir().file("ghost");
        ::mkdir(victimDir.c_str(), 0755);
        struct stat st;
        ::stat(victim.c_str(), &st);
        victimTime = st.st_mtim;
    }

    // Plants links named like the launcher's own temporary names, and
    // regular entries with its prefix.
    void plant() {
        std::mt19937 random(20240611);
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::vector<std::string> names = {"qfj", "qfjXXXXXX", "qfj000000", "qfjaaaaaa"};
        for (int i = 0; i < 300; ++i) {
            std::string name = "qfj";
            for (int k = 0; k < 6; ++k)
                name += alphabet[random() % alphabet.size()];
            names.push_back(name);
        }
        const std::string targets[] = {victim, victimDir, ghost};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& target = targets[i % 3];
            if (::symlink(target.c_str(), (ws.tmp() + "/" + names[i]).c_str()) == 0)
                planted[names[i]] = {true, target};
        }
        for (const char* name : {"qfjfile1", "qfjfile2", "qfjABCDEF.jvm"}) {
            ws.dir().write("tmp/" + std::string(name), "planted");
            planted[name] = {false, "planted"};
        }
        ::mkdir((ws.tmp() + "/qfjdir").c_str(), 0700);
        ws.dir().write("tmp/qfjdir/inside", "planted");
        planted["qfjdir"] = {false, ""};
    }

    // Every planted entry as it was, nothing else there, the targets untouched.
    void expectUntouched() {
        std::set<std::string> now = HardeningWorkspace::entries(ws.tmp());
        for (const auto& [name, what] : planted) {
            std::string path = ws.tmp() + "/" + name;
            EXPECT_TRUE(now.count(name)) << name << " was removed";
            if (what.link) {
                EXPECT_EQ(linkTarget(path), what.content) << name;
            } else if (!what.content.empty()) {
                EXPECT_EQ(TempDir::read(path), what.content) << name;
            }
            now.erase(name);
        }
        EXPECT_TRUE(now.empty()) << "left in the temporary directory: " << HardeningWorkspace::join(now);
        EXPECT_EQ(TempDir::read(ws.tmp() + "/qfjdir/inside"), "planted");
        EXPECT_EQ(TempDir::read(victim), "precious");
        struct stat st;
        ASSERT_EQ(::stat(victim.c_str(), &st), 0);
        EXPECT_TRUE(st.st_mtim.tv_sec == victimTime.tv_sec && st.st_mtim.tv_nsec == victimTime.tv_nsec)
            << "the victim file was written";
        EXPECT_TRUE(HardeningWorkspace::entries(victimDir).empty()) << "something was written into the victim "
                                                                       "directory";
        EXPECT_FALSE(HardeningWorkspace::exists(ghost)) << "a dangling link was written through";
    }

    HardeningWorkspace ws;
    std::string victim, victimDir, ghost;
    struct timespec victimTime {};
    std::map<std::string, Planted> planted;
};

TEST_F(HardeningTempDirTest, WholeRunAmongPlantedEntriesWritesThroughNone) {
#ifndef HELLO_SETUP
    GTEST_SKIP() << "the example installer (hello-setup.bin) was not built: no javac, jar or verify class";
#else
    std::string jdk = HardeningWorkspace::firstJdk();
    if (jdk.empty())
        GTEST_SKIP() << "no JDK under /usr/lib/jvm to run the example installer on";
    plant();
    std::string dest = ws.dir().file("dest");
    ::mkdir(dest.c_str(), 0700);
    ProcessResult r = ws.run(HELLO_SETUP, {"-qf:javahome", jdk, "--dest", dest});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(HardeningWorkspace::exists(dest + "/hello-installed.txt")) << r.out;
    expectUntouched();
#endif
}

TEST_F(HardeningTempDirTest, SearchAndLaunchAmongPlantedEntriesWriteThroughNone) {
    // A run that writes temporary files of every kind without a JVM: the
    // verify class extracted and a search that finds nothing, then the class
    // path archives for a launch with the launcher's own descriptor.
    const TempDir& d = ws.dir();
    std::string launcher = ws.pack("setup.bin", {
        "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  FIND_JVM 0 0\n  ILAUNCH 1 0\n/:\n"),
        "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  /bin/echo launched %CP%()\n"),
        "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/none\nJVM_PROPERTIES:  java.version=...\n"
                                        "PATH_HINT:  " + d.file("nojvm") + "\nCLASSPATH_SEPARATOR:  :\n"),
        "classpath=" + d.write("app.jar", "app"),
        "verifyclass=" + d.write("JVMVerify.class", "class"),
    });
    plant();
    ProcessResult r = ws.run(launcher, {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("launched " + ws.tmp() + "/qfj"), std::string::npos) << r.out;
    expectUntouched();
}

TEST_F(HardeningTempDirTest, TemporaryDirectoryWithBlanksServesAWholeRun) {
    // The temporary directory's path reaches the command lines of the
    // verification and of the installer (its class path archive).
#ifndef HELLO_SETUP
    GTEST_SKIP() << "the example installer (hello-setup.bin) was not built: no javac, jar or verify class";
#else
    std::string jdk = HardeningWorkspace::firstJdk();
    if (jdk.empty())
        GTEST_SKIP() << "no JDK under /usr/lib/jvm to run the example installer on";
    std::string spaced = ws.dir().file("my temp  dir");
    ::mkdir(spaced.c_str(), 0700);
    std::string dest = ws.dir().file("dest");
    ::mkdir(dest.c_str(), 0700);
    ProcessOptions options;
    options.setEnv["TMPDIR"] = spaced;
    ProcessResult r = ws.run(HELLO_SETUP, {"-qf:javahome", jdk, "--dest", dest}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(HardeningWorkspace::exists(dest + "/hello-installed.txt")) << r.out;
    EXPECT_TRUE(HardeningWorkspace::entries(spaced).empty());
#endif
}

// The launcher's own temporary directories are new and private; a link that
// appeared in one all the same (planted between its creation and the write)
// is refused, never followed.
TEST_F(HardeningTempDirTest, LinkPlantedInsideAnExtractionDirectoryIsRefused) {
    std::string launcherFile = ws.dir().file("inproc.bin");
    LauncherFileFixture::writeFile(launcherFile, LauncherFileFixture::build({{3, 1, "app.jar", "payload"}}, "program"));
    const SString savedLauncher = Launcher::getLauncherFileName();
    Launcher::setLauncherFileName(SString(launcherFile.c_str()));
    PlatformImpl::resetForTesting();
    PlatformImpl::setSilent(true);
    PlatformImpl::setSystemTempDir(SString(ws.tmp().c_str()));
    Launcher::inputFiles().reset();
    Launcher::inputFiles().load(false);

    SString dir = PlatformImpl::createTempSubDirectory();
    ASSERT_EQ(::symlink(victim.c_str(), (dir.str() + "/app.jar").c_str()), 0);
    try {
        Launcher::inputFiles().getFileAt(0)->extract(dir);
        ADD_FAILURE() << "extracted through a symbolic link";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "Unable to create file " + dir.str() +
                                         "/app.jar: it is a symbolic link, which extraction never writes through.");
    }
    // The end of the run removes the directory with the link, not the victim.
    PlatformImpl::cleanup();
    EXPECT_FALSE(HardeningWorkspace::exists(dir.str()));
    EXPECT_EQ(TempDir::read(victim), "precious");

    Launcher::inputFiles().reset();
    Launcher::setLauncherFileName(savedLauncher);
    PlatformImpl::resetForTesting();
}

}  // namespace
