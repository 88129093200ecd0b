#include "jvm/executable_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jvm/jvm_test_support.h"
#include "testing/temp_dir.h"

namespace {

const uid_t kOtherUser = 4321;

class ExecutableTrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The check follows the path from "/", whose entries belong to root;
        // building foreign-owned entries needs root as well.
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: the paths checked start at the root-owned \"/\"";
        // The test directory lies below the system's temporary directory, which must itself pass.
        const std::string probe = exe("probe");
        SString resolved;
        SString why;
        if (!resolveTrustedExecutable(SString(probe.c_str()), 0, resolved, why))
            GTEST_SKIP() << "the temporary directory is not safe for root itself: " << why.c_str();
        unlink(probe.c_str());
    }

    // A root-owned executable at `rel` below the test directory (mode 0755).
    std::string exe(const std::string& rel, mode_t mode = 0755) {
        std::string path = dir.file(rel);
        jvmtest::writeFile(path, "#!/bin/sh\n", mode);
        return path;
    }
    // The reason the check gives, or "trusted".
    static std::string check(const std::string& path) {
        SString resolved;
        SString reason;
        if (resolveTrustedExecutable(SString(path.c_str()), 0, resolved, reason)) {
            EXPECT_EQ(reason, "");
            return "trusted";
        }
        EXPECT_EQ(resolved, "");
        return reason.str();
    }
    // The physical path the check hands back, or "refused: " and the reason.
    static std::string resolve(const std::string& path) {
        SString resolved;
        SString reason;
        if (!resolveTrustedExecutable(SString(path.c_str()), 0, resolved, reason))
            return "refused: " + reason.str();
        return resolved.str();
    }
    // The physical home for `exe` below `home`, or "refused: " and the reason.
    static std::string home(const std::string& home, const std::string& exe = "bin/java") {
        SString resolvedHome;
        SString reason;
        if (!resolveTrustedHome(SString(home.c_str()), SString(exe.c_str()), 0, resolvedHome, reason))
            return "refused: " + reason.str();
        EXPECT_EQ(reason, "");
        return resolvedHome.str();
    }

    TempDir dir;
};

TEST_F(ExecutableTrustTest, RootOwnedChainIsTrusted) {
    EXPECT_EQ(check(exe("jdk/bin/java")), "trusted");
    // Dots and doubled slashes are followed like the kernel does.
    EXPECT_EQ(check(dir.path() + "/jdk/./bin/../bin//java"), "trusted");
}

