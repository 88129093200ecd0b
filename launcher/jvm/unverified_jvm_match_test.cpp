/*
 * Checks that homes keep their first-found order without byte-equal repeats, that entries match
 * descriptors by object identity, and that the deque extends only the first entry of a descriptor.
 */
#include "jvm/unverified_jvm_match.h"

#include <gtest/gtest.h>

#include <vector>

#include "jvm/jvm_file.h"
#include "payload/test_embedded_files.h"
#include "tagfile/tag_file.h"

namespace {

// Copies the homes into std::string so that EXPECT_EQ can compare and print them.
std::vector<std::string> homes(const UnverifiedJVMMatch& match) {
    std::vector<std::string> out;
    for (const SString& h : match.getJVMHomes())
        out.push_back(h.str());
    return out;
}

class UnverifiedJVMMatchTest : public ::testing::Test {
protected:
    // Both tag files get identical values in the constructor body, after a and b were built over
    // them, so the tests can show that equal content is not equality.
    UnverifiedJVMMatchTest() {
        for (TagFile* t : {&tagsA, &tagsB}) {
            t->setTagValue("JVM_EXE", "bin/java");
            t->setTagValue("DESC", "same content");
        }
    }
    TagFile tagsA;
    TagFile tagsB;
    TestEmbeddedFiles launcherFile;
    JVMFile a{tagsA, launcherFile};
    JVMFile b{tagsB, launcherFile};
};

TEST_F(UnverifiedJVMMatchTest, HomesKeepTheOrderFoundAndEachAppearsOnce) {
    UnverifiedJVMMatch match(a);
    EXPECT_TRUE(homes(match).empty());
    for (const char* h : {"/opt/b", "/opt/a", "/opt/b", "/opt/b/", "/OPT/a", "/opt/a"})
        match.addJVMHome(h);
    // Equal means byte for byte: a trailing slash or another case is another home.
    EXPECT_EQ(homes(match), (std::vector<std::string>{"/opt/b", "/opt/a", "/opt/b/", "/OPT/a"}));
    EXPECT_EQ(&match.getJVMFile(), &a);
}

TEST_F(UnverifiedJVMMatchTest, EqualsMeansTheVeryDescriptorObject) {
    UnverifiedJVMMatch match(a);
    EXPECT_TRUE(match.equals(a));
    // b has the same tags but is another descriptor.
    EXPECT_FALSE(match.equals(b));
    // Built from the very tags of a, yet it is still another object.
    JVMFile sameTags(tagsA, launcherFile);
    EXPECT_FALSE(match.equals(sameTags));
}

TEST_F(UnverifiedJVMMatchTest, AddMatchExtendsTheFirstEntryOfTheDescriptorOrNothing) {
    UnverifiedJVMMatchPtrDeque deque;
    deque.push_back(new UnverifiedJVMMatch(a));
    deque.push_back(new UnverifiedJVMMatch(a));
    // The repeat adds nothing, b has no entry so its home is dropped, and the second entry for a
    // stays empty.
    deque.addMatch(a, "/opt/one");
    deque.addMatch(a, "/opt/one");
    deque.addMatch(b, "/opt/two");
    EXPECT_EQ(homes(*deque.at(0)), std::vector<std::string>{"/opt/one"});
    EXPECT_TRUE(homes(*deque.at(1)).empty());
    EXPECT_EQ(deque.size(), 2);
}

} // namespace
