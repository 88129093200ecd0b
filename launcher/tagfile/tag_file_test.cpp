/*
 * Tests TagFile end to end: each test either loads text through a file in its own temporary
 * directory or builds tags by calls, then checks values, remembered line numbers, tag order, error
 * messages and the bytes write leaves on disk. The fixture sends the log to a file in that
 * directory, so the syntax-error tests can read back exactly what was logged, and detaches it
 * again in TearDown. The region test reads three regions through one open stream, so it only
 * passes if each load positions the stream at its own offset.
 */
#include "tagfile/tag_file.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "base/launcher_exception.h"
#include "log/log.h"
#include "testing/temp_dir.h"

namespace {
class TagFileTest : public ::testing::Test {
protected:
    // Each test logs to its own launcher.log; the empty name in TearDown detaches the log from it
    // before the fixture is destroyed.
    void SetUp() override { Log::setFileName(log.c_str()); }
    void TearDown() override { Log::setFileName(""); }

    // Loads `text` as a whole file named t.tag; returns the error message or "".
    std::string loadText(TagFile& tf, const std::string& text) {
        std::string path = dir.write("t.tag", text);
        try {
            FILE* f = fopen(path.c_str(), "r");
            // Closes the stream on the normal path and when load throws, before the catch body
            // builds the returned message.
            struct Closer { FILE* f; ~Closer() { fclose(f); } } closer{f};
            // A negative length reads to the end of the file, so this is a whole-file load that
            // uses the path as the name in error messages.
            tf.load(f, path.c_str(), 0, -1);
        } catch (const LauncherException& e) {
            // The message is returned as text, so an empty string doubles as "no error".
            return e.m_message.c_str();
        }
        return "";
    }

    // dir must stay declared before log: members are built in declaration order, and log's
    // initializer calls dir.file.
    TempDir dir;
    std::string log = dir.file("launcher.log");
};
} // namespace

// The doubled quotes inside the quoted JVM_FILE value collapse to single quotes, and the empty
// line inside the INSTRUCTIONS block adds no value.
TEST_F(TagFileTest, ParsesTheWorkedExample) {
    TagFile tf;
    ASSERT_EQ(loadText(tf, "JVM_HOME: /opt/java\n"
                           "JVM_FILE:  \"my \"\"best\"\" jvm\"\n"
                           "INSTRUCTIONS:\n"
                           "FIND_JVM 1 1\n"
                           "\n"
                           "/:\n"),
              "");
    EXPECT_TRUE(tf.isLoaded());
    EXPECT_EQ(tf.getTagValue("JVM_HOME", 0), "/opt/java");
    EXPECT_EQ(tf.getTagValue("JVM_FILE", 0), "my \"best\" jvm");
    EXPECT_EQ(tf.getTagValueCount("INSTRUCTIONS"), 1u);
    EXPECT_EQ(tf.getTagValue("INSTRUCTIONS", 0), "FIND_JVM 1 1");
    // Three tags, not four: the "/:" line only ends the block.
    ASSERT_EQ(tf.tags().size(), 3);
}

TEST_F(TagFileTest, RemembersTheLineOfEveryTagAndValue) {
    TagFile tf;
    ASSERT_EQ(loadText(tf, "\n"
                           "ONE: 1\n"
                           "BLOCK:\n"
                           "  first\n"
                           "\n"
                           "  \"\"\n"
                           "  second\n"
                           "/:\n"
                           "AGAIN: old\n"
                           "AGAIN: new\n"),
              "");
    struct Row {
        const char* tag;
        long tagLine;
        std::vector<long> valueLines;
    } rows[] = {
        // a single value: the tag's own line
        {"ONE", 2, {2}},
        // a block: skipped empty and "" lines count, but hold no value
        {"BLOCK", 3, {4, 7}},
        // a repeated tag: where it was read last
        {"AGAIN", 10, {10}},
        // absent
        {"NONE", 0, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tf.getTagLine(row.tag), row.tagLine) << row.tag;
        std::vector<long> lines;
        for (unsigned i = 0; i < tf.getTagValueCount(row.tag); ++i)
            lines.push_back(tf.getValueLine(row.tag, i));
        EXPECT_EQ(lines, row.valueLines) << row.tag;
        // Index 9 lies past every row's values, so getValueLine must return 0 instead of reading
        // out of range.
        EXPECT_EQ(tf.getValueLine(row.tag, 9), 0) << row.tag;
    }
    // A value a program sets has no line; a tag it makes has none either.
    tf.setTagValue("ONE", "changed");
    tf.setTagValue("MADE", "x");
    // setTagValue drops the line of ONE's replaced value, so its only value now reports 0.
    EXPECT_EQ(tf.getValueLine("ONE", 0), 0);
    EXPECT_EQ(tf.getTagLine("MADE"), 0);
}

