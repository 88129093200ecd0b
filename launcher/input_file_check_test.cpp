/*
 * Tests InputFileCheck by writing tag-file content into a temporary directory, loading it as a
 * TagFile and comparing the message requireKeys throws, or an empty string when it returns.
 * openFailure is checked against the system's text for ENOENT.
 */
#include "input_file_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/launcher_exception.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace {
class InputFileCheckTest : public ::testing::Test {
protected:
    // The message requireKeys throws for an input file holding `content`;
    // empty when it returns.
    std::string missing(const std::string& content, const char* action, std::initializer_list<const char*> keys) {
        // The name given to requireKeys is the bare "in.tag", so the expected messages never
        // contain the temporary directory.
        TagFile input(SString(dir.write("in.tag", content).c_str()));
        try {
            InputFileCheck::requireKeys(input, "in.tag", action, keys);
        } catch (const LauncherException& e) {
            // Only LauncherException is caught; any other exception leaves the helper and fails
            // the test.
            return e.m_message.str();
        }
        return "";
    }

    TempDir dir;
};
} // namespace

TEST_F(InputFileCheckTest, NamesTheFirstMissingKeyTheFileAndWhatTheActionNeeds) {
    struct Row {
        const char* comment;
        std::string content;
        std::string message;
    } rows[] = {
        {"both keys there", "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: jvm.tag\nVERIFY_JVM_HOME: /usr\n", ""},
        {"the first missing",
         "ACTION: VERIFY_JVM\nVERIFY_JVM_HOME: /usr\n",
         "The input file in.tag has no VERIFY_JVM_FILE: the VERIFY_JVM action needs VERIFY_JVM_FILE and "
         "VERIFY_JVM_HOME."},
        {"the second missing",
         "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: jvm.tag\n",
         "The input file in.tag has no VERIFY_JVM_HOME: the VERIFY_JVM action needs VERIFY_JVM_FILE and "
         "VERIFY_JVM_HOME."},
        // an empty value is as good as none: the action could not use it
        {"an empty value",
         "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: \"\"\nVERIFY_JVM_HOME: /usr\n",
         "The input file in.tag has no VERIFY_JVM_FILE: the VERIFY_JVM action needs VERIFY_JVM_FILE and "
         "VERIFY_JVM_HOME."},
        {"neither there: the first is named", "ACTION: VERIFY_JVM\n",
         "The input file in.tag has no VERIFY_JVM_FILE: the VERIFY_JVM action needs VERIFY_JVM_FILE and "
         "VERIFY_JVM_HOME."},
    };
    // Each row runs the same two-key VERIFY_JVM check, and the row's comment is streamed into the
    // failure output to show which case failed.
    for (const Row& row : rows)
        EXPECT_EQ(missing(row.content, "VERIFY_JVM", {"VERIFY_JVM_FILE", "VERIFY_JVM_HOME"}), row.message)
            << row.comment;
}

TEST_F(InputFileCheckTest, ListsThreeOrMoreKeysWithCommas) {
    // A is named because it is the first key missing, even though B is present; three keys take a
    // comma and a final "and", while the empty file with one key needs no separator.
    EXPECT_EQ(missing("B: b\n", "X", {"A", "B", "C"}), "The input file in.tag has no A: the X action needs A, B and C.");
    EXPECT_EQ(missing("", "X", {"A"}), "The input file in.tag has no A: the X action needs A.");
}

TEST_F(InputFileCheckTest, OpenFailureNamesTheFileAndTheReason) {
    EXPECT_EQ(InputFileCheck::openFailure("missing.tag", ENOENT).str(), "missing.tag: No such file or directory");
}
