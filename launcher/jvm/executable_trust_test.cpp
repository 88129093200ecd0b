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
        SString why;
        if (!isTrustedExecutable(SString(probe.c_str()), 0, why))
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
        SString reason;
        if (isTrustedExecutable(SString(path.c_str()), 0, reason)) {
            EXPECT_EQ(reason, "");
            return "trusted";
        }
        return reason.str();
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
        {"foreign file", java, 0755, kOtherUser, java + " is not owned by root"},
        // a directory above it writable by everyone
        {"open directory", bin, 0777, 0, bin + " is writable by group or others"},
        // a directory above it writable by its group
        {"group directory", bin, 0775, 0, bin + " is writable by group or others"},
        // a directory above it owned by another user, however strict
        {"foreign directory", bin, 0700, kOtherUser, bin + " is not owned by root"},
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
    EXPECT_EQ(check(java), jdk + " is not owned by root");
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
    EXPECT_EQ(check(linkDir + "/rel/bin/java"), linkDir + "/rel is not owned by root");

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
