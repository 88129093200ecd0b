// What the checker says about the files of a payload and about companion
// files; the findings of each kind of fault, through mklauncher itself, are
// in tests/toolkit_check_test.cpp.
#include "payload_checker.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/file_index_entry.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace {

// Turns the findings into whole lines, so each test compares exactly the text a user would see.
std::vector<std::string> formatted(const std::vector<PayloadChecker::Finding>& findings) {
    std::vector<std::string> lines;
    for (const PayloadChecker::Finding& finding : findings)
        lines.push_back(PayloadChecker::format(finding));
    return lines;
}

TEST(PayloadCheckerTest, FormatNamesFileAndLineWhenThereAreAny) {
    // The three rows cover a file with a line, a file without one, and no file at all.
    struct Row {
        PayloadChecker::Finding finding;
        std::string text;
    } rows[] = {
        {{PayloadChecker::ERROR, "launch.tag", 3, "bad"}, "launch.tag:3: error: bad"},
        {{PayloadChecker::WARNING, "jvm.tag", 0, "odd"}, "jvm.tag: warning: odd"},
        {{PayloadChecker::ERROR, "", 0, "bad"}, "error: bad"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PayloadChecker::format(row.finding), row.text);
    // True even when the error is not the first finding; false when the list holds only a warning.
    EXPECT_TRUE(PayloadChecker::hasErrors({rows[1].finding, rows[0].finding}));
    EXPECT_FALSE(PayloadChecker::hasErrors({rows[1].finding}));
}

TEST(PayloadCheckerTest, FindingsComeInFileOrderAndOnlyTheFileTheLauncherUsesIsRead) {
    TagFile first;
    first.appendTagValue("INSTRUCTIONS", "GOTO nowhere");
    TagFile second;
    // This unknown statement is never reported, because only first.tag is checked.
    second.appendTagValue("INSTRUCTIONS", "NO_SUCH_COMMAND");
    TagFile descriptor;
    descriptor.setTagValue("DESC", "x");
    PayloadChecker checker;
    // Added first, so its findings lead the list, ahead of the instructions.
    checker.addFile(FILE_TYPE_JVM, "jvm.tag", &descriptor);
    checker.addFile(FILE_TYPE_INSTRUCTIONS, "first.tag", &first);
    checker.addFile(FILE_TYPE_INSTRUCTIONS, "second.tag", &second);
    // Verify classes with null tags still count, so there is no payload-wide error, and both names
    // pass the .class test.
    checker.addFile(FILE_TYPE_VERIFY_CLASS, "Old.class", nullptr);
    checker.addFile(FILE_TYPE_VERIFY_CLASS, "JVMVerify.class", nullptr);
    // Values a program set have no line: the findings name the file alone.
    EXPECT_EQ(formatted(checker.check("setup.bin")),
              (std::vector<std::string>{
                  "jvm.tag: error: no JVM_EXE tag (the Java program below a JVM home, such as bin/java): the "
                  "launcher accepts no JVM with this descriptor",
                  "jvm.tag: warning: no JVM_PROPERTIES tag: no search accepts a JVM with this descriptor, only "
                  "-qf:javahome and input files",
                  "first.tag: error: Label not found (nowhere)",
                  "second.tag: warning: not used: the launcher uses the first instructions file, first.tag",
                  "Old.class: warning: not used: the launcher uses the last verifyclass file, JVMVerify.class",
              }));
}

TEST(PayloadCheckerTest, AFileWhoseIdAnEarlierFileHasIsNamedWithTheOneALookupFinds) {
    TagFile descriptor;
    descriptor.setTagValue("JVM_EXE", "bin/java");
    descriptor.setTagValue("JVM_PROPERTIES", "java.version=17");
    PayloadChecker checker;
    checker.addFile(FILE_TYPE_JVM, "a.jvm", &descriptor, 1);
    checker.addFile(FILE_TYPE_JVM, "b.jvm", &descriptor, 1);      // the lookup of 1 finds a.jvm
    // A -1 id is skipped, so the two jars with it draw no warning.
    checker.addFile(FILE_TYPE_CLASSPATH, "x.jar", nullptr, -1);   // ids still to be given never clash
    checker.addFile(FILE_TYPE_CLASSPATH, "y.jar", nullptr, -1);
    checker.addFile(FILE_TYPE_CLASSPATH, "z.jar", nullptr, 1);    // a third one: named once, with the first
    // Id 2 is held by no other file, and the verify class keeps the payload-wide error away.
    checker.addFile(FILE_TYPE_VERIFY_CLASS, "JVMVerify.class", nullptr, 2);
    EXPECT_EQ(formatted(checker.check("setup.bin")),
              (std::vector<std::string>{
                  "b.jvm: warning: has the file id 1 of a.jvm, which comes first: VERIFY and ILAUNCH with the id 1 "
                  "use that one",
                  "z.jar: warning: has the file id 1 of a.jvm, which comes first: VERIFY and ILAUNCH with the id 1 "
                  "use that one",
              }));
}

class CompanionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the directory's mode so the test does not depend on the mode TempDir gives it.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        launcher = dir.write("setup.bin", "program");
    }
    std::vector<std::string> findings() { return formatted(PayloadChecker::checkCompanionFiles(launcher)); }

    TempDir dir;
    std::string launcher;
};

TEST_F(CompanionFilesTest, FilesTheLauncherReadsAreNotMentioned) {
    // Files of mode 0644, owned by the same user as the launcher and named after it without .bin,
    // draw no finding.
    for (const char* name : {"setup.cp1", "setup.cp", "setup.cp2", "setup.sp", "setup.ja"})
        ASSERT_EQ(::chmod(dir.write(name, "x\n").c_str(), 0644), 0);
    EXPECT_EQ(findings(), std::vector<std::string>{});
}

TEST_F(CompanionFilesTest, FilesTheLauncherWouldNotReadAreNamedWithTheReason) {
    // Mode 0666 gives the writable reason; the symbolic link gives the link reason, whatever it
    // points at.
    ASSERT_EQ(::chmod(dir.write("setup.sp", "a=b\n").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("/etc/hostname", dir.file("setup.ja").c_str()), 0);
    // setup.cp itself is absent, so the .cp companion adds no finding of its own, only the
    // lookalike warning.
    dir.write("setup.bin.cp", "x.jar\n");
    // The order follows the companion suffixes: the .cp lookalike comes first, then the .sp and
    // .ja reasons.
    EXPECT_EQ(findings(), (std::vector<std::string>{
                              dir.file("setup.bin.cp") + ": warning: not read: a companion file is named after the "
                                                         "launcher file without its extension, " +
                                  dir.file("setup.cp"),
                              dir.file("setup.sp") + ": warning: this companion file is not read: it is writable by "
                                                     "group or others",
                              dir.file("setup.ja") + ": warning: this companion file is not read: it is a symbolic "
                                                     "link",
                          }));
}

TEST_F(CompanionFilesTest, NoLauncherFileNoFindings) {
    dir.write("other.sp", "a=b\n");
    // other.bin is never written, so stat fails and the other.sp beside it is not looked at.
    EXPECT_EQ(formatted(PayloadChecker::checkCompanionFiles(dir.file("other.bin"))), std::vector<std::string>{});
}

}  // namespace
