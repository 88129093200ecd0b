#include "launchscript/companion_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log.h"
#include "testing/temp_dir.h"

namespace {

// Owners in the table: root, the launcher file's owner (a user id no account
// has, so nothing else can be it), and another user.
const uid_t kRoot = 0;
const uid_t kLauncherOwner = 4242;
const uid_t kOther = 65534;

enum Kind { REGULAR, SYMLINK_TO_TRUSTED, FIFO, DIRECTORY, MISSING };

struct TrustCase {
    const char* comment;
    Kind kind;
    uid_t fileOwner;
    mode_t fileMode;
    uid_t dirOwner;
    mode_t dirMode;
    const char* reason; // empty: trusted; null: missing (no reason either)
};

class CompanionFileTest : public ::testing::TestWithParam<TrustCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "companion file owners are set with chown, which needs root";
    }

    // The directory "d" with the companion file "setup.cp" of the case.
    std::string make(const TrustCase& c) {
        const std::string d = dir.file("d");
        const std::string path = d + "/setup.cp";
        EXPECT_EQ(mkdir(d.c_str(), 0700), 0);
        switch (c.kind) {
        case REGULAR:
            dir.write("d/setup.cp", "a.jar\nb.jar\n");
            EXPECT_EQ(chmod(path.c_str(), c.fileMode), 0);
            EXPECT_EQ(chown(path.c_str(), c.fileOwner, 0), 0);
            break;
        case SYMLINK_TO_TRUSTED:
            dir.write("trusted.cp", "a.jar\n");
            EXPECT_EQ(symlink(dir.file("trusted.cp").c_str(), path.c_str()), 0);
            EXPECT_EQ(lchown(path.c_str(), c.fileOwner, 0), 0);
            break;
        case FIFO:
            EXPECT_EQ(mkfifo(path.c_str(), c.fileMode), 0);
            EXPECT_EQ(chown(path.c_str(), c.fileOwner, 0), 0);
            break;
        case DIRECTORY:
            EXPECT_EQ(mkdir(path.c_str(), c.fileMode), 0);
            EXPECT_EQ(chown(path.c_str(), c.fileOwner, 0), 0);
            break;
        case MISSING:
            break;
        }
        EXPECT_EQ(chown(d.c_str(), c.dirOwner, 0), 0);
        EXPECT_EQ(chmod(d.c_str(), c.dirMode), 0);
        return path;
    }

    TempDir dir;
};

TEST_P(CompanionFileTest, OpensOnlyWhatNoOtherUserCanHaveWritten) {
    const TrustCase& c = GetParam();
    const std::string path = make(c);
    SString reason("stale");
    UniqueFd fd = CompanionFile::openTrusted(SString(path.c_str()), kLauncherOwner, reason);
    if (c.reason && *c.reason == '\0') {
        EXPECT_TRUE(fd.valid()) << c.comment << ": " << reason.c_str();
        EXPECT_EQ(reason, "") << c.comment;
        return;
    }
    EXPECT_FALSE(fd.valid()) << c.comment;
    const std::string expected = c.reason ? std::string(c.reason) : std::string();
    // The directory's name is part of some reasons.
    std::string got = reason.str();
    const std::string d = dir.file("d");
    for (std::string::size_type at = got.find(d); at != std::string::npos; at = got.find(d))
        got.replace(at, d.size(), "<dir>");
    EXPECT_EQ(got, expected) << c.comment;
}

const char kOthersOwn[] = "it is owned by user id 65534, neither root nor the owner of the launcher file";
const char kOthersOwnDir[] =
    "its directory <dir> is owned by user id 65534, neither root nor the owner of the launcher file";

