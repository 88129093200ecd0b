// Temporary directory, cleanup lists and the small file and environment
// services of PlatformImpl.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "log/log.h"
#include "platform/platform_impl.h"
#include "testing/private_mount.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {
// Uses lstat, so a symbolic link counts as present even when its target is gone; the link tests
// below depend on that to tell a link apart from its target.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Keeps only the permission and special bits (07777) and gives 0 for a path lstat cannot read, so
// a missing path never matches an expected mode such as 0700.
mode_t permissions(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Everything after the last slash. With no slash, rfind gives npos, and npos + 1 wraps to 0, so
// the whole string comes back: "/d/qfjAb12Cd" gives "qfjAb12Cd", "abc" gives "abc".
std::string baseName(const SString& path) {
    const std::string& p = path.str();
    return p.substr(p.rfind('/') + 1);
}

// Everything before the last slash, so "/d/qfjAb12Cd" gives "/d". Created names are compared with
// this to show that exactly one slash joins the temporary directory and the new name.
std::string directoryOf(const SString& path) {
    const std::string& p = path.str();
    return p.substr(0, p.rfind('/'));
}

// Checked here without the code under test.
bool allowsPrograms(const std::string& path) {
    // Reads ST_NOEXEC straight from statvfs, so the skip conditions do not depend on
    // FileSystemInfo, which is the class these tests exercise.
    struct statvfs st;
    return statvfs(path.c_str(), &st) == 0 && (st.f_flag & ST_NOEXEC) == 0;
}


} // namespace

// getSystemTempDirectory caches its choice in a static member. The fixture calls resetForTesting
// before and after each test so that one test's choice does not decide the next one.
class PlatformImplFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformImpl::resetForTesting();
        // Warnings go to a file inside the test's own directory, so each test can compare the
        // exact lines with TempDir::logLines.
        Log::setFileName(SString(m_log));
    }
    void TearDown() override {
        // The log is detached here, before the members are destroyed and m_dir with the log file
        // goes away.
        Log::setFileName("");
        PlatformImpl::resetForTesting();
    }

    TempDir m_dir;
    // Members are initialised in declaration order, so m_dir exists by the time this initialiser
    // builds a path inside it.
    std::string m_log = m_dir.file("launcher.log");
};

TEST_F(PlatformImplFilesTest, DefaultTempDirectoryIsVarTmpWithoutTmpdir) {
    // With TMPDIR unset, getenv returns null and isUsableDirectory fails, so the default is cached
    // with its trailing slash.
    ScopedEnv tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/var/tmp/");
}

TEST_F(PlatformImplFilesTest, TmpdirNamingAUsableDirectoryIsUsed) {
    // A usable TMPDIR is stored exactly as read, with no slash appended.
    ScopedEnv tmpdir("TMPDIR", m_dir.path().c_str());
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), m_dir.path().c_str());
}

TEST_F(PlatformImplFilesTest, TmpdirNamingNoDirectoryFallsBackToVarTmp) {
    std::string file = m_dir.write("plain", "x");
    // Each row fails a different check in isUsableDirectory: stat fails, S_ISDIR fails, or the
    // empty-string test fails. None of them logs anything, because the warning is written only for
    // a real directory with an unusable name.
    const std::string rows[] = {
        m_dir.file("missing"), // nothing there
        file,                  // a regular file
        "",                    // empty
    };
    for (const std::string& value : rows) {
        // This is needed inside the loop because the first row's call caches "/var/tmp/". Without
        // it, the later rows would never read TMPDIR.
        PlatformImpl::resetForTesting();
        ScopedEnv tmpdir("TMPDIR", value.c_str());
        EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/var/tmp/") << value;
    }
}

TEST_F(PlatformImplFilesTest, ExplicitTempDirWinsOverTmpdir) {
    TempDir other;
    ScopedEnv tmpdir("TMPDIR", other.path().c_str());
    // Because m_tempDir is filled before the first getSystemTempDirectory call, TMPDIR is never
    // consulted. createTempFile builds its template from the same value.
    PlatformImpl::setSystemTempDir(SString(m_dir.path()));
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), m_dir.path().c_str());
    SString file = PlatformImpl::createTempFile();
    EXPECT_EQ(directoryOf(file), m_dir.path());
}

