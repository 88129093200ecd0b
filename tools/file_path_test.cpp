/*
 * Table-checks baseName on bare, relative, absolute, slash-ended and root paths, and checks
 * directoryOf on a bare name, a subdirectory, the root and a deep absolute path.
 */
#include "file_path.h"

#include <gtest/gtest.h>

TEST(FilePathTest, BaseNameIsTheLastComponent) {
    struct Row {
        const char* path;
        const char* name;
    } rows[] = {
        {"app.jar", "app.jar"},          // no directory
        {"lib/app.jar", "app.jar"},      // relative
        {"/opt/kit/app.jar", "app.jar"}, // absolute
        {"projects/hello/", "hello"},    // a directory given with its slash
        {"hello//", "hello"},            // several slashes
        {"/", "/"},                      // the root stays itself
    };
    // Streaming the input path into each failure shows which row went wrong.
    for (const Row& row : rows)
        EXPECT_EQ(FilePath::baseName(row.path), row.name) << row.path;
}

TEST(FilePathTest, DirectoryOfIsWhatComesBeforeTheLastSlash) {
    EXPECT_EQ(FilePath::directoryOf("setup.bin"), ".");
    EXPECT_EQ(FilePath::directoryOf("out/setup.bin"), "out");
    EXPECT_EQ(FilePath::directoryOf("/setup.bin"), "/");
    EXPECT_EQ(FilePath::directoryOf("/opt/kit/bin/mklauncher"), "/opt/kit/bin");
}
