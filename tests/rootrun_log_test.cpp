// The log of a run as root against what the user nobody can plant: a link,
// a FIFO or a file of their own at the -qf:log path, and directory names
// that the disk scan finds holding a line break followed by a password file
// line. The log is never written through anything planted, the run goes on
// without it and says so once, no name starts a log line of its own, and a
// normal run still logs. Needs root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "hardening_workspace.h"
#include "rootrun_scan_root.h"

namespace {

// The line that names found by the scan tried to add to a password file.
const std::string kEvil = "evil::0:0::/root:/bin/sh";

std::string refusal(const std::string& path) {
    return "The log file " + path + " is not used: it is a symbolic link, not a regular file, or belongs to "
                                    "another user.\n";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class RootRunLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: the log's ownership rule applies to runs as root, and the other user "
                            "(nobody) is made from root";
        // A sticky directory open to everyone, as /tmp is, where nobody can
        // plant things under the name root will log to.
        ::chmod(ws.dir().path().c_str(), 0755);
        ::mkdir(shared().c_str(), 01777);
        ::chmod(shared().c_str(), 01777);
        // A JVM stand-in of root's own, named by the descriptor's hint: the
        // search the runs do succeeds, and logs as it goes.
        home = ws.dir().file("jdk");
        std::filesystem::create_directories(home + "/bin");
        ws.dir().write("jdk/bin/java", "#!/bin/sh\nprintf '%s\\n' 1739021872 Logged\n");
        ::chmod((home + "/bin/java").c_str(), 0755);
        const std::string descriptor =
            ws.dir().write("logged.jvm", "DESC: Logged\nJVM_EXE: bin/java\nCLASSPATH: \"-classpath \"\n"
                                         "CLASSPATH_SEPARATOR: :\nJVM_PROPERTIES: java.vendor=Logged\n"
                                         "PATH_HINT: " + home + "\n");
        input = ws.dir().write("in.tag", "ACTION: SEARCH\nJVM: " + descriptor +
                                             "\nVERIFY_CLASS_DIR: \"\"\"/verify\"\"\"\nVERIFY_CLASS_NAME: Verify\n");
    }

    std::string shared() const { return ws.dir().file("shared"); }

    // The bare launcher searching as the input file says, logging to `log`;
    // a run that hangs is ended after a minute (status 124).
    ProcessResult searchWithLog(const std::string& log) const {
        return ws.run("/usr/bin/timeout", {"60", launcherBinary(), "-qf:log", log, "-qf:in", input});
    }

    // The search's own result lines.
    std::string found() const { return "1\n" + home + "\n"; }

    HardeningWorkspace ws;
    std::string home;
    std::string input;
};

