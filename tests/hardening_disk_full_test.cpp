// A full disk: a 1 MiB tmpfs, mounted in a private mount namespace
// (unshare -m) for one run, as the launcher's temporary directory or as the
// directory -qf:extract writes into. Files that cannot fit stop the run before
// anything is written there, with a message that says where, how much is
// needed and how much is free; space that runs out during the write stops it
// with the disk space message. Either way the status is 1 and nothing is left
// in the temporary directory. Needs root (or the right to make mount
// namespaces).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "hardening_workspace.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

const std::string kDiskFull = "Error writing file = " + std::to_string(ENOSPC) +
                              " There may not be enough temporary disk space. Try using -qf:tempdir to use a "
                              "temporary directory on a partition with more disk space.";

// What the check before writing says when the files need `needed` bytes in
// `where`, a 1 MiB tmpfs that holds nothing yet.
std::string noRoom(const std::string& where, unsigned long long needed, const std::string& remedy) {
    return "There is not enough free space in " + where + " for the files to unpack. Needed: " +
           std::to_string(needed) + " bytes. Free: " + std::to_string(1024 * 1024) + " bytes. " + remedy;
}
const std::string kUseTempDir = "Use -qf:tempdir to choose a temporary directory on a file system with more free space.";
const std::string kUseOtherDirectory =
    "Run -qf:extract again from a directory on a file system with more free space.";

// Mounts a 1 MiB tmpfs on $MOUNT, optionally enters it, runs the command,
// and lists what is left in $MOUNT into $LISTING before the mount goes away
// with the namespace. Status 97: the mount itself failed.
const char kInNamespace[] = "mount -t tmpfs -o size=1m tmpfs \"$MOUNT\" || exit 97\n"
                            "if [ -n \"$ENTER\" ]; then cd \"$MOUNT\" || exit 98; fi\n"
                            "\"$@\"\n"
                            "status=$?\n"
                            "ls -A \"$MOUNT\" > \"$LISTING\"\n"
                            "exit $status\n";

// Deterministic bytes that no file system can compress away.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned long x = 88172645463325252UL;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return bytes;
}

class HardeningDiskFullTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(mount().c_str(), 0755);
        ProcessResult probe = runProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", kInNamespace, "sh", "/bin/true"},
                                         namespaceOptions(false));
        if (probe.status != 0)
            GTEST_SKIP() << "needs root and mount namespaces to mount a private tmpfs (unshare -m ... mount -t "
                            "tmpfs failed with status "
                         << probe.status << ": " << probe.err << ")";
    }

    std::string mount() const { return ws.dir().file("full"); }
    std::string listing() const { return ws.dir().file("listing"); }

    ProcessOptions namespaceOptions(bool enter) const {
        ProcessOptions options;
        options.cwd = ws.work();
        options.setEnv = {{"MOUNT", mount()}, {"LISTING", listing()}, {"LANG", "C"}, {"TMPDIR", ws.tmp()}};
        if (enter)
            options.setEnv.emplace("ENTER", "1");
        return options;
    }

    // Runs the launcher file with `args` in a private namespace with the
    // small tmpfs mounted; `tmpdirOnMount` makes the tmpfs its TMPDIR,
    // `enter` its working directory.
    ProcessResult runFull(const std::string& launcherFile, const std::vector<std::string>& args, bool tmpdirOnMount,
                          bool enter) const {
        std::vector<std::string> argv{"/usr/bin/unshare", "-m", "/bin/sh", "-c", kInNamespace, "sh", launcherFile};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options = namespaceOptions(enter);
        if (tmpdirOnMount)
            options.setEnv["TMPDIR"] = mount();
        return runProcess(argv, options);
    }

    // A launcher whose instructions launch with its own descriptor through a
    // script that puts the class path archives (a small one, then 2 MiB) on
    // the command line: the launch extracts them into a temporary directory.
    std::string packLauncher() const {
        const TempDir& d = ws.dir();
        return ws.pack("setup.bin", {
            "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
            "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  /bin/echo launched %CP%()\n"),
            "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n"),
            "classpath=" + d.write("small.jar", "small"),
            "classpath=" + d.write("big.jar", noise(2 * 1024 * 1024)),
            "verifyclass=" + d.write("JVMVerify.class", "class"),
        });
    }

    HardeningWorkspace ws;
};