TEST_F(PlatformImplFilesTest, ExplicitTempDirIsKeptExactlyAsGiven) {
    // The given path is stored verbatim, so "/tmp" and "/tmp/" stay distinct. The second call
    // replaces the first because /tmp is a directory.
    PlatformImpl::setSystemTempDir("/tmp");
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/tmp");
    PlatformImpl::setSystemTempDir("/tmp/");
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/tmp/");
}

TEST_F(PlatformImplFilesTest, TempDirOptionNamingNoDirectoryIsIgnored) {
    ScopedEnv tmpdir("TMPDIR", nullptr);
    std::string file = m_dir.write("plain", "x");
    // Both paths pass the name check but fail isDirectoryPath, so setSystemTempDir neither throws
    // nor stores them. m_tempDir stays empty, and with TMPDIR unset the default is chosen.
    PlatformImpl::setSystemTempDir(SString(file));
    PlatformImpl::setSystemTempDir(SString(m_dir.file("missing")));
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/var/tmp/");
}

// Which paths can stand between a launch script's double quotes as they are.
TEST_F(PlatformImplFilesTest, PathsSafeInDoubleQuotes) {
    struct Row {
        const char* path;
        bool safe;
    };
    const Row rows[] = {
        {"/var/tmp/", true},                    // the default
        {"/tmp/my dir/x", true},                // a blank
        {"/tmp/it's;a*b?[c]&|<>(){}~!", true},  // literal between double quotes
        {"/tmp/#1%2@3", true},                  // macro delimiters: tokens keep them out of the passes
        {"/tmp/d\xc3\xa9j\xc3\xa0", true},        // non-ASCII
        {"/tmp/a\"b", false},                   // would end the quotes
        {"/tmp/$(id)", false},                  // would run
        {"/tmp/$HOME", false},                  // would expand
        {"/tmp/`id`", false},                   // would run
        {"/tmp/a\\b", false},                   // would escape the next character
        {"/tmp/a\nb", false},                   // would end the line of the command
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlatformImpl::isSafeInDoubleQuotes(row.path), row.safe) << row.path;
}

TEST_F(PlatformImplFilesTest, TmpdirACommandOrTheInstructionsWouldInterpretIsPassedOverWithALogLine) {
    TempDir parent;
    // Each name is a real directory that fails isUsableTempDirName for a different character: a
    // dollar sign, a double quote and an at sign.
    const char* const names[] = {
        "t $(touch ran)", // would run between the launch script's quotes
        "t\"q",           // would end them
        "t@S1@",          // the generated descriptor's path in S2 would read as a reference
    };
    for (const char* name : names) {
        PlatformImpl::resetForTesting();
        ::unlink(m_log.c_str());
        const std::string bad = parent.file(name);
        ASSERT_EQ(mkdir(bad.c_str(), 0700), 0);
        ScopedEnv tmpdir("TMPDIR", bad.c_str());
        // The second call finds m_tempDir filled and returns it without checking TMPDIR again,
        // which is why exactly one warning line is expected.
        EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/var/tmp/");
        // Said once, when the directory is chosen.
        EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/var/tmp/");
        // The expected line contains the path exactly as created, since none of these names holds
        // a control character.
        EXPECT_EQ(TempDir::logLines(m_log),
                  std::vector<std::string>{"WARNING: TMPDIR " + bad + " is not used: it holds a double quote, a "
                                           "dollar sign, a backquote, a backslash, an at sign or a line break; "
                                           "using /var/tmp/"});
    }
}

TEST_F(PlatformImplFilesTest, TmpdirWithBlanksAndOtherCharactersIsUsed) {
    TempDir parent;
    // Blanks, a single quote, a semicolon, a hash, a percent sign and an asterisk are none of the
    // characters either check rejects, so TMPDIR is kept and nothing is logged.
    const std::string odd = parent.file("t m'p;#1%2*");
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    ScopedEnv tmpdir("TMPDIR", odd.c_str());
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), odd.c_str());
    SString created = PlatformImpl::createTempSubDirectory();
    EXPECT_EQ(directoryOf(created), odd);
    EXPECT_EQ(TempDir::read(m_log), "");
}

