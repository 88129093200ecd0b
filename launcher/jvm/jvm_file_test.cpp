/*
 * Tests the descriptor side of JVMFile: @TAG@ resolution against an in-memory TagFile, including
 * the one backslash trimmed from JVM_HOME only, recursive expansion and its limit on a
 * self-referencing tag, first-value tag lookup, processMacro on a single span, and a descriptor
 * loaded from a file. Each test gets a fresh fixture whose TagFile holds only JVM_EXE and DESC.
 * Tests add their own tags before calling resolve.
 */
#include "jvm/jvm_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/launcher_exception.h"
#include "payload/test_embedded_files.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace {

class JVMFileTest : public ::testing::Test {
protected:
    // JVM_HOME is left unset here so that rows with a null home, such as "absent home", see no
    // such tag.
    JVMFileTest() {
        descriptor.setTagValue("JVM_EXE", "bin/java");
        descriptor.setTagValue("DESC", "Any JVM");
    }

    std::string resolve(const char* text) { return jvm.resolve(text).str(); }

    TagFile descriptor;
    TestEmbeddedFiles launcherFile;
    // Members are built in declaration order, so jvm is constructed after the descriptor and
    // launcherFile it refers to.
    JVMFile jvm{descriptor, launcherFile};
};

struct MacroCase {
    const char* comment;
    const char* home; // JVM_HOME, or null for none
    const char* text;
    const char* expected;
};

// Mixing the fixture with the parameter interface gives each table row its own fresh descriptor.
class JVMFileMacroTest : public JVMFileTest, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(JVMFileMacroTest, ResolvesTagMacros) {
    const MacroCase& c = GetParam();
    // A null home leaves JVM_HOME absent rather than set to an empty value.
    if (c.home)
        descriptor.setTagValue("JVM_HOME", c.home);
    EXPECT_EQ(resolve(c.text), c.expected) << c.comment;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JVMFileMacroTest,
    ::testing::Values(
        // A home ending in a backslash loses it.
        MacroCase{"home with backslash", "C:\\jdk\\", "@JVM_HOME@", "C:\\jdk"},
        // Only one backslash goes.
        MacroCase{"home with two backslashes", "/opt/j\\\\", "[@JVM_HOME@]", "[/opt/j\\]"},
        // A trailing slash stays.
        MacroCase{"home with slash", "/opt/j/", "@JVM_HOME@bin", "/opt/j/bin"},
        // A plain home is used as it is.
        MacroCase{"plain home", "/opt/j", "@JVM_HOME@/@JVM_EXE@ -version", "/opt/j/bin/java -version"},
        // Other tags keep a trailing backslash.
        MacroCase{"other tag", nullptr, "@JVM_EXE@", "bin/java"},
        // An absent tag is empty.
        MacroCase{"absent tag", nullptr, "a@NO_SUCH_TAG@b", "ab"},
        // JVM_HOME absent.
        MacroCase{"absent home", nullptr, "@JVM_HOME@/bin", "/bin"},
        // Names are case-sensitive.
        MacroCase{"case-sensitive", "/opt/j", "@jvm_home@", ""},
        // A doubled @ is one literal @.
        MacroCase{"doubled at sign", nullptr, "user@@host", "user@host"},
        // A lone @ stays.
        MacroCase{"lone at sign", nullptr, "a@b", "a@b"},
        // Other delimiters mean nothing here.
        MacroCase{"other delimiters", nullptr, "#JVM_EXE# %JVM_EXE%", "#JVM_EXE# %JVM_EXE%"}),
    [](const ::testing::TestParamInfo<MacroCase>& info) { return "Row" + std::to_string(info.index); });

TEST_F(JVMFileTest, TagValueHoldingAMacroIsExpandedToo) {
    // JAVA's value itself holds macros and is expanded in turn: "/opt/j\" loses its backslash,
    // then "/" and "bin/java" follow.
    descriptor.setTagValue("JAVA", "@JVM_HOME@/@JVM_EXE@");
    descriptor.setTagValue("JVM_HOME", "/opt/j\\");
    EXPECT_EQ(resolve("@JAVA@"), "/opt/j/bin/java");
}

TEST_F(JVMFileTest, TagHoldingItsOwnReferenceFails) {
    // Each expansion of LOOP yields another @LOOP@, so resolution never settles and must stop at
    // its 10000-expansion limit with a LauncherException.
    descriptor.setTagValue("LOOP", "<@LOOP@>");
    try {
        resolve("@LOOP@");
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "Launch script error: Macro expansion does not end: more than 10000 macros "
                                     "expanded, a macro keeps reproducing itself (near character 10000).");
    }
}

TEST_F(JVMFileTest, GetTagValueReadsTheFirstValue) {
    descriptor.setTagValue("PATH_HINT", "first");
    // The tag now holds two values; getTagValue reads the one at index 0.
    descriptor.appendTagValue("PATH_HINT", "second");
    EXPECT_EQ(jvm.getTagValue("PATH_HINT"), "first");
    EXPECT_EQ(jvm.getTagValue("MISSING"), "");
    EXPECT_EQ(&jvm.getTagFile(), &descriptor);
}

TEST_F(JVMFileTest, ProcessMacroReplacesTheSpanAndReportsItsEnd) {
    SString text("x@JVM_EXE@y");
    // Start 1 and end 9 are the two '@' positions in "x@JVM_EXE@y"; "bin/java" has 8 characters,
    // so here 9 is also the index right after the replacement.
    unsigned end = 9;
    jvm.processMacro(text, '@', 1, end);
    EXPECT_EQ(text, "xbin/javay");
    EXPECT_EQ(end, 9u);
}

TEST_F(JVMFileTest, PropertiesTagName) { EXPECT_STREQ(jvmPropertiesTag, "JVM_PROPERTIES"); }

TEST_F(JVMFileTest, DescriptorFromAFileResolvesLikeAnyOther) {
    // No DESC at all.
    TempDir dir;
    // Values read from the file arrive without the spaces after the colon, JVM_HOME loses its
    // trailing backslash, and the absent DESC resolves to nothing, leaving "java .".
    std::string path = dir.write("jvm.txt", "JVM_EXE:  bin/java\nJVM_HOME:  /usr/lib/jvm/x\\\n");
    TagFile loaded{SString(path.c_str())};
    JVMFile fromFile(loaded, launcherFile);
    EXPECT_EQ(fromFile.resolve("@JVM_HOME@/@JVM_EXE@ @DESC@."), "/usr/lib/jvm/x/bin/java .");
}

} // namespace