// A quoted "" on a tag line is one empty value, while the same line inside a block is skipped;
// spaces around names and unquoted values are trimmed, inner quotes of an unquoted value stay, and
// a line in a block that looks like a tag is still a value.
TEST_F(TagFileTest, ValueRules) {
    TagFile tf;
    ASSERT_EQ(loadText(tf, "EMPTY: \"\"\n"
                           "PATH: C:/x\n"
                           "A: 1\n"
                           "B: between\n"
                           "A: 2\n"
                           "INNER: keep \"these\" quotes  \n"
                           " SPACED NAME :v\n"
                           ": nameless\n"
                           "BLOCK:\n"
                           "  \"\"\n"
                           "  \"  padded \"\n"
                           "  TAG: looks like a tag\n"
                           "\"/:\"\n"
                           "GONE: x\n"
                           "GONE:\n"
                           "/:\n"),
              "");
    EXPECT_EQ(tf.getTagValueCount("EMPTY"), 1u);
    EXPECT_EQ(tf.getTagValue("EMPTY", 0), "");
    EXPECT_EQ(tf.getTagValue("PATH", 0), "C:/x");
    EXPECT_EQ(tf.getTagValue("A", 0), "2");
    EXPECT_EQ(tf.getTagValue("INNER", 0), "keep \"these\" quotes");
    EXPECT_EQ(tf.getTagValue("SPACED NAME", 0), "v");
    EXPECT_EQ(tf.getTagValue("", 0), "nameless");
    EXPECT_EQ(tf.getTagValueCount("BLOCK"), 2u);
    EXPECT_EQ(tf.getTagValue("BLOCK", 0), "  padded ");
    EXPECT_EQ(tf.getTagValue("BLOCK", 1), "TAG: looks like a tag");
    EXPECT_EQ(tf.getTagValue("BLOCK", 5), "");
    // The quoted "/:" still ends BLOCK, since BLOCK keeps two values and no other tag appears;
    // GONE's second, empty block then removes the tag entirely, so it is absent from the order
    // below too.
    EXPECT_EQ(tf.getValue("GONE"), nullptr);
    // A repeated tag moves behind the tags read in between.
    std::vector<std::string> order;
    for (long i = 0; i < tf.tags().size(); ++i)
        order.push_back(tf.tags().at(i)->m_name.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"EMPTY", "PATH", "B", "A", "INNER", "SPACED NAME", "", "BLOCK"}));
}

TEST_F(TagFileTest, SyntaxErrorsNameTheFileAndLineAndAreLogged) {
    struct {
        const char* text;
        const char* detail;
        int line;
    } cases[] = {
        {"A: 1\n\nno colon here\n", "Missing colon at the end of the tag name.", 3},
        {"A: 1\nBLOCK:\n  v1\n  B: 2\n", "Missing /: tag completer.", 2},
    };
    for (auto& c : cases) {
        TagFile tf;
        std::string path = dir.file("t.tag");
        std::string expected = "Syntax error in " + path + " at line " + std::to_string(c.line) + " ==> " + c.detail;
        EXPECT_EQ(loadText(tf, c.text), expected);
        // A failed load leaves isLoaded false but keeps the tags read before the failing line.
        EXPECT_FALSE(tf.isLoaded());
        EXPECT_EQ(tf.getTagValue("A", 0), "1"); // tags before the error stay
        EXPECT_NE(TempDir::read(log).find("ERROR: " + expected + "\n"), std::string::npos);
    }
}