TEST_F(PlatformImplFilesTest, TempDirOptionACommandWouldInterpretIsRefusedWithTheConsoleText) {
    // LANG is fixed so that the catalog text compared below is the one expected.
    ScopedEnv lang("LANG", "C");
    ScopedEnv tmpdir("TMPDIR", nullptr);
    const std::string bad = m_dir.file("a\"b");
    ASSERT_EQ(mkdir(bad.c_str(), 0700), 0);
    try {
        PlatformImpl::setSystemTempDir(SString(bad));
        FAIL() << "no error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "The temporary directory " + bad + " cannot be used: its path holds a double "
                                     "quote, a dollar sign, a backquote, a backslash, an at sign or a line break.");
    }
    // The exception is thrown before anything is stored, so the choice still comes from the
    // defaults.
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), "/var/tmp/");
    // Refused whether or not it names a directory: the option asked for it.
    EXPECT_THROW(PlatformImpl::setSystemTempDir(SString(m_dir.file("missing $x"))), LauncherException);
    EXPECT_THROW(PlatformImpl::setSystemTempDir(SString(m_dir.path() + "/a@b")), LauncherException);
}

// Where programs written into the temporary directory can run. Each row
// mounts what it needs in the test's own mount namespace: a noexec tmpfs as
// TMPDIR, and /var/tmp or /tmp seen without the right to run programs.
TEST_F(PlatformImplFilesTest, ATempDirectoryWhereProgramsCannotRunGivesWayToTheNextOneWithALogLine) {
    // The rows expect /var/tmp and /tmp to accept programs unless a row mounts over them, so a
    // host where either one is noexec cannot run this test.
    if (!allowsPrograms("/var/tmp") || !allowsPrograms("/tmp"))
        GTEST_SKIP() << "programs cannot run from /var/tmp or /tmp on this machine";
    ScopedEnv lang("LANG", "C");
    const std::string noexec = m_dir.file("noexec");
    ASSERT_EQ(mkdir(noexec.c_str(), 0700), 0);
    struct Row {
        bool tmpdirSet;       // TMPDIR names the noexec tmpfs (else it is unset)
        bool varTmpNoexec;    // /var/tmp lets no program run
        const char* expected; // the temporary directory for programs
        const char* was;      // the one given up, as the log line names it
    };
    // Traces. Row 1: the candidates are [noexec, /var/tmp/, /tmp/], the current directory matches
    // index 0, so the search starts at 1 and picks /var/tmp/. Row 2: /var/tmp/ fails
    // allowsPrograms, so /tmp/ is picked. Row 3: the candidates are [/var/tmp/, /tmp/], the
    // current directory matches index 0, so /tmp/ is picked.
    const Row rows[] = {
        {true, false, "/var/tmp/", nullptr},  // TMPDIR gives way to the default
        {true, true, "/tmp/", nullptr},       // and the default to /tmp
        {false, true, "/tmp/", "/var/tmp/"},  // the default alone gives way to /tmp
    };
    for (const Row& row : rows) {
        PlatformImpl::resetForTesting();
        ::unlink(m_log.c_str());
        std::string error;
        // The tmpfs is mounted with MS_NOEXEC over the noexec directory. The test is skipped when
        // the mount cannot be made.
        std::unique_ptr<PrivateMount> tmpfs = PrivateMount::tmpfs(noexec, "size=1m", MS_NOEXEC, error);
        if (!tmpfs)
            GTEST_SKIP() << error;
        std::unique_ptr<PrivateMount> varTmp;
        if (row.varTmpNoexec) {
            varTmp = PrivateMount::noexecView("/var/tmp", error);
            ASSERT_TRUE(varTmp) << error;
        }
        ScopedEnv tmpdir("TMPDIR", row.tmpdirSet ? noexec.c_str() : nullptr);
        // The directory getSystemTempDirectory picks first: the tmpfs when TMPDIR names it,
        // otherwise the row's default.
        const std::string was = row.was ? row.was : noexec;
        EXPECT_EQ(PlatformImpl::getSystemTempDirectory().str(), was);

        PlatformImpl::requireProgramsInTempDirectory();

        // Candidates are stored from the constants, so the expected value keeps its trailing
        // slash.
        EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), row.expected) << was;
        EXPECT_EQ(TempDir::logLines(m_log),
                  std::vector<std::string>{"WARNING: The temporary directory " + was +
                                           " is not used for programs: its file system does not let them run; using " +
                                           row.expected});
    }
}

