/*
 * Checks the help text three ways: the exact English output; for every catalog language, with and
 * without a UTF-8 suffix, that the text has nineteen lines with each option and exit status
 * starting its own line and no literal \n left; and that a name with no directory appears as
 * given. LC_ALL and LC_CTYPE are cleared for every test, so the LANG each test sets is what
 * selects the catalog.
 */
#include "launcher_help.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/scoped_env.h"

namespace {
// getline splits on line breaks, so the last line counts even without a final break, and no empty
// line is added after it.
std::vector<std::string> linesOf(const SString& text) {
    std::vector<std::string> lines;
    std::istringstream in(text.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LauncherHelpTest : public ::testing::Test {
protected:
    // The catalog's choice of language and encoding follows these.
    ScopedEnv lcAll{"LC_ALL", nullptr};
    ScopedEnv lcCtype{"LC_CTYPE", nullptr};
};
} // namespace

TEST_F(LauncherHelpTest, EnglishNamesTheFileOptionsAndExitStatuses) {
    ScopedEnv lang("LANG", nullptr);
    // Everything up to the last slash is dropped, including the "./" component, so only setup.bin
    // reaches the usage line; LANG unset gives the English catalog.
    EXPECT_EQ(LauncherHelp::text("/home/ann/./setup.bin").str(),
              "Usage: setup.bin [-qf:OPTION ...] [ARGUMENT ...]\n"
              "The launcher's options; every other argument goes to the installer.\n"
              "  -qf:log FILE       append a log of the run to FILE\n"
              "  -qf:tempdir DIR    make temporary files in DIR\n"
              "  -qf:silent         print nothing from here on\n"
              "  -qf:javahome DIR   try the Java home DIR first\n"
              "  -qf:jvms           list the Java VMs the launcher can see\n"
              "  -qf:alljvms        the same, with a scan of the whole disk\n"
              "  -qf:javaconsole    show the installer's output on the console\n"
              "  -qf:extract        write the embedded files into the current directory\n"
              "  -qf:in FILE        run the action of the input file FILE\n"
              "  -qf:version        print the version\n"
              "  -qf:help           print this help\n"
              "Exit status:\n"
              "  the installer's    once the installer has run\n"
              "  0                  nothing was run and nothing failed\n"
              "  1                  an error ended the run\n"
              "  83                 no Java VM was found\n"
              "  128+N              signal N ended the run");
}

TEST_F(LauncherHelpTest, EveryLanguageListsEveryOptionAndStatusOnALineOfItsOwn) {
    const char* const languages[] = {"cs", "da", "de", "el", "en", "es", "fi", "fr", "hu", "it", "ja",
                                     "ko", "nl", "no", "pl", "pt", "pt_BR", "ru", "sv", "tr", "zh", "zh_TW"};
    const char* const starts[] = {"  -qf:log FILE ",  "  -qf:tempdir DIR ", "  -qf:silent ",  "  -qf:javahome DIR ",
                                  "  -qf:jvms ",        "  -qf:alljvms ",      "  -qf:javaconsole ", "  -qf:extract ",     "  -qf:in FILE ", "  -qf:version ",
                                  "  -qf:help "};
    for (const char* code : languages) {
        for (const char* encoding : {".UTF-8", ""}) {
            // Each code is tried twice, for example as "de.UTF-8" and as plain "de", so both
            // encodings of every catalog are covered.
            ScopedEnv lang("LANG", (std::string(code) + encoding).c_str());
            std::vector<std::string> lines = linesOf(LauncherHelp::text("dir/setup.bin"));
            // Nineteen lines: the usage line, one intro line, eleven options at positions 2 to 12,
            // an exit-status heading at 13 and five statuses at 14 to 18.
            ASSERT_EQ(lines.size(), 19u) << code << encoding;
            // The word before the file name is translated, so only the part from the name onwards
            // is matched.
            EXPECT_NE(lines[0].find(" setup.bin [-qf:OPTION ...] [ARGUMENT ...]"), std::string::npos)
                << code << encoding << ": " << lines[0];
            // Each option must begin its line with two spaces, the option and a space, in the same
            // order in every language.
            for (std::size_t i = 0; i < sizeof starts / sizeof starts[0]; ++i)
                EXPECT_EQ(lines[2 + i].rfind(starts[i], 0), 0u) << code << encoding << ": " << lines[2 + i];
            // The status at position 14 is skipped because its first words are translated; the
            // numeric ones start with the number itself.
            EXPECT_EQ(lines[15].rfind("  0 ", 0), 0u) << code << encoding;
            EXPECT_EQ(lines[16].rfind("  1 ", 0), 0u) << code << encoding;
            EXPECT_EQ(lines[17].rfind("  83 ", 0), 0u) << code << encoding;
            EXPECT_EQ(lines[18].rfind("  128+N ", 0), 0u) << code << encoding;
            // A backslash-n pair left in any line would mean the catalog text for that language
            // was not split where it should be.
            for (const std::string& line : lines)
                EXPECT_EQ(line.find("\\n"), std::string::npos) << code << encoding << ": " << line;
        }
    }
}

TEST_F(LauncherHelpTest, AFileNameWithoutDirectoryIsUsedAsItIs) {
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    // LANG alone selects German here, and with no slash in the name the whole of it goes into the
    // usage line.
    EXPECT_EQ(linesOf(LauncherHelp::text("setup.bin"))[0], "Aufruf: setup.bin [-qf:OPTION ...] [ARGUMENT ...]");
}