TEST_F(TagFileTest, UnterminatedQuoteFailsWithoutFileAndLine) {
    TagFile tf;
    // This message comes from quote parsing alone, carries no file or line, and is not written to
    // the log.
    EXPECT_EQ(loadText(tf, "A: \"open\n"), "Expected double quote to end argument near 4");
    EXPECT_EQ(TempDir::read(log), "");
}

TEST_F(TagFileTest, MissingFileFailsWithItsPath) {
    std::string path = dir.file("missing.tag");
    try {
        TagFile tf{SString(path.c_str())};
        FAIL() << "no error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.m_message, ("Unable to load input file: " + path).c_str());
    }
}

// Offsets: "junk\n" is 5 bytes, first is 29 and second is 13, so the regions start at 5, 34 and
// 47, and the last one is the 9 bytes of "bad line\n".
TEST_F(TagFileTest, RegionLoadingStopsAtTheRegionEnd) {
    // Three regions back to back, as embedded files lie in a launcher file.
    std::string first = "A: 1\nLONG: runs past the end\n";
    std::string second = "B:\nx\n/:\nC: 3\n";
    std::string text = "junk\n" + first + second + "bad line\n";
    std::string path = dir.write("region", text);
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    TagFile one;
    // The region ends in the middle of LONG: the line is read whole, then reading stops.
    one.load(f, "first", 5, static_cast<long>(first.size()) - 10);
    EXPECT_EQ(one.getTagValue("LONG", 0), "runs past the end");
    EXPECT_EQ(one.getValue("B"), nullptr);
    TagFile two;
    two.load(f, "second", 5 + static_cast<long>(first.size()), static_cast<long>(second.size()));
    // Inside a block a value line need not be indented.
    EXPECT_EQ(two.getTagValue("B", 0), "x");
    EXPECT_EQ(two.getTagValue("C", 0), "3");
    EXPECT_EQ(two.getFileName(), "second");
    // Line numbers in errors count from the start of the region.
    TagFile three;
    try {
        three.load(f, "third", 5 + static_cast<long>((first + second).size()), 9);
        ADD_FAILURE() << "no error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.m_message, "Syntax error in third at line 1 ==> Missing colon at the end of the tag name.");
    }
    fclose(f);
}

// Values with a leading or trailing space, a double quote, or no text are written quoted with
// doubled inner quotes; several values become an indented block closed by "/:", and NOVALUES,
// emptied through getValue, is not written at all.
TEST_F(TagFileTest, WriteQuotesWhatNeedsItAndReadsBack) {
    TagFile tf;
    tf.setTagValue("PLAIN", "value");
    tf.setTagValue("TRAILING", "value ");
    tf.setTagValue("QUOTE", "say \"hi\"");
    tf.setTagValue("EMPTY", "");
    tf.appendTagValue("MULTI", "one");
    tf.appendTagValue("MULTI", " two");
    tf.appendTagValue("MULTI", "");
    tf.setBoolTagValue("FLAG", true);
    tf.appendTagValue("NOVALUES", "x");
    tf.getValue("NOVALUES")->clear();
    std::string path = dir.file("out.tag");
    EXPECT_EQ(tf.write(path.c_str()), 0);
    EXPECT_EQ(TempDir::read(path), "PLAIN:  value\n"
                                   "TRAILING:  \"value \"\n"
                                   "QUOTE:  \"say \"\"hi\"\"\"\n"
                                   "EMPTY:  \"\"\n"
                                   "MULTI:\n"
                                   "  one\n"
                                   "  \" two\"\n"
                                   "  \"\"\n"
                                   "/:\n"
                                   "FLAG:  1\n");
    // toText yields exactly the bytes write put into the file.
    EXPECT_EQ(tf.toText(), TempDir::read(path).c_str());
    TagFile back{SString(path.c_str())};
    EXPECT_EQ(back.getTagValue("TRAILING", 0), "value ");
    EXPECT_EQ(back.getTagValue("QUOTE", 0), "say \"hi\"");
    EXPECT_EQ(back.getTagValueCount("EMPTY"), 1u);
    // The empty value inside a block is the one value lost on the way back.
    EXPECT_EQ(back.getTagValueCount("MULTI"), 2u);
    EXPECT_EQ(back.getTagValue("MULTI", 1), " two");
    EXPECT_TRUE(back.getBoolTagValue("FLAG", false));
}