TEST_F(PlatformImplFilesTest, ATempDirectoryWhereProgramsRunIsKeptAndNothingIsLogged) {
    // The test needs a temporary directory that allows programs, so it is skipped when m_dir
    // itself is noexec.
    if (!allowsPrograms(m_dir.path()))
        GTEST_SKIP() << "programs cannot run from " << m_dir.path();
    ScopedEnv tmpdir("TMPDIR", m_dir.path().c_str());
    // FileSystemInfo allows programs here, so the method returns at once, before any search or log
    // line.
    PlatformImpl::requireProgramsInTempDirectory();
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), m_dir.path().c_str());
    EXPECT_EQ(TempDir::read(m_log), "");
}

TEST_F(PlatformImplFilesTest, ATempDirectoryWhereProgramsCannotRunIsRefusedWhenChosenOrWhenNoneIsLeft) {
    ScopedEnv lang("LANG", "C");
    const std::string noexec = m_dir.file("noexec");
    ASSERT_EQ(mkdir(noexec.c_str(), 0700), 0);
    std::string error;
    std::unique_ptr<PrivateMount> tmpfs = PrivateMount::tmpfs(noexec, "size=1m", MS_NOEXEC, error);
    if (!tmpfs)
        GTEST_SKIP() << error;
    // The same refusal is expected in both cases below, and both times it names the current
    // directory.
    const std::string refusal = "Programs cannot run in the temporary directory " + noexec +
                                ": its file system does not allow it. Use -qf:tempdir to choose a directory on a "
                                "file system where programs can run.";

    // Given with -qf:tempdir: the user's choice is never replaced.
    {
        ScopedEnv tmpdir("TMPDIR", nullptr);
        // This sets m_tempDirGiven, so the candidate search is skipped and the method throws
        // straight away, leaving the user's choice in place.
        PlatformImpl::setSystemTempDir(SString(noexec));
        try {
            PlatformImpl::requireProgramsInTempDirectory();
            ADD_FAILURE() << "no error for -qf:tempdir";
        } catch (const LauncherException& e) {
            EXPECT_EQ(e.message().str(), refusal);
        }
        EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), noexec.c_str());
    }

    // From TMPDIR, with /var/tmp and /tmp no better.
    PlatformImpl::resetForTesting();
    std::unique_ptr<PrivateMount> varTmp = PrivateMount::noexecView("/var/tmp", error);
    ASSERT_TRUE(varTmp) << error;
    std::unique_ptr<PrivateMount> tmp = PrivateMount::noexecView("/tmp", error);
    ASSERT_TRUE(tmp) << error;
    // The candidates are noexec, /var/tmp/ and /tmp/, and all three fail isUsableTempDir with
    // forPrograms set. The loop ends without a match and the refusal names the current directory.
    ScopedEnv tmpdir("TMPDIR", noexec.c_str());
    try {
        PlatformImpl::requireProgramsInTempDirectory();
        ADD_FAILURE() << "no error without a usable directory";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), refusal);
    }
    // m_tempDir is changed only when a candidate is accepted, so after the throw it still holds
    // TMPDIR.
    EXPECT_EQ(PlatformImpl::getSystemTempDirectory(), noexec.c_str());
}

