// A temporary directory on a file system mounted noexec (a tmpfs in a mount
// namespace of this test process) when the launcher has an embedded JVM
// installer to run: chosen from TMPDIR, it gives way to /var/tmp, with a log
// line; chosen with -qf:tempdir, the run stops before writing anything there,
// with a message that names the directory and -qf:tempdir.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hardening_workspace.h"
#include "testing/private_mount.h"
#include "testing/temp_dir.h"

namespace {

bool allowsPrograms(const std::string& path) {
    std::string probe = path + "/endings-probe-XXXXXX";
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::chmod(name.data(), 0700);
    bool allowed = ::access(name.data(), X_OK) == 0;
    ::unlink(name.data());
    return allowed;
}

class EndingsTempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(noexec().c_str(), 0700);
        std::string error;
        mount = PrivateMount::tmpfs(noexec(), "size=1m", MS_NOEXEC, error);
        if (!mount)
            GTEST_SKIP() << "needs root and mount namespaces for a noexec tmpfs: " << error;
        // The embedded JVM installer tells where it ran, by its working
        // directory, which is the directory it was written to.
        const TempDir& d = ws.dir();
        launcher = ws.pack("setup.bin", {
            "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  INSTALL_JVM 0\n/:\n"),
            "jvminstaller=" + d.write("jre.bin", "#!/bin/sh\npwd > '" + ranIn() + "'\n"),
        });
    }

    std::string noexec() const { return ws.dir().file("noexec"); }
    std::string ranIn() const { return ws.dir().file("ran-in"); }
    std::string log() const { return ws.dir().file("setup.log"); }

    HardeningWorkspace ws;
    std::unique_ptr<PrivateMount> mount;
    std::string launcher;
};

TEST_F(EndingsTempDirTest, ANoexecTmpdirGivesWayToVarTmpForTheJVMInstaller) {
    if (!allowsPrograms("/var/tmp"))
        GTEST_SKIP() << "programs cannot run from /var/tmp on this machine";
    ProcessOptions options;
    options.setEnv["TMPDIR"] = noexec();
    ProcessResult r = ws.run(launcher, {"-qf:log", log()}, options);
    EXPECT_EQ(r.err, "");
    std::string dir = TempDir::read(ranIn());
    EXPECT_EQ(dir.rfind("/var/tmp/qfj", 0), 0u) << "the installer ran in " << dir << r.out << r.err;
    EXPECT_FALSE(dir.empty() || HardeningWorkspace::exists(dir.substr(0, dir.size() - 1))) << dir << " was left";
    EXPECT_TRUE(HardeningWorkspace::entries(noexec()).empty());
    std::vector<std::string> lines = TempDir::logLines(log());
    const std::string fallback = "WARNING: The temporary directory " + noexec() +
                                 " is not used for programs: its file system does not let them run; using /var/tmp/";
    EXPECT_NE(std::find(lines.begin(), lines.end(), fallback), lines.end()) << TempDir::read(log());
}

TEST_F(EndingsTempDirTest, ANoexecTempdirOptionStopsTheRunBeforeWritingThere) {
    ProcessResult r = ws.run(launcher, {"-qf:tempdir", noexec()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, "Programs cannot run in the temporary directory " + noexec() +
                         ": its file system does not allow it. Use -qf:tempdir to choose a directory on a file "
                         "system where programs can run.\n");
    EXPECT_FALSE(HardeningWorkspace::exists(ranIn())) << "the installer ran";
    EXPECT_EQ(HardeningWorkspace::join(HardeningWorkspace::entries(noexec())), "");
    EXPECT_TRUE(HardeningWorkspace::entries(ws.tmp()).empty());
}

} // namespace