TEST_F(TagFileTest, WriteToAnUnwritablePathRaisesNothing) {
    TagFile tf;
    tf.setTagValue("A", "1");
    int error = -1;
    // A missing directory comes back as the errno ENOENT instead of an exception.
    EXPECT_NO_THROW(error = tf.write(dir.file("no/such/dir/out.tag").c_str()));
    EXPECT_EQ(error, ENOENT);
}

TEST_F(TagFileTest, WriteNeverFollowsASymbolicLink) {
    // A link planted at the name of a file the launcher writes.
    std::string victim = dir.write("victim", "precious");
    std::string path = dir.file("planted.tag");
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    TagFile tf;
    tf.setTagValue("A", "1");
    // write refuses the link with ELOOP and the file the link points at keeps its content.
    EXPECT_EQ(tf.write(path.c_str()), ELOOP);
    EXPECT_EQ(TempDir::read(victim), "precious");
}

TEST_F(TagFileTest, WriteReportsAFullDisk) {
    // /dev/full takes the open and fails every write with ENOSPC: a file that
    // was created but not written must not pass for a written one.
    TagFile tf;
    tf.setTagValue("A", "1");
    // Opening /dev/full succeeds, so only a checked write or close can report the ENOSPC.
    EXPECT_EQ(tf.write("/dev/full"), ENOSPC);
}

TEST_F(TagFileTest, WriteReplacesAnExistingFile) {
    std::string path = dir.write("old.tag", "OLD:  a much longer old content that must disappear\n");
    TagFile tf;
    tf.setTagValue("NEW", "1");
    EXPECT_EQ(tf.write(path.c_str()), 0);
    // The shorter new text fully replaces the longer old one, so write truncates rather than
    // overwrites in place.
    EXPECT_EQ(TempDir::read(path), "NEW:  1\n");
}

// A value counts as a number when "%hd" reads at least a leading integer from it; otherwise, and
// for an absent tag, the default is returned.
TEST_F(TagFileTest, BoolValuesReadTheLeadingNumber) {
    TagFile tf;
    struct {
        const char* value;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"1", false, true},    // non-zero
        {"2", false, true},    // any non-zero
        {"-1", false, true},   // negative
        {"0", true, false},    // zero
        {"0x10", true, false}, // only the leading 0 is read
        {"abc", true, true},   // not a number: the default
        {"yes", false, false}, // words give the default
        {"", true, true},      // empty: the default
    };
    for (auto& c : cases) {
        tf.setTagValue("B", c.value);
        EXPECT_EQ(tf.getBoolTagValue("B", c.defaultValue), c.expected) << c.value;
    }
    EXPECT_TRUE(tf.getBoolTagValue("ABSENT", true));
}

// Setting A again after B was added keeps A at index 0; removeValue deletes the whole tag and
// ignores a name that is not there, leaving only B.
TEST_F(TagFileTest, ChangesKeepThePlaceOfTheTag) {
    TagFile tf;
    tf.appendTagValue("A", "1");
    tf.appendTagValue("A", "2");
    tf.setTagValue("B", "b");
    tf.setTagValue("A", "only");
    EXPECT_EQ(tf.getTagValueCount("A"), 1u);
    EXPECT_EQ(tf.tags().at(0)->m_name, "A");
    tf.removeValue("A");
    tf.removeValue("NOT_THERE");
    EXPECT_EQ(tf.tags().size(), 1);
    tf.setDynamicJVMTags("/home", "/tmp/qfjX", true);
    EXPECT_EQ(tf.getTagValue("JVM_HOME", 0), "/home");
    EXPECT_EQ(tf.getTagValue("JVM_FILE", 0), "/tmp/qfjX");
    // setDynamicJVMTags stores the temp flag as "1", the same text setBoolTagValue writes for
    // true.
    EXPECT_EQ(tf.getTagValue("JVM_TEMP", 0), "1");
}