INSTANTIATE_TEST_SUITE_P(
    Table, CompanionFileTest,
    ::testing::Values(
        // Root's file in root's private directory.
        TrustCase{"root in root's directory", REGULAR, kRoot, 0644, kRoot, 0755, ""},
        // The launcher owner's file in the launcher owner's directory.
        TrustCase{"launcher owner's", REGULAR, kLauncherOwner, 0600, kLauncherOwner, 0700, ""},
        // Root's file in a shared sticky directory such as /tmp: others cannot replace it.
        TrustCase{"sticky shared directory", REGULAR, kRoot, 0644, kRoot, 01777, ""},
        // A file that another user wrote, even in a safe directory.
        TrustCase{"another user's file", REGULAR, kOther, 0644, kRoot, 0755, kOthersOwn},
        // Another user's file planted in a shared sticky directory (the attack).
        TrustCase{"planted in /tmp", REGULAR, kOther, 0644, kRoot, 01777, kOthersOwn},
        // A trusted owner's file that others may write.
        TrustCase{"group-writable", REGULAR, kRoot, 0664, kRoot, 0755, "it is writable by group or others"},
        TrustCase{"world-writable", REGULAR, kLauncherOwner, 0606, kRoot, 0755, "it is writable by group or others"},
        // A directory others may change without the sticky bit: they could replace the file.
        TrustCase{"shared directory, not sticky", REGULAR, kRoot, 0644, kRoot, 0777,
                  "its directory <dir> is writable by group or others and not sticky"},
        TrustCase{"group-writable directory", REGULAR, kRoot, 0644, kLauncherOwner, 0770,
                  "its directory <dir> is writable by group or others and not sticky"},
        // A sticky directory of another user: its owner may still replace entries.
        TrustCase{"another user's sticky directory", REGULAR, kRoot, 0644, kOther, 01777, kOthersOwnDir},
        TrustCase{"another user's private directory", REGULAR, kRoot, 0644, kOther, 0700, kOthersOwnDir},
        // A link is never followed, even to a trusted file.
        TrustCase{"symbolic link", SYMLINK_TO_TRUSTED, kRoot, 0777, kRoot, 0755, "it is a symbolic link"},
        // A FIFO would block the run until someone writes to it.
        TrustCase{"FIFO", FIFO, kRoot, 0600, kRoot, 0755, "it is not a regular file"},
        TrustCase{"directory", DIRECTORY, kRoot, 0755, kRoot, 0755, "it is not a regular file"},
        // No file: nothing to say.
        TrustCase{"missing", MISSING, kRoot, 0, kRoot, 0755, nullptr},
        TrustCase{"missing in a shared directory", MISSING, kRoot, 0, kOther, 0777, nullptr}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return "Row" + std::to_string(info.index); });

class CompanionFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::resetForTesting();
        Log::setFileName(SString(log.c_str()));
    }
    void TearDown() override { Log::resetForTesting(); }

    TempDir dir;
    std::string log = dir.file("run.log");
};

TEST_F(CompanionFileReadTest, TrustedFileGivesItsLines) {
    std::string path = dir.write("setup.ja", "-Xmx64m\n  -Da=b c  \r\n\nlast");
    std::vector<SString> lines = CompanionFile::readLines(SString(path.c_str()), geteuid());
    std::vector<std::string> got;
    for (const SString& line : lines)
        got.push_back(line.str());
    EXPECT_EQ(got, (std::vector<std::string>{"-Xmx64m", "-Da=b c", "", "last"}));
    EXPECT_EQ(TempDir::read(log), "");
}

TEST_F(CompanionFileReadTest, MissingFileGivesNothingAndNoLogLine) {
    EXPECT_TRUE(CompanionFile::readLines(SString(dir.file("setup.sp").c_str()), geteuid()).empty());
    EXPECT_EQ(TempDir::read(log), "");
}

TEST_F(CompanionFileReadTest, UntrustedFileGivesNothingAndTheLogSaysWhy) {
    std::string path = dir.write("setup.cp1", "$(id > x)\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_TRUE(CompanionFile::readLines(SString(path.c_str()), geteuid()).empty());
    EXPECT_EQ(TempDir::logLines(log), std::vector<std::string>{"WARNING: Companion file " + path +
                                                                " is not used: it is writable by group or others"});
}

} // namespace