TEST_F(RootRunLogTest, WhatAnotherUserPlantsAtTheLogPathIsNeverWrittenAndTheRunGoesOn) {
    const std::string log = shared() + "/install.log";
    const std::string copy = ws.dir().write("passwd.copy", TempDir::read("/etc/passwd"));
    const std::string notYet = ws.dir().file("created-by-root");
    struct Row {
        const char* what;
        std::function<bool()> plant;            // run as nobody
        std::function<void()> untouched;        // what must still hold afterwards
    };
    const std::vector<Row> rows = {
        // a link to a copy of the password file: root must not append to it
        {"link to a file",
         [&] { return ::symlink(copy.c_str(), log.c_str()) == 0; },
         [&] { EXPECT_EQ(TempDir::read(copy), TempDir::read("/etc/passwd")); }},
        // a link to a name not there yet: root must not create it
        {"link to a new name",
         [&] { return ::symlink(notYet.c_str(), log.c_str()) == 0; },
         [&] { EXPECT_FALSE(HardeningWorkspace::exists(notYet)); }},
        // a FIFO nobody reads: opening it must not stall the run
        {"fifo",
         [&] { return ::mkfifo(log.c_str(), 0666) == 0; },
         [&] {
             struct stat st;
             ASSERT_EQ(::lstat(log.c_str(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        // a file of their own, which they could read, truncate or swap at will
        {"file of their own",
         [&] {
             std::ofstream(log) << "nobody's own\n";
             return HardeningWorkspace::exists(log);
         },
         [&] { EXPECT_EQ(TempDir::read(log), "nobody's own\n"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ::unlink(log.c_str());
        ASSERT_TRUE(asNobody(row.plant));
        ProcessResult r = searchWithLog(log);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Said once, before the result lines, which follow as usual.
        EXPECT_EQ(r.out.rfind(refusal(log), 0), 0u) << r.out;
        EXPECT_EQ(occurrences(r.out, "The log file "), 1u) << r.out;
        EXPECT_EQ(r.out.substr(refusal(log).size()).rfind(found(), 0), 0u) << r.out;
        row.untouched();
    }
}

TEST_F(RootRunLogTest, AFifoWithAReaderGetsNothing) {
    const std::string log = shared() + "/install.log";
    ASSERT_TRUE(asNobody([&] { return ::mkfifo(log.c_str(), 0666) == 0; }));
    UniqueFd reader(::open(log.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader.valid());
    ProcessResult r = searchWithLog(log);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(refusal(log), 0), 0u) << r.out;
    char byte;
    EXPECT_LE(::read(reader.get(), &byte, 1), 0);
}

TEST_F(RootRunLogTest, ANormalRunLogsAsBeforeIntoALogOnlyRootCanRead) {
    // A launcher file whose instructions launch /bin/echo as the installer.
    const TempDir& d = ws.dir();
    const std::string setup =
        ws.pack("setup.bin", {"instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n"),
                              "launchscript=" + d.write("setup.ls", "COMMAND:  /bin/echo launched\n"),
                              "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n")});
    // Once in a fresh name in the shared directory, once in root's own
    // directory; each run starts with its separator line.
    for (const std::string& log : {shared() + "/setup.log", ws.dir().file("setup.log")}) {
        SCOPED_TRACE(log);
        for (int run = 1; run <= 2; ++run) {
            ProcessResult r = ws.run(setup, {"-qf:log", log});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out.find("The log file "), std::string::npos) << r.out;
        }
        struct stat st;
        ASSERT_EQ(::lstat(log.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, 0u);
        const std::vector<std::string> lines = TempDir::logLines(log);
        const std::string text = TempDir::read(log);
        EXPECT_EQ(text.rfind("------------------\n", 0), 0u) << text;
        EXPECT_EQ(occurrences(text, "------------------\n"), 2u) << text;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Executing launch script command: /bin/echo launched in "
                                                         "working directory " + ws.dir().path()),
                  2)
            << text;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "launched"), 2) << text;
    }
}

TEST_F(RootRunLogTest, NamesWithLineBreaksFoundByTheScanNeverStartALogLine) {
    ScanRoot root;
    if (!root.problem().empty())
        GTEST_SKIP() << root.problem();
    // Root's log is (a copy of) the password file, as in the review that
    // found a line of the attacker's choice appended to it.
    root.write("/etc/passwd", TempDir::read("/etc/passwd"));
    root.descriptor("/scan.jvm", "Race");
    root.write("/in.tag", "LOGFILE: /etc/passwd\nACTION: SEARCH_ALL\nJVM: /scan.jvm\n"
                          "VERIFY_CLASS_DIR: \"\"\"/verify\"\"\"\nVERIFY_CLASS_NAME: Verify\n");
    // nobody's names: a line break followed by the line, and a carriage
    // return with a terminal escape that would wipe the line shown.
    root.makeDir("/scan", 0755, kNobody);
    const std::string forged = "/scan/x\n" + kEvil + "/bin/java";
    const std::string wiping = "/scan/z\r\x1b[2K/bin/java";
    ASSERT_TRUE(asNobody([&] {
        for (const std::string& exe : {forged, wiping}) {
            std::filesystem::create_directories(std::filesystem::path(root.host(exe)).parent_path());
            std::ofstream(root.host(exe)) << ScanRoot::fakeJava("/won", "won", "Race");
            ::chmod(root.host(exe).c_str(), 0755);
        }
        return true;
    }));
    // Root's own directory of that name holds a JVM stand-in that would verify.
    const std::string rootOwn = "/opt/y\n" + kEvil + "/bin/java";
    root.makeDir(std::filesystem::path(rootOwn).parent_path().string());
    root.write(rootOwn, ScanRoot::fakeJava("/ran", "ran", "Race"), 0755);

    ProcessResult r = root.run({"-qf:in", "/in.tag"});
    // None of them may run, so no JVM is found, and the status says so.
    EXPECT_EQ(r.status, 83) << r.err;
    EXPECT_FALSE(root.exists("/won"));
    const std::vector<std::string> lines = root.lines("/etc/passwd");
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind(kEvil, 0), 0u) << "a log line starts with the forged line";
    // The names are there, escaped, each on the line of its own message.
    const std::string text = TempDir::read(root.host("/etc/passwd"));
    EXPECT_EQ(text.rfind(TempDir::read("/etc/passwd"), 0), 0u) << "the original lines are kept";
    EXPECT_NE(text.find("Not verifying /scan/x\\n" + kEvil + " found by the disk scan: /scan is not owned by root "
                                                  "but by nobody (uid 65534)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Not verifying /scan/z\\r\\x1B[2K found by the disk scan: /scan is not owned by root "
                        "but by nobody (uid 65534)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/opt/y\\n" + kEvil), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

} // namespace