TEST_F(PlatformImplFilesTest, TempFileIsNewEmptyPrivateAndRegistered) {
    PlatformImpl::setSystemTempDir(SString(m_dir.path()));
    // mkstemp picks a fresh name each time and creates the file empty with mode 0600, which the
    // loop below checks.
    SString first = PlatformImpl::createTempFile();
    SString second = PlatformImpl::createTempFile();

    EXPECT_NE(first, second);
    for (const SString& path : {first, second}) {
        EXPECT_EQ(directoryOf(path), m_dir.path());
        EXPECT_EQ(baseName(path).substr(0, 3), "qfj");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // cleanup deletes every path registered by createTempFile.
    PlatformImpl::cleanup();
    EXPECT_FALSE(exists(first.str()));
    EXPECT_FALSE(exists(second.str()));
}

TEST_F(PlatformImplFilesTest, TempSubDirectoryIsNewPrivateAndRemovedWithItsContents) {
    // The directory is given with a trailing slash, and directoryOf is still expected to equal it
    // without one, so the template joins them with a single slash.
    PlatformImpl::setSystemTempDir(SString(m_dir.path() + "/"));
    SString dir = PlatformImpl::createTempSubDirectory();

    EXPECT_EQ(directoryOf(dir), m_dir.path());
    EXPECT_EQ(baseName(dir).substr(0, 3), "qfj");
    // mkdtemp creates the directory with mode 0700.
    EXPECT_EQ(permissions(dir.str()), 0700u);
    std::string inner = dir.str() + "/classes/com/example";
    // Nested content forces deleteFile to take its DeleteFullDir branch; a plain remove would fail
    // on a non-empty directory.
    ASSERT_EQ(system(("mkdir -p " + inner + " && echo x > " + inner + "/Verify.class").c_str()), 0);

    PlatformImpl::cleanup();
    EXPECT_FALSE(exists(dir.str()));
    EXPECT_TRUE(TempDir::logLines(m_log).empty());
}

TEST_F(PlatformImplFilesTest, TempFileInAVanishedDirectoryFails) {
    std::string gone = m_dir.file("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    // The directory must exist when it is set, or setSystemTempDir would ignore it. It is removed
    // afterwards so that mkstemp fails.
    PlatformImpl::setSystemTempDir(SString(gone));
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    try {
        PlatformImpl::createTempFile();
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        // This message names the template with its XXXXXX, not the system's error text.
        EXPECT_EQ(e.m_message.str(), "Error creating tmp file " + gone + "/qfjXXXXXX");
    }
}

TEST_F(PlatformImplFilesTest, TempSubDirectoryInAVanishedDirectoryFailsWithTheSystemText) {
    std::string gone = m_dir.file("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    PlatformImpl::setSystemTempDir(SString(gone));
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    try {
        // mkdtemp fails inside the signal block before push_back, so nothing joins
        // m_sdqCreatedDrs.
        PlatformImpl::createTempSubDirectory();
        FAIL() << "no exception";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.m_message.str(), "No such file or directory");
    }
    // Nothing was registered: the cleanup has nothing to complain about.
    PlatformImpl::cleanup();
    EXPECT_TRUE(TempDir::logLines(m_log).empty());
}

TEST_F(PlatformImplFilesTest, RemovingOneOfTwoRegistrationsStillDeletesTheFile) {
    std::string file = m_dir.write("descriptor.jvm", "x");
    // Registered twice. removeFileFromCleanupList erases only the first match and returns, so the
    // second entry still gets the file deleted.
    PlatformImpl::addFileToCleanupList(SString(file));
    PlatformImpl::addFileToCleanupList(SString(file));
    PlatformImpl::removeFileFromCleanupList(SString(file));
    PlatformImpl::cleanup();
    EXPECT_FALSE(exists(file));
}

TEST_F(PlatformImplFilesTest, AFileTakenOffTheListSurvivesTheCleanup) {
    PlatformImpl::setSystemTempDir(SString(m_dir.path()));
    SString kept = PlatformImpl::createTempFile();
    SString removed = PlatformImpl::createTempFile();
    // Removing the kept file leaves only the other one listed. Removing a path that was never
    // registered matches nothing and does nothing.
    PlatformImpl::removeFileFromCleanupList(SString(kept));
    PlatformImpl::removeFileFromCleanupList(SString(m_dir.file("never-registered")));
    PlatformImpl::cleanup();
    EXPECT_TRUE(exists(kept.str()));
    EXPECT_FALSE(exists(removed.str()));
}

TEST_F(PlatformImplFilesTest, RemovingFromTheListMatchesExactPathsOnly) {
    std::string file = m_dir.write("a.jvm", "x");
    PlatformImpl::addFileToCleanupList(SString(file));
    // Matching is exact string equality, so neither spelling of the same file matches. The entry
    // stays, and cleanup deletes the file.
    PlatformImpl::removeFileFromCleanupList(SString(file + "/"));
    PlatformImpl::removeFileFromCleanupList(SString(m_dir.path() + "//a.jvm"));
    PlatformImpl::cleanup();
    EXPECT_FALSE(exists(file));
}

TEST_F(PlatformImplFilesTest, CleanupLogsWhatItCannotDeleteAndGoesOn) {
    std::string missing = m_dir.file("missing");
    std::string present = m_dir.write("present", "x");
    std::string dir = m_dir.file("tree");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    m_dir.write("tree/file", "x");
    // The missing path fails and is logged. deleteFile reports nothing back, so cleanup goes on to
    // the file and the tree after it.
    PlatformImpl::addFileToCleanupList(SString(missing));
    PlatformImpl::addFileToCleanupList(SString(present));
    PlatformImpl::addFileToCleanupList(SString(dir));

    PlatformImpl::cleanup();

    EXPECT_FALSE(exists(present));
    EXPECT_FALSE(exists(dir));
    // Only the missing path produces a warning; the file and the whole tree are removed without
    // one.
    EXPECT_EQ(TempDir::logLines(m_log),
              std::vector<std::string>{"WARNING: Could not delete " + missing + " :  No such file or directory"});
}

TEST_F(PlatformImplFilesTest, DeleteFileOnALinkToADirectoryRemovesTheLinkOnly) {
    std::string target = m_dir.file("target");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    std::string inside = m_dir.write("target/keep", "x");
    std::string link = m_dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    // Only the link is expected to disappear. std::remove on a symbolic link removes the link
    // itself, so the target's contents survive.
    PlatformImpl::deleteFile(SString(link));

    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(exists(inside));
}

TEST_F(PlatformImplFilesTest, DeleteFileRemovesAFileOrAWholeTree) {
    std::string file = m_dir.write("file", "x");
    std::string tree = m_dir.file("tree");
    // The tree holds a link to /etc, so deleting it must not descend into the link's target; the
    // check on /etc/passwd below confirms that.
    ASSERT_EQ(system(("mkdir -p " + tree + "/a/b " + tree + "/c && touch " + tree + "/a/b/f " + tree +
                      "/c/g && ln -s /etc " + tree + "/a/etc")
                         .c_str()),
              0);
    PlatformImpl::deleteFile(SString(file));
    PlatformImpl::deleteFile(SString(tree));
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists("/etc/passwd"));
}

TEST_F(PlatformImplFilesTest, FileExistsFollowsLinks) {
    std::string file = m_dir.write("file", "x");
    std::string linkToFile = m_dir.file("link-to-file");
    std::string dangling = m_dir.file("dangling");
    ASSERT_EQ(symlink(file.c_str(), linkToFile.c_str()), 0);
    ASSERT_EQ(symlink(m_dir.file("nothing").c_str(), dangling.c_str()), 0);
    struct Row {
        std::string path;
        bool exists;
    };
    // fileExists uses stat, which follows links: a dangling link counts as missing, even though
    // the lstat-based exists() above would call it present.
    const Row rows[] = {
        {file, true},                  // a regular file
        {m_dir.path(), true},          // a directory
        {"/dev/null", true},           // anything else that stat accepts
        {linkToFile, true},            // a link to an existing file
        {dangling, false},             // a link to nothing
        {m_dir.file("missing"), false} // nothing at all
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlatformImpl::fileExists(SString(row.path)), row.exists) << row.path;
}

TEST_F(PlatformImplFilesTest, SetFileExecutableAddsExecuteForEveryone) {
    std::string file = m_dir.write("installer.bin", "x");
    // setFileExecutable keeps the bits under 07777 and ORs in 0111, so 0640 | 0111 gives 0751.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    PlatformImpl::setFileExecutable(SString(file));
    EXPECT_EQ(permissions(file), 0751u);
    // stat fails on a missing path, so chmod is skipped and nothing is created.
    PlatformImpl::setFileExecutable(SString(m_dir.file("missing")));
    EXPECT_FALSE(exists(m_dir.file("missing")));
}

TEST_F(PlatformImplFilesTest, EnvironmentVariables) {
    ScopedEnv cleared("LAUNCHER_TEST_UNSET", nullptr);
    ScopedEnv cp("CP", nullptr);
    EXPECT_EQ(PlatformImpl::getEnvironmentVariable("LAUNCHER_TEST_UNSET"), "");
    // setenv overwrites any value, and the shell that executeProcess starts inherits the change.
    PlatformImpl::setEnvironmentVariable("CP", "a:b");
    EXPECT_EQ(PlatformImpl::getEnvironmentVariable("CP"), "a:b");
    SString out;
    EXPECT_EQ(PlatformImpl::executeProcess("echo \"CP=$CP\"", "", false, true, &out, nullptr), 0);
    EXPECT_EQ(out, "CP=a:b\n");
    // A variable set to empty and an unset one both come back as "", so the caller cannot tell the
    // two apart.
    PlatformImpl::setEnvironmentVariable("CP", "");
    EXPECT_EQ(PlatformImpl::getEnvironmentVariable("CP"), "");
}

TEST_F(PlatformImplFilesTest, PathSeparatorAndPlatformHints) {
    EXPECT_EQ(PlatformImpl::getPathSeparator(), "/");
    // getPlatformHint ignores its argument and always returns an empty string.
    EXPECT_EQ(PlatformImpl::getPlatformHint("linux"), "");
    EXPECT_EQ(PlatformImpl::getPlatformHint(""), "");
}

TEST_F(PlatformImplFilesTest, BigEndianDecoding) {
    struct ShortRow {
        unsigned char bytes[2];
        short value;
    };
    // The high byte comes first: 0x01, 0x80 gives 1 << 8 | 0x80 = 384. For 0xFF, 0xFE the value is
    // 0xFFFE = 65534, which the int16_t cast turns into -2.
    const ShortRow shorts[] = {
        {{0x01, 0x80}, 384},    // high byte first
        {{0xFF, 0xFE}, -2},     // signed
        {{0x7F, 0xFF}, 32767},  // largest
        {{0x80, 0x00}, -32768}, // smallest
    };
    for (const ShortRow& row : shorts)
        EXPECT_EQ(PlatformImpl::convertToShort(reinterpret_cast<const char*>(row.bytes)), row.value);

    struct LongRow {
        unsigned char bytes[4];
        long value;
    };
    // 0x00, 0x00, 0x01, 0x00 gives 1 << 8 = 256. 0xFFFFFFFF becomes -1 through the int32_t cast,
    // which supplies the sign even where long is 64 bits.
    const LongRow longs[] = {
        {{0x00, 0x00, 0x01, 0x00}, 256},         // high byte first
        {{0xCA, 0x82, 0xCA, 0x82}, -897398142L}, // the trailer's identification value
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},          // signed 32-bit
        {{0x7F, 0xFF, 0xFF, 0xFF}, 2147483647L}, // largest
        {{0x80, 0x00, 0x00, 0x00}, -2147483648L} // smallest
    };
    for (const LongRow& row : longs)
        EXPECT_EQ(PlatformImpl::convertToLong(reinterpret_cast<const char*>(row.bytes)), row.value);
}