TEST_F(HardeningDiskFullTest, ExtractionForTheLaunchThatCannotFitWritesNothing) {
    // 2 MiB of class path for a 1 MiB tmpfs: the page of small.jar, the 2 MiB
    // of big.jar and the page of the new directory.
    const unsigned long long page = static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    const unsigned long long needed = 2 * 1024 * 1024 + 2 * page;
    std::string launcher = packLauncher();
    // The tmpfs as TMPDIR, and as -qf:tempdir with TMPDIR elsewhere.
    for (bool viaOption : {false, true}) {
        SCOPED_TRACE(viaOption ? "-qf:tempdir" : "TMPDIR");
        std::vector<std::string> args;
        if (viaOption)
            args = {"-qf:tempdir", mount()};
        ProcessResult r = runFull(launcher, args, !viaOption, false);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(r.err, noRoom(mount(), needed, kUseTempDir) + "\n");
        EXPECT_EQ(r.out.find("launched"), std::string::npos) << "the installer ran: " << r.out;
        EXPECT_EQ(TempDir::read(listing()), "") << "written before the check";
        EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
    }
}

TEST_F(HardeningDiskFullTest, QfExtractThatCannotFitWritesNothing) {
    // Every embedded file: four tag files and the verify class of a page
    // each, small.jar's page and big.jar's 2 MiB.
    const unsigned long long page = static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    std::string launcher = packLauncher();
    ProcessResult r = runFull(launcher, {"-qf:extract"}, false, true);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, "Unable to extract embedded files from the launcher. " +
                         noRoom(mount(), 2 * 1024 * 1024 + 5 * page, kUseOtherDirectory) + "\n");
    // Not a file, not even input.tag: the extraction did not begin.
    EXPECT_EQ(TempDir::read(listing()), "") << "written before the check";
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty())
        << "left in the temporary directory: " << HardeningWorkspace::join(HardeningWorkspace::entries(ws.tmp()));
}

TEST_F(HardeningDiskFullTest, QfExtractReportsAnInputTagTheFullDiskCutShort) {
    // Every embedded file fits, filling the tmpfs to its last page, so the
    // check before writing lets the extraction go ahead; only input.tag,
    // which the launcher makes up as it goes and writes last, finds no room:
    // the space runs out during the write, and the write's error must stop
    // the run rather than pass for written.
    const long page = ::sysconf(_SC_PAGESIZE);
    const TempDir& d = ws.dir();
    std::string launcher = ws.pack("exact.bin", {
        "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
        "launchscript=" + d.write("setup.ls", "COMMAND:  /bin/echo launched %CP%()\n"),
        "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\n"),
        // Five files of one page each, and the rest of the 1 MiB.
        "classpath=" + d.write("fill.jar", noise(static_cast<std::size_t>(1024 * 1024 - 5 * page))),
        "classpath=" + d.write("small.jar", "small"),
        "verifyclass=" + d.write("JVMVerify.class", "class"),
    });
    ProcessResult r = runFull(launcher, {"-qf:extract"}, false, true);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, "Unable to extract embedded files from the launcher. " + kDiskFull + "\n");
    std::string left = TempDir::read(listing());
    EXPECT_NE(left.find("small.jar\n"), std::string::npos) << left;
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
}

TEST_F(HardeningDiskFullTest, RoomEnoughRunsTheLaunchAndLeavesNothing) {
    // The same launcher with the archives small enough: the control case,
    // showing that the failures above come from the full disk alone.
    const TempDir& d = ws.dir();
    std::string launcher = ws.pack("fits.bin", {
        "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
        "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  /bin/echo launched %CP%()\n"),
        "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n"),
        "classpath=" + d.write("small.jar", "small"),
        "classpath=" + d.write("medium.jar", noise(256 * 1024)),
        "verifyclass=" + d.write("JVMVerify.class", "class"),
    });
    ProcessResult r = runFull(launcher, {}, true, false);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("launched " + mount() + "/qfj"), std::string::npos) << r.out;
    EXPECT_EQ(TempDir::read(listing()), "");
}

}  // namespace