TEST_F(ExecutableTrustTest, UnsafeEntriesAreNamedInTheReason) {
    const std::string java = exe("jdk/bin/java");
    const std::string bin = dir.file("jdk/bin");
    struct Row {
        const char* what;
        std::string path;
        mode_t mode;
        uid_t owner;
        std::string reason;
    };
    const std::vector<Row> rows = {
        // the executable writable by its group
        {"group-writable file", java, 0775, 0, java + " is writable by group or others"},
        // the executable writable by everyone
        {"world-writable file", java, 0757, 0, java + " is writable by group or others"},
        // the executable owned by another user
        {"foreign file", java, 0755, kOtherUser, java + " is not owned by root but by uid 4321"},
        // a directory above it writable by everyone
        {"open directory", bin, 0777, 0, bin + " is writable by group or others"},
        // a directory above it writable by its group
        {"group directory", bin, 0775, 0, bin + " is writable by group or others"},
        // a directory above it owned by another user, however strict
        {"foreign directory", bin, 0700, kOtherUser, bin + " is not owned by root but by uid 4321"},
        // the owner named by the account name as well, when the user database knows it
        {"file of a known account", java, 0755, 65534, java + " is not owned by root but by nobody (uid 65534)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        chmod(row.path.c_str(), row.mode);
        ASSERT_EQ(chown(row.path.c_str(), row.owner, row.owner), 0);
        EXPECT_EQ(check(java), row.reason);
        chmod(row.path.c_str(), 0755);
        ASSERT_EQ(chown(row.path.c_str(), 0, 0), 0);
        EXPECT_EQ(check(java), "trusted");
    }
}

TEST_F(ExecutableTrustTest, AStickyDirectoryIsSafeForRootOwnedEntriesOnly) {
    const std::string shared = dir.file("shared");
    jvmtest::makeDirs(shared);
    chmod(shared.c_str(), 01777);
    const std::string java = exe("shared/jdk/bin/java");
    EXPECT_EQ(check(java), "trusted");
    const std::string jdk = dir.file("shared/jdk");
    ASSERT_EQ(chown(jdk.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(check(java), jdk + " is not owned by root but by uid 4321");
}

TEST_F(ExecutableTrustTest, LinksAreFollowedAndEveryStepChecked) {
    const std::string real = exe("real/bin/java");
    const std::string linkDir = dir.file("links");
    jvmtest::makeDirs(linkDir + "/jdk/bin");
    // An absolute link to the executable, and a relative link to its directory.
    std::filesystem::create_symlink(real, linkDir + "/jdk/bin/java");
    std::filesystem::create_symlink("../real", linkDir + "/rel");
    EXPECT_EQ(check(linkDir + "/jdk/bin/java"), "trusted");
    EXPECT_EQ(check(linkDir + "/rel/bin/java"), "trusted");

    // The link's target below an unsafe directory.
    chmod(dir.file("real/bin").c_str(), 0777);
    EXPECT_EQ(check(linkDir + "/jdk/bin/java"), dir.file("real/bin") + " is writable by group or others");
    chmod(dir.file("real/bin").c_str(), 0755);

    // A link that another user owns (it may sit in a sticky directory and be swapped).
    ASSERT_EQ(lchown((linkDir + "/rel").c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(check(linkDir + "/rel/bin/java"), linkDir + "/rel is not owned by root but by uid 4321");

    // The path the link sits on is checked too, not only where it leads.
    chmod(linkDir.c_str(), 0777);
    EXPECT_EQ(check(linkDir + "/jdk/bin/java"), linkDir + " is writable by group or others");
}

TEST_F(ExecutableTrustTest, WhatIsNotAReachableRegularFileIsRefused) {
    exe("jdk/bin/java");
    const std::string missing = dir.file("jdk/bin/javax");
    EXPECT_EQ(check(missing), missing + ": No such file or directory");
    EXPECT_EQ(check(dir.file("jdk/bin")), dir.file("jdk/bin") + " is not a regular file");
    EXPECT_EQ(check(dir.file("jdk/bin/java/x")), dir.file("jdk/bin/java") + ": Not a directory");
    EXPECT_EQ(check("jdk/bin/java"), "jdk/bin/java is not an absolute path");
    const std::string loop = dir.file("loop");
    std::filesystem::create_symlink(loop, loop);
    EXPECT_EQ(check(loop), loop + ": Too many levels of symbolic links");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0755), 0);
    EXPECT_EQ(check(fifo), fifo + " is not a regular file");
}

TEST_F(ExecutableTrustTest, TheResolvedPathHasNoLinkOrDotLeft) {
    const std::string real = exe("real/bin/java");
    jvmtest::makeDirs(dir.file("links/jdk/bin"));
    std::filesystem::create_symlink(real, dir.file("links/jdk/bin/java"));
    std::filesystem::create_symlink("../real", dir.file("links/rel"));
    std::filesystem::create_symlink(dir.file("links/rel"), dir.file("links/chain"));
    struct Row {
        std::string path;
        std::string resolved;
    };
    const std::vector<Row> rows = {
        {real, real},                                           // already physical
        {dir.path() + "/real/./bin/../bin//java", real},        // dots and doubled slashes taken out
        {dir.file("links/jdk/bin/java"), real},                 // an absolute link to the file
        {dir.file("links/rel/bin/java"), real},                 // a relative link to a directory
        {dir.file("links/chain/bin/java"), real},               // a link to a link
        {dir.file("links/rel/../real/bin/java"), real},         // ".." after a link: taken physically
        {dir.file("links/rel/bin/javax"),                       // a missing file is refused
         "refused: " + dir.file("real/bin/javax") + ": No such file or directory"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(resolve(row.path), row.resolved) << row.path;
}

TEST_F(ExecutableTrustTest, TheResolvedHomeLeadsToTheCheckedFileByTheExecutableName) {
    const std::string real = dir.file("real");
    exe("real/bin/java");
    exe("real/bin/javabin");
    exe("real/jre/bin/java");
    jvmtest::makeDirs(dir.file("links/jdk/bin"));
    jvmtest::makeDirs(dir.file("odd/bin"));
    std::filesystem::create_symlink(real + "/bin/java", dir.file("links/jdk/bin/java"));
    std::filesystem::create_symlink("../real", dir.file("links/rel"));
    std::filesystem::create_symlink(real + "/bin/javabin", dir.file("odd/bin/java"));
    std::filesystem::create_symlink("jre/bin", dir.file("real/lib"));
    struct Row {
        std::string home;
        std::string exe;
        std::string resolved;
    };
    const std::vector<Row> rows = {
        {real, "bin/java", real},                                // a physical home stays as it is
        {real + "/", "bin/java", real},                          // a trailing "/" is dropped
        {dir.file("links/rel"), "bin/java", real},               // a linked home: the home it leads to
        {dir.file("links/jdk"), "bin/java", real},               // a linked executable: its own home
        {real + "/jre", "bin/java", real + "/jre"},              // a nested home is a home of its own
        {real + "/bin", "java", real + "/bin"},                  // a one-component executable name
        {real, "lib/java",                                       // a link inside the name: the name no longer fits
         "refused: " + real + "/lib/java leads to " + real + "/jre/bin/java, which does not end in /lib/java"},
        {dir.file("odd"), "bin/java",                            // a link to a file of another name
         "refused: " + dir.file("odd/bin/java") + " leads to " + real +
             "/bin/javabin, which does not end in /bin/java"},
        {dir.file("none"), "bin/java",                           // nothing there: refused, not waited for
         "refused: " + dir.file("none") + ": No such file or directory"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(home(row.home, row.exe), row.resolved) << row.home << " + " << row.exe;
}

TEST(ExecutableTrustWordTest, OnlyPlainCharactersPassUnchanged) {
    struct Row {
        const char* path;
        bool plain;
    };
    const Row rows[] = {
        {"/usr/lib/jvm/java-17-openjdk-amd64", true}, // letters, digits, "/", "-"
        {"/opt/jdk1.8.0_202+b08,x:y=z~", true},      // the other plain punctuation
        {"/opt/J\xc3\xbcrgen/jdk", true},             // bytes of a UTF-8 name
        {"", true},                                   // nothing to misread
        {"/opt/my jdk", false},                       // a blank splits the word
        {"/opt/a\tb", false},                         // so does a tab
        {"/opt/a\nb", false},                         // and a line feed ends the command
        {"/opt/a;rm -rf x", false},                   // a command separator
        {"/opt/$HOME", false},                        // a shell expansion
        {"/opt/`id`", false},                         // a command substitution
        {"/opt/a\"b", false},                         // a quote
        {"/opt/a'b", false},                          // a single quote
        {"/opt/a\\b", false},                         // a backslash
        {"/opt/a|b", false},                          // a pipe
        {"/opt/a&b", false},                          // a background operator
        {"/opt/a>b", false},                          // a redirection
        {"/opt/a*", false},                           // a glob
        {"/opt/a?", false},                           // a glob
        {"/opt/[ab]", false},                         // a glob
        {"/opt/a#HOME#b", false},                     // an environment macro
        {"/opt/a%CP%()", false},                      // a function macro
        {"/opt/a@JVM_EXE@", false},                   // a descriptor macro
        {"/opt/(a)", false},                          // a subshell
        {"/opt/{a,b}", false},                        // a brace expansion
    };
    for (const Row& row : rows)
        EXPECT_EQ(isPlainCommandWord(row.path), row.plain) << row.path;
}

} // namespace