TEST_F(PlatformImplFilesTest, WideToMultiByteUsesTheLocaleAndGivesEmptyWhenItCannot) {
    // setlocale may return storage that the next call overwrites, so the name is copied before the
    // locale is changed.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // Under C.UTF-8, wcstombs encodes U+00E9 as the two bytes C3 A9.
    SString utf8 = PlatformImpl::wideToMultiByte(L"Caf\u00e9");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    SString plain = PlatformImpl::wideToMultiByte(L"Acme");
    // In the "C" locale, wcstombs returns -1 for a character it cannot represent, and
    // wideToMultiByte turns that into an empty string.
    SString unrepresentable = PlatformImpl::wideToMultiByte(L"\u4e2d");
    // The locale is restored before the expectations, so other tests run under the one they
    // started with.
    std::setlocale(LC_CTYPE, saved.c_str());

    EXPECT_EQ(utf8, "Caf\xc3\xa9");
    EXPECT_EQ(plain, "Acme");
    EXPECT_EQ(unrepresentable, "");
    // The length is 0, so the buffer holds only a NUL and the result is empty.
    EXPECT_EQ(PlatformImpl::wideToMultiByte(L""), "");
}

TEST_F(PlatformImplFilesTest, DeleteOneFileLogsTheExactWarning) {
    std::string dir = m_dir.file("full");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    m_dir.write("full/x", "x");
    std::string file = m_dir.write("file", "x");

    // std::remove deletes a file or an empty directory. A directory with contents fails with
    // ENOTEMPTY and is logged, just like the missing path.
    EXPECT_TRUE(deleteOneFile(SString(file)));
    EXPECT_FALSE(deleteOneFile(SString(dir)));
    EXPECT_FALSE(deleteOneFile(SString(m_dir.file("missing"))));
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(TempDir::logLines(m_log), (std::vector<std::string>{
                                   "WARNING: Could not delete " + dir + " :  Directory not empty",
                                   "WARNING: Could not delete " + m_dir.file("missing") + " :  No such file or directory",
                               }));
}

TEST_F(PlatformImplFilesTest, LogDeleteFileFailureWritesTheSystemText) {
    // The error number is passed in directly and turned into text with strerror. The expected line
    // keeps the two blanks after the colon that the format writes.
    logDeleteFileFailure("/x/y", EACCES);
    EXPECT_EQ(TempDir::logLines(m_log), std::vector<std::string>{"WARNING: Could not delete /x/y :  Permission denied"});
}
