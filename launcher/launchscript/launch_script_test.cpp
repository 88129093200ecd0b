#include "launchscript/launch_script.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/launcher_exception.h"
#include "launchscript/command_words.h"
#include "launchscript/jvm_descriptor.h"
#include "launchscript/launch_script_sandbox.h"
#include "payload/launcher_file_fixture.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"
#include "testing/temp_dir.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Entries of a directory, "." and ".." left out.
std::vector<std::string> listDir(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// A JVM descriptor over the test's own tag file.
class TagDescriptor : public JVMDescriptor {
public:
    explicit TagDescriptor(const TagFile& tags) : m_tags(tags) {}
    SString getTagValue(const char* name) const override { return m_tags.getTagValue(name, 0); }

private:
    const TagFile& m_tags;
};

class LaunchScriptTest : public ::testing::Test {
protected:
    // A descriptor with the given tags.
    void setTags(const Pairs& tags) {
        for (const auto& [name, value] : tags)
            descriptor.setTagValue(name.c_str(), SString(value.c_str()));
    }

    // The text resolved by a script made from it (archives off unless asked).
    std::string resolve(const std::string& text, bool archives = false) {
        LaunchScript script(SString(text.c_str()), true, archives, sandbox.files());
        return script.resolve(jvm).str();
    }

    // The message of the error resolving `text` raises.
    std::string errorOf(const std::string& text) {
        try {
            std::string result = resolve(text);
            return "<no error, result: " + result + ">";
        } catch (const LauncherException& e) {
            return e.message().str();
        }
    }

    LaunchScriptSandbox sandbox;
    TagFile descriptor;
    TagDescriptor jvm{descriptor};
};

// --- The table of macro texts ---------------------------------------------------

struct MacroCase {
    const char* comment;
    const char* text;
    Pairs env;                      // variables set for the case
    std::vector<std::string> unset; // variables unset for the case
    Pairs tags;                     // descriptor tags
    std::optional<std::string> expected;
    std::optional<std::string> error; // exact message when the text fails
};

class LaunchScriptMacroTest : public LaunchScriptTest, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(LaunchScriptMacroTest, ExpandsOrFails) {
    const MacroCase& c = GetParam();
    for (const auto& [name, value] : c.env)
        sandbox.setEnv(name, value);
    for (const std::string& name : c.unset)
        sandbox.unsetEnv(name);
    // The default temporary directory, as without -qf:tempdir and TMPDIR.
    sandbox.unsetEnv("TMPDIR");
    PlatformImpl::resetForTesting();
    setTags(c.tags);
    if (c.error)
        EXPECT_EQ(errorOf(c.text), *c.error) << c.comment;
    else
        EXPECT_EQ(resolve(c.text), *c.expected) << c.comment;
}

const Pairs kClasspathTags = {{"CLASSPATH", "-classpath "}, {"CLASSPATH_SEPARATOR", ":"}};
const Pairs kPropertyTags = {{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}};
const std::string kLoop = "Launch script error: Macro expansion does not end: more than 10000 macros expanded, "
                          "a macro keeps reproducing itself (near character ";

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchScriptMacroTest,
    ::testing::Values(
        // An environment variable in front of a path.
        MacroCase{"HOME set", "#HOME#/bin", {{"HOME", "/home/u"}}, {}, {}, "/home/u/bin", {}},
        // An unset variable expands to nothing.
        MacroCase{"HOME unset", "#HOME#/bin", {}, {"HOME"}, {}, "/bin", {}},
        // The default temporary directory keeps its trailing slash.
        MacroCase{"TEMP_DIR", "%TEMP_DIR%()", {}, {}, {}, "/var/tmp/", {}},
        // Something other than "(" after the function name, behind a blank.
        MacroCase{"TEMP_DIR without list", "%TEMP_DIR% x", {}, {}, {}, {},
                  "Launch script error: Expected left parenthesis. (near character 10)"},
        // The same directly behind the closing %.
        MacroCase{"CP followed by a letter", "%CP%x", {}, {}, {}, {},
                  "Launch script error: Expected left parenthesis. (near character 4)"},
        // A list that stops at the end of the text right behind the name is accepted.
        MacroCase{"function at the very end", "dir=%TEMP_DIR%", {}, {}, {}, "dir=/var/tmp/", {}},
        // One system property from name and value.
        MacroCase{"SYSTEMPROP", "%SYSTEMPROP%(\"a\",\"b\")", {}, {}, kPropertyTags, "-Da=b", {}},
        // A doubled quote inside an argument is one quote.
        MacroCase{"SYSTEMPROP with quotes", "%SYSTEMPROP%(\"a\",\"say \"\"hi\"\"\")", {}, {}, kPropertyTags,
                  "-Da=say \"hi\"", {}},
        // White space of all four kinds before every token.
        MacroCase{"white space in the list", "%SYSTEMPROP% (\n\t\"a\" ,\r \"b\" )!", {}, {}, kPropertyTags,
                  "-Da=b!", {}},
        // The property value is resolved against the descriptor.
        MacroCase{"SYSTEMPROP value with a tag", "%SYSTEMPROP%(\"h\",\"@JVM_HOME@\")", {}, {},
                  {{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}, {"JVM_HOME", "/opt/j\\"}}, "-Dh=/opt/j", {}},
        // A list running to the end of the text after a closing quote needs no ")".
        MacroCase{"list without right parenthesis", "%SYSTEMPROP%(\"a\",\"b\"", {}, {}, kPropertyTags, "-Da=b",
                  {}},
        // Every occurrence replaced.
        MacroCase{"REPLACE slash", "%REPLACE%(\"/\",\":\",\"a/b/c\")", {}, {}, {}, "a:b:c", {}},
        // The scan continues behind the inserted text: no endless growth.
        MacroCase{"REPLACE x by xx", "%REPLACE%(\"x\",\"xx\",\"axb\")", {}, {}, {}, "axxb", {}},
        // An empty search text leaves the text unchanged.
        MacroCase{"REPLACE empty search", "%REPLACE%(\"\",\"-\",\"abc\")", {}, {}, {}, "abc", {}},
        // Search and replacement are resolved against the descriptor.
        MacroCase{"REPLACE resolved search", "%REPLACE%(\"@SEP@\",\"@NEW@\",\"a;b\")", {}, {},
                  {{"SEP", ";"}, {"NEW", ":"}}, "a:b", {}},
        // The text itself is not: @A@ does not contain q until the last pass fills it in.
        MacroCase{"REPLACE text not resolved", "%REPLACE%(\"@A@\",\"z\",\"@A@\")", {}, {}, {{"A", "q"}}, "q",
                  {}},
        // A search text that resolves to nothing (absent tag) leaves the text as it is.
        MacroCase{"REPLACE search resolving to nothing", "%REPLACE%(\"@NONE@\",\"z\",\"abc\")", {}, {}, {}, "abc",
                  {}},
        // The descriptor has a non-empty JVM_HOME.
        MacroCase{"IF_EXISTS present", "%IF_EXISTS%(\"JVM_HOME\",\"-Dhome=yes\")", {}, {}, {{"JVM_HOME", "/j"}},
                  "-Dhome=yes", {}},
        // No JVM_HOME: nothing.
        MacroCase{"IF_EXISTS absent", "[%IF_EXISTS%(\"JVM_HOME\",\"-Dhome=yes\")]", {}, {}, {}, "[]", {}},
        // The text is resolved against the descriptor.
        MacroCase{"IF_EXISTS resolves its text", "%IF_EXISTS%(\"JVM_HOME\",\"-Dhome=@JVM_HOME@\")", {}, {},
                  {{"JVM_HOME", "/j"}}, "-Dhome=/j", {}},
        // No companion files, no JVM class path, no archives: not even the option.
        MacroCase{"CP empty", "java %CP%() Main", {}, {}, kClasspathTags, "java  Main", {}},
        // Arguments after the JVM's own entries.
        MacroCase{"CP with arguments", "%CP%(\"a.jar\",\"b.jar\")", {}, {},
                  {{"CLASSPATH", "-classpath "}, {"CLASSPATH_SEPARATOR", ":"}, {"JVM_CLASSPATH", "j.jar"}},
                  "-classpath j.jar:a.jar:b.jar", {}},
        // A comma right before ")" is accepted.
        MacroCase{"trailing comma", "%CP%(\"a.jar\",)", {}, {}, kClasspathTags, "-classpath a.jar", {}},
        // Empty arguments leave no separator behind.
        MacroCase{"CP empty arguments", "%CP%(\"\",\"a.jar\",\"\")", {}, {}, kClasspathTags, "-classpath a.jar",
                  {}},
        // A doubled percent sign with no later one is literal.
        MacroCase{"doubled percent", "100%% sure", {}, {}, {}, "100% sure", {}},
        // Followed by a function, it opens a macro named "% of ".
        MacroCase{"doubled percent before a function", "100%% of %TEMP_DIR%()", {}, {}, {}, {},
                  "Launch script error: Expected left parenthesis. (near character 10)"},
        // Any two # with a character between them form a macro.
        MacroCase{"a#b#c", "a#b#c", {}, {"b"}, {}, "ac", {}},
        // A lone # stays.
        MacroCase{"a#b", "a#b", {}, {}, {}, "a#b", {}},
        // A doubled # is one literal #.
        MacroCase{"doubled hash", "50## off", {}, {}, {}, "50# off", {}},
        // A value holding # is scanned again from where it was inserted.
        MacroCase{"value holding a macro", "[#LS_V#]", {{"LS_V", "#LS_W#x"}, {"LS_W", "y"}}, {}, {}, "[yx]", {}},
        // A value holding a lone # keeps it.
        MacroCase{"value holding a lone hash", "#LS_V#", {{"LS_V", "a#b"}}, {}, {}, "a#b", {}},
        // A variable may produce a function call, expanded in the next pass.
        MacroCase{"variable producing a function", "#LS_V#", {{"LS_V", "%TEMP_DIR%()"}}, {}, {}, "/var/tmp/", {}},
        // A variable holding its own reference.
        MacroCase{"self reference", "run #LS_SELF#", {{"LS_SELF", "#LS_SELF#"}}, {}, {}, {}, kLoop + "4)."},
        // A variable that grows around its own reference.
        MacroCase{"growing self reference", "#LS_SELF#", {{"LS_SELF", "a#LS_SELF#"}}, {}, {}, {},
                  kLoop + "10000)."},
        // A descriptor tag holding its own reference, met in the last pass.
        MacroCase{"self-referencing tag", "@A@", {}, {}, {{"A", "@A@"}}, {}, kLoop + "0)."},
        // A doubled @ is one literal @ after the descriptor pass.
        MacroCase{"doubled at sign", "user@@host", {}, {}, {}, "user@host", {}},
        // Function names are case-sensitive.
        MacroCase{"unknown function", "%cp%()", {}, {}, {}, {}, "Launch script error: Invalid function name (cp)."},
        // Wrong argument counts, one per function.
        MacroCase{"REPLACE count", "%REPLACE%(\"a\",\"b\")", {}, {}, {}, {},
                  "Launch script error: REPLACE function requires 3 arguments."},
        MacroCase{"RUNTIME_SYSTEMPROP count", "%RUNTIME_SYSTEMPROP%(\"a\")", {}, {}, {}, {},
                  "Launch script error: RUNTIME_SYSTEMPROP function takes no arguments."},
        MacroCase{"RUNTIME_JAVAARGS count", "%RUNTIME_JAVAARGS%(\"a\")", {}, {}, {}, {},
                  "Launch script error: RUNTIME_JAVAARGS function takes no arguments."},
        MacroCase{"SYSTEMPROP count", "%SYSTEMPROP%(\"a\")", {}, {}, {}, {},
                  "Launch script error: SYSTEMPROP function requires 2 arguments."},
        MacroCase{"IF_EXISTS count", "%IF_EXISTS%(\"a\",\"b\",\"c\")", {}, {}, {}, {},
                  "Launch script error: IF_EXISTS function requires 2 arguments."},
        MacroCase{"LAUNCHER_FILE count", "%LAUNCHER_FILE%(\"a\")", {}, {}, {}, {},
                  "Launch script error: LAUNCHER_FILE function takes 0 arguments."},
        MacroCase{"TEMP_DIR count", "%TEMP_DIR%(\"a\")", {}, {}, {}, {},
                  "Launch script error: TEMP_DIR function takes 0 arguments."},
        // Argument syntax: something that is not a string where one is due.
        MacroCase{"bare word argument", "%CP%(x)", {}, {}, {}, {},
                  "Launch script error: Expected string arg. (near character 5)"},
        // Something other than "," or ")" after an argument.
        MacroCase{"missing comma", "%CP%(\"a\" x)", {}, {}, {}, {},
                  "Launch script error: Expected right parenthesis. (near character 8)"},
        // White space to the end where an argument is due.
        MacroCase{"list ends in white space", "%CP%(\"a\",  ", {}, {}, {}, {},
                  "Launch script error: Expected string arg. (near character 9)"},
        // Two commas.
        MacroCase{"empty argument slot", "%CP%(\"a\",,)", {}, {}, {}, {},
                  "Launch script error: Expected string arg. (near character 9)"},
        // An unterminated string is the text helper's error, without the prefix.
        MacroCase{"unterminated argument", "%CP%(\"a", {}, {}, {}, {},
                  "Expected double quote to end argument near 6"}),
    [](const ::testing::TestParamInfo<MacroCase>& info) { return "Row" + std::to_string(info.index); });

// --- Functions that read the launcher file and companion files ----------------

// A check fails on every row whose text alone makes a run fail, with the
// run's message; loops come from the values of variables and tags, which
// only a run has.
TEST_P(LaunchScriptMacroTest, CheckFailsWhereTheTextMakesARunFail) {
    const MacroCase& c = GetParam();
    LaunchScript script(SString(c.text), true, false, sandbox.files());
    std::string error;
    try {
        script.checkCommand();
    } catch (const LauncherException& e) {
        error = e.message().str();
    }
    const bool fromValues = c.error && c.error->rfind(kLoop, 0) == 0;
    EXPECT_EQ(error, c.error && !fromValues ? *c.error : "") << c.comment;
}

TEST_F(LaunchScriptTest, LauncherFileFunctionGivesTheLauncherPath) {
    EXPECT_EQ(resolve("%LAUNCHER_FILE%()"), sandbox.launcherFile());
}

TEST_F(LaunchScriptTest, TempDirWithABackslashCannotBeChosen) {
    std::string odd = sandbox.dir().file("t\\\\");
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    sandbox.setEnv("LANG", "C");
    try {
        PlatformImpl::setSystemTempDir(SString(odd.c_str()));
        FAIL() << "no error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "The temporary directory " + odd + " cannot be used: its path holds a double "
                                     "quote, a dollar sign, a backquote, a backslash, an at sign or a line break.");
    }
    EXPECT_EQ(resolve("%TEMP_DIR%()"), sandbox.tempPath());
}

TEST_F(LaunchScriptTest, TempDirIsTheOneInEffect) {
    EXPECT_EQ(resolve("%TEMP_DIR%()"), sandbox.tempPath());
}

TEST_F(LaunchScriptTest, CompanionFileNameDropsTheExtensionOnly) {
    EXPECT_EQ(LaunchScript::companionFileName(SString(sandbox.launcherFile()), ".cp").str(),
              sandbox.dir().file("setup.cp"));
    // A dot in a directory name is not an extension.
    sandbox.setLauncherFile(sandbox.dir().file("my.d/setup"));
    EXPECT_EQ(LaunchScript::companionFileName(SString(sandbox.launcherFile()), ".sp").str(),
              sandbox.dir().file("my.d/setup.sp"));
    // Only the last extension goes.
    sandbox.setLauncherFile(sandbox.dir().file("setup.tar.bin"));
    EXPECT_EQ(LaunchScript::companionFileName(SString(sandbox.launcherFile()), ".ja").str(),
              sandbox.dir().file("setup.tar.ja"));
}

struct CompanionCase {
    const char* comment;
    bool cp1, cp, cp2;
    std::string jvmClasspath;
    const char* expected;
};

class LaunchScriptCompanionTest : public LaunchScriptTest, public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(LaunchScriptCompanionTest, ClassPathPiecesComeInOrder) {
    const CompanionCase& c = GetParam();
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}, {"JVM_CLASSPATH", c.jvmClasspath}});
    // Blank lines and surrounding white space are dropped; CR LF line ends work.
    if (c.cp1)
        sandbox.dir().write("setup.cp1", "first1.jar\n\n  first2.jar  \r\n");
    if (c.cp)
        sandbox.dir().write("setup.cp", "mid.jar\n");
    if (c.cp2)
        sandbox.dir().write("setup.cp2", "last.jar");
    EXPECT_EQ(resolve("%CP%(\"arg.jar\")"), c.expected) << c.comment;
}

INSTANTIATE_TEST_SUITE_P(
    Companions, LaunchScriptCompanionTest,
    ::testing::Values(
        // Every piece: .cp1, JVM class path, .cp, arguments, .cp2.
        CompanionCase{"all", true, true, true, "jvm.jar", "-cp first1.jar:first2.jar:jvm.jar:mid.jar:arg.jar:last.jar"},
        // No .cp1: starts with the JVM's entries.
        CompanionCase{"no cp1", false, true, true, "jvm.jar", "-cp jvm.jar:mid.jar:arg.jar:last.jar"},
        // No .cp.
        CompanionCase{"no cp", true, false, true, "jvm.jar", "-cp first1.jar:first2.jar:jvm.jar:arg.jar:last.jar"},
        // No .cp2: ends with the arguments.
        CompanionCase{"no cp2", true, true, false, "jvm.jar", "-cp first1.jar:first2.jar:jvm.jar:mid.jar:arg.jar"},
        // No JVM class path.
        CompanionCase{"no JVM_CLASSPATH", true, true, true, "", "-cp first1.jar:first2.jar:mid.jar:arg.jar:last.jar"},
        // Nothing but the argument.
        CompanionCase{"none", false, false, false, "", "-cp arg.jar"}),
    [](const ::testing::TestParamInfo<CompanionCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LaunchScriptTest, CompanionLinesAreResolvedAgainstTheDescriptor) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}, {"JVM_HOME", "/opt/j"}});
    sandbox.dir().write("setup.cp", "@JVM_HOME@/lib/tools.jar\n");
    EXPECT_EQ(resolve("%CP%()"), "-cp /opt/j/lib/tools.jar");
}

TEST_F(LaunchScriptTest, CompanionFileThatIsADirectoryContributesNothing) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}});
    ASSERT_EQ(mkdir(sandbox.dir().file("setup.cp").c_str(), 0700), 0);
    EXPECT_EQ(resolve("[%CP%(\"a.jar\")]"), "[-cp a.jar]");
}

TEST_F(LaunchScriptTest, RuntimeSystemPropertiesComeFromTheSpFile) {
    setTags({{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}, {"JVM_HOME", "/opt/j"}});
    // No "=": ignored. Only the first "=" splits. Values are resolved.
    sandbox.dir().write("setup.sp", "a=b\nno equals here\nc=d=e\n\nhome=@JVM_HOME@\nempty=\n");
    EXPECT_EQ(resolve("[%RUNTIME_SYSTEMPROP%()]"), "[-Da=b -Dc=d=e -Dhome=/opt/j -Dempty=]");
}

TEST_F(LaunchScriptTest, RuntimeSystemPropertiesOfAMissingFileAreNothing) {
    setTags({{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}});
    EXPECT_EQ(resolve("[%RUNTIME_SYSTEMPROP%()]"), "[]");
}

TEST_F(LaunchScriptTest, RuntimeJavaArgumentsComeFromTheJaFile) {
    setTags({{"JVM_HOME", "/opt/j"}});
    // Lines resolving to nothing (blank, absent tag) leave no extra blank.
    sandbox.dir().write("setup.ja", "-Xmx64m\n\n@NO_SUCH_TAG@\n  -Dhome=@JVM_HOME@\n");
    EXPECT_EQ(resolve("[%RUNTIME_JAVAARGS%()]"), "[-Xmx64m -Dhome=/opt/j]");
}

TEST_F(LaunchScriptTest, RuntimeJavaArgumentsOfAMissingFileAreNothing) {
    EXPECT_EQ(resolve("[%RUNTIME_JAVAARGS%()]"), "[]");
}

TEST_F(LaunchScriptTest, ClassPathGoesToTheNamedEnvironmentVariable) {
    sandbox.setEnv("LS_CP", "before");
    setTags({{"CLASSPATH", "-cp "},
             {"CLASSPATH_SEPARATOR", ":"},
             {"JVM_CLASSPATH", "j.jar"},
             {"USE_CP_ENV_VAR", "1"},
             {"CP_ENV_VAR", "LS_CP"}});
    // One leading and one trailing quote come off each argument.
    EXPECT_EQ(resolve("java %CP%(\"\"\"a b.jar\"\"\",\"\"\"c.jar\",\"d.jar\"\"\") Main"), "java  Main");
    EXPECT_STREQ(getenv("LS_CP"), "j.jar:a b.jar:c.jar:d.jar");
    EXPECT_EQ(sandbox.log(), "Set env var LS_CP to j.jar:a b.jar:c.jar:d.jar\n\n");
}

TEST_F(LaunchScriptTest, ClassPathForTheEnvironmentWithoutAVariableNameIsDropped) {
    setTags({{"CLASSPATH", "-cp "}, {"JVM_CLASSPATH", "j.jar"}, {"USE_CP_ENV_VAR", "1"}});
    EXPECT_EQ(resolve("java %CP%() Main"), "java  Main");
    EXPECT_EQ(sandbox.log(), "ERROR: If USE_CP_ENV_VAR is set to 1 in the jvm file, then the jvm file should "
                             "also define CP_ENV_VAR.\n");
}

TEST_F(LaunchScriptTest, UseCpEnvVarOtherThanOneKeepsTheOption) {
    setTags({{"CLASSPATH", "-cp "}, {"JVM_CLASSPATH", "j.jar"}, {"USE_CP_ENV_VAR", "true"}, {"CP_ENV_VAR", "X"}});
    EXPECT_EQ(resolve("%CP%(\"\"\"q.jar\"\"\")"), "-cp j.jar\"q.jar\"");
}

// --- Companion file lines are data ---------------------------------------------

struct DataCase {
    const char* comment;
    const char* suffix;
    const char* content;
    const char* text;
    const char* expected;
};

class LaunchScriptDataTest : public LaunchScriptTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(LaunchScriptDataTest, EachLineIsOneWordThatNothingExpands) {
    const DataCase& c = GetParam();
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}, {"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="},
             {"JVM_HOME", "/opt/my jdk"}});
    sandbox.setEnv("HOME", "/root");
    sandbox.dir().write(std::string("setup") + c.suffix, c.content);
    EXPECT_EQ(resolve(c.text), c.expected) << c.comment;
}

INSTANTIATE_TEST_SUITE_P(
    Companions, LaunchScriptDataTest,
    ::testing::Values(
        // A blank in a class path entry no longer splits the option.
        DataCase{"cp1 blank", ".cp1", "a b.jar\n", "%CP%()", "-cp \"a b.jar\""},
        // Shell text in entries stays text; the file's entries are one word.
        DataCase{"cp command", ".cp", "$(touch ran).jar\n`touch ran`.jar\n", "%CP%()",
                 "-cp \"\\$(touch ran).jar:\\`touch ran\\`.jar\""},
        DataCase{"cp2 separator", ".cp2", "x.jar;touch ran\n", "%CP%(\"y.jar\")", "-cp y.jar:\"x.jar;touch ran\""},
        // Macros of the launch script are not expanded in a line.
        DataCase{"cp macros", ".cp", "#HOME#/%TEMP_DIR%()/x.jar\n", "%CP%()", "-cp \"#HOME#/%TEMP_DIR%()/x.jar\""},
        // The descriptor's tags are: the line is then one word as a whole.
        DataCase{"cp tag", ".cp", "@JVM_HOME@/lib/tools.jar\n", "%CP%()", "-cp \"/opt/my jdk/lib/tools.jar\""},
        // One system property per line, as one word.
        DataCase{"sp command", ".sp", "a=$(touch ran) b\n", "[%RUNTIME_SYSTEMPROP%()]", "[\"-Da=\\$(touch ran) b\"]"},
        DataCase{"sp quotes", ".sp", "p=\"q\"\nr=s\n", "[%RUNTIME_SYSTEMPROP%()]", "[\"-Dp=\\\"q\\\"\" -Dr=s]"},
        DataCase{"sp tag", ".sp", "home=@JVM_HOME@\n", "[%RUNTIME_SYSTEMPROP%()]", "[\"-Dhome=/opt/my jdk\"]"},
        // One Java argument per line, as one word: a blank does not make two.
        DataCase{"ja blank", ".ja", "-Xmx64m -Xms32m\n", "[%RUNTIME_JAVAARGS%()]", "[\"-Xmx64m -Xms32m\"]"},
        DataCase{"ja command", ".ja", "-Dx=`touch ran`\n-Dy=$HOME\n", "[%RUNTIME_JAVAARGS%()]",
                 "[\"-Dx=\\`touch ran\\`\" \"-Dy=\\$HOME\"]"},
        DataCase{"ja tag", ".ja", "-Dh=@JVM_HOME@\n", "[%RUNTIME_JAVAARGS%()]", "[\"-Dh=/opt/my jdk\"]"}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return "Row" + std::to_string(info.index); });

TEST_F(LaunchScriptTest, CompanionLinesReachTheProgramAsWrittenAndRunNothing) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}, {"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}});
    sandbox.dir().write("setup.cp1", "$(touch ran) 1.jar\n");
    sandbox.dir().write("setup.sp", "p='a' \"b\" \\c\n");
    sandbox.dir().write("setup.ja", "`touch ran`; *\n-Dx=#HOME#%TEMP_DIR%()\n");
    sandbox.dir().write("show.sh", "printf '%s\\n' \"$@\"\n");
    LaunchScript script(SString("sh show.sh %CP%() %RUNTIME_SYSTEMPROP%() %RUNTIME_JAVAARGS%()"), true, false,
                        sandbox.files());
    script.execute(jvm, nullptr, false);
    EXPECT_EQ(script.getStdOut().str(), "-cp\n$(touch ran) 1.jar\n-Dp='a' \"b\" \\c\n`touch ran`; *\n"
                                        "-Dx=#HOME#%TEMP_DIR%()\n");
    EXPECT_EQ(script.getStdErr(), "");
    EXPECT_NE(access(sandbox.dir().file("ran").c_str(), F_OK), 0);
}

TEST_F(LaunchScriptTest, CompanionFileOthersCouldHaveWrittenIsNotUsed) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}});
    std::string path = sandbox.dir().write("setup.cp", "evil.jar\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(resolve("[%CP%(\"a.jar\")]"), "[-cp a.jar]");
    EXPECT_EQ(sandbox.log(), "WARNING: Companion file " + path + " is not used: it is writable by group or others\n");
}

// --- Paths the launcher puts into the command ---------------------------------

TEST_F(LaunchScriptTest, PathsReachTheCommandByteForByte) {
    // Every macro delimiter and a blank in each path; an author quotes them.
    const std::string odd = "a b#HOME#c%TEMP_DIR%()d@JVM_EXE@e%%f@@";
    sandbox.setEnv("HOME", "/root");
    std::string launcherDir = sandbox.dir().file(odd);
    ASSERT_EQ(mkdir(launcherDir.c_str(), 0700), 0);
    sandbox.setLauncherFile(launcherDir + "/setup.bin");
    // No at sign in a temporary directory (see PlatformImpl::setSystemTempDir).
    std::string temp = sandbox.dir().file("t a b#HOME#c%TEMP_DIR%()d%%f");
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    PlatformImpl::setSystemTempDir(SString(temp.c_str()));
    setTags({{"JVM_HOME", "/opt/j" + odd}, {"JVM_FILE", "/tmp/f" + odd}, {"JVM_EXE", "bin/java"}});
    EXPECT_EQ(resolve("\"%LAUNCHER_FILE%()\" \"%TEMP_DIR%()\" \"@JVM_HOME@/@JVM_EXE@\" \"@JVM_FILE@\""),
              "\"" + launcherDir + "/setup.bin\" \"" + temp + "\" \"/opt/j" + odd + "/bin/java\" \"/tmp/f" + odd +
                  "\"");
    // Also where a function resolves the descriptor's tags.
    setTags({{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}});
    EXPECT_EQ(resolve("\"%SYSTEMPROP%(\"h\",\"@JVM_HOME@\")\" %IF_EXISTS%(\"JVM_HOME\",\"\"\"@JVM_HOME@\"\"\")"),
              "\"-Dh=/opt/j" + odd + "\" \"/opt/j" + odd + "\"");
}

TEST_F(LaunchScriptTest, PathThatWouldLeaveTheAuthorsQuotesIsAnError) {
    struct Row {
        const char* comment;
        std::string home;
        std::string file;
        const char* text;
        std::string error;
    };
    const std::string reason = " cannot be put into the command: it holds a double quote, a dollar sign, a "
                               "backquote, a backslash or a line break.";
    const Row rows[] = {
        // A home that would end the quotes, and one that would run a command.
        {"quote", "/opt/a\"b", "", "\"@JVM_HOME@/bin/java\"", "The Java home /opt/a\"b" + reason},
        {"command", "/opt/$(touch ran)", "", "x \"@JVM_HOME@\"", "The Java home /opt/$(touch ran)" + reason},
        // Only one trailing backslash is the descriptor's own business.
        {"backslash", "/opt/a\\b\\", "", "@JVM_HOME@", "The Java home /opt/a\\b" + reason},
        {"file", "", "/tmp/x`id`", "@JVM_FILE@", "The JVM file /tmp/x`id`" + reason},
    };
    for (const Row& row : rows) {
        setTags({{"JVM_HOME", row.home}, {"JVM_FILE", row.file}});
        EXPECT_EQ(errorOf(row.text), "Launch script error: " + row.error) << row.comment;
    }
    sandbox.setLauncherFile(sandbox.dir().file("a\nb.bin"));
    EXPECT_EQ(errorOf("\"%LAUNCHER_FILE%()\""),
              "Launch script error: The launcher file " + sandbox.dir().file("a\nb.bin") + reason);
    EXPECT_NE(access(sandbox.dir().file("ran").c_str(), F_OK), 0);
}

// --- Class path archives of the launcher file ---------------------------------

class LaunchScriptArchiveTest : public LaunchScriptTest {
protected:
    void SetUp() override {
        std::vector<LauncherFileFixture::File> files = {
            {FILE_TYPE_CLASSPATH, 1, "first.jar", "FIRST"},
            {FILE_TYPE_JVM, 2, "jvm.txt", "DESC: x\n"},
            {FILE_TYPE_CLASSPATH, 3, "second.jar", "SECOND"},
        };
        std::string path = sandbox.dir().file("setup.bin");
        LauncherFileFixture::writeFile(path, LauncherFileFixture::build(files));
        sandbox.readLauncherIndex();
        setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}});
    }
};

TEST_F(LaunchScriptArchiveTest, CheckListsTheVariablesAndTagsACommandNamesAndRunsNothing) {
    sandbox.setEnv("JAVA_OPTS", "%NO_SUCH_FUNCTION%()");
    LaunchScript script(SString("exec \"@JVM_HOME@/@JVM_EXE@\" #JAVA_OPTS# %SYSTEMPROP%(\"a\",\"@MY_TAG@\") "
                                "%IF_EXISTS%(\"OPTIONS\",\"-Dx=1\") %CP%() #HOME# user@@host Main"),
                        true, true, sandbox.files());
    LaunchScript::References references = script.checkCommand();
    EXPECT_EQ(references.environment, (std::vector<SString>{"JAVA_OPTS", "HOME"}));
    // Tags in function arguments come first: the function pass meets them.
    EXPECT_EQ(references.descriptorTags, (std::vector<SString>{"MY_TAG", "OPTIONS", "JVM_HOME", "JVM_EXE"}));
    // The archives were not extracted for %CP%(), and nothing was logged.
    EXPECT_TRUE(listDir(sandbox.tempPath()).empty());
    EXPECT_EQ(sandbox.log(), "");
}

TEST_F(LaunchScriptArchiveTest, ArchivesAreExtractedIntoANewDirectoryInIndexOrder) {
    std::string result = resolve("%CP%(\"arg.jar\")", true);
    std::vector<std::string> created = listDir(sandbox.tempPath());
    ASSERT_EQ(created.size(), 1u);
    std::string dir = sandbox.tempPath() + "/" + created[0];
    EXPECT_EQ(created[0].compare(0, 3, "qfj"), 0);
    EXPECT_EQ(result, "-cp arg.jar:" + dir + "/first.jar:" + dir + "/second.jar");
    EXPECT_EQ(TempDir::read(dir + "/first.jar"), "FIRST");
    EXPECT_EQ(TempDir::read(dir + "/second.jar"), "SECOND");
    // Archives come before the .cp2 entries.
    sandbox.dir().write("setup.cp2", "late.jar\n");
    std::string again = resolve("%CP%()", true);
    created = listDir(sandbox.tempPath());
    // Every evaluation extracts afresh into a directory of its own.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(again.substr(again.size() - 9), ":late.jar");
}

TEST_F(LaunchScriptArchiveTest, ScriptWithArchivesOffCreatesNothing) {
    EXPECT_EQ(resolve("java %CP%(\"a.jar\") Main", false), "java -cp a.jar Main");
    EXPECT_TRUE(listDir(sandbox.tempPath()).empty());
}

TEST_F(LaunchScriptArchiveTest, ScriptFromATagFileExtractsArchives) {
    TagFile tags;
    tags.setTagValue("COMMAND", "%CP%()");
    LaunchScript script(tags, true, sandbox.files());
    std::string result = script.resolve(jvm).str();
    std::vector<std::string> created = listDir(sandbox.tempPath());
    ASSERT_EQ(created.size(), 1u);
    std::string dir = sandbox.tempPath() + "/" + created[0];
    EXPECT_EQ(result, "-cp " + dir + "/first.jar:" + dir + "/second.jar");
}

// Names from the file index and the temporary directory are data: whatever
// they hold reaches the command as one word.
class LaunchScriptArchiveNameTest : public LaunchScriptTest {
protected:
    std::string resolveWithArchive(const std::string& name, const std::string& tempDirName = "tmp") {
        std::string temp = sandbox.dir().file(tempDirName);
        ::mkdir(temp.c_str(), 0700);
        PlatformImpl::setSystemTempDir(SString(temp.c_str()));
        std::string path = sandbox.dir().file("setup.bin");
        LauncherFileFixture::writeFile(path, LauncherFileFixture::build({{FILE_TYPE_CLASSPATH, 1, name, "JAR"},
                                                                         {FILE_TYPE_CLASSPATH, 2, "b.jar", "B"}}));
        sandbox.readLauncherIndex();
        std::string result = resolve("java %CP%(\"a.jar\") Main", true);
        std::vector<std::string> created = listDir(temp);
        EXPECT_EQ(created.size(), 1u);
        extracted = created.empty() ? "" : temp + "/" + created[0];
        return result;
    }

    std::string extracted;
};

TEST_F(LaunchScriptArchiveNameTest, PlainPathsStayUnquoted) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}});
    std::string result = resolveWithArchive("app-1.0_final+x.jar");
    EXPECT_EQ(result, "java -cp a.jar:" + extracted + "/app-1.0_final+x.jar:" + extracted + "/b.jar Main");
}

TEST_F(LaunchScriptArchiveNameTest, NameWithShellCharactersIsQuoted) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}});
    std::string result = resolveWithArchive("a b;touch x|y\"$HOME`z`\\.jar");
    EXPECT_EQ(result, "java -cp a.jar:\"" + extracted + "/a b;touch x|y\\\"\\$HOME\\`z\\`\\\\.jar:" + extracted +
                          "/b.jar\" Main");
}

TEST_F(LaunchScriptArchiveNameTest, TemporaryDirectoryWithABlankIsQuoted) {
    setTags({{"CLASSPATH", "-cp "}, {"CLASSPATH_SEPARATOR", ":"}});
    std::string result = resolveWithArchive("app.jar", "my tmp");
    EXPECT_EQ(result, "java -cp a.jar:\"" + extracted + "/app.jar:" + extracted + "/b.jar\" Main");
}

TEST_F(LaunchScriptArchiveNameTest, ClassPathForTheEnvironmentIsNeverQuoted) {
    sandbox.setEnv("LS_CP", "");
    setTags({{"CLASSPATH_SEPARATOR", ":"}, {"USE_CP_ENV_VAR", "1"}, {"CP_ENV_VAR", "LS_CP"}});
    EXPECT_EQ(resolveWithArchive("a b.jar"), "java  Main");
    EXPECT_EQ(std::string(getenv("LS_CP")), "a.jar:" + extracted + "/a b.jar:" + extracted + "/b.jar");
}

// --- The three passes and errors ----------------------------------------------

TEST_F(LaunchScriptTest, PassesRunEnvironmentThenFunctionsThenDescriptor) {
    sandbox.setEnv("LS_PROP", "%SYSTEMPROP%(\"p\",\"@V@\")");
    setTags({{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}, {"V", "#LS_PROP#"}, {"EXE", "bin/java"}});
    // The descriptor pass comes last: a # it brings in is not expanded any more.
    EXPECT_EQ(resolve("@EXE@ #LS_PROP#"), "bin/java -Dp=#LS_PROP#");
}

TEST_F(LaunchScriptTest, FunctionErrorLogsTheCommandInItsCurrentState) {
    sandbox.setEnv("LS_V", "value");
    try {
        resolve("#LS_V# %NOPE%(\"a\") #LS_V#");
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Launch script error: Invalid function name (NOPE).");
    }
    EXPECT_EQ(sandbox.log(), "Launch command:\nvalue %NOPE%(\"a\") value\n");
}

TEST_F(LaunchScriptTest, ThrowExceptionLogsAndRaises) {
    LaunchScript script(SString("cmd"), true, false, sandbox.files());
    try {
        script.throwException("the text", "the message");
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message(), "Launch script error: the message");
    }
    EXPECT_EQ(sandbox.log(), "Launch command:\nthe text\n");
}

TEST_F(LaunchScriptTest, DescriptorLoopLogsTheTextBeingResolved) {
    setTags({{"A", "@A@"}});
    EXPECT_EQ(errorOf("x @A@"), kLoop + "2).");
    EXPECT_EQ(sandbox.log(), "Launch command:\nx @A@\n");
}

TEST_F(LaunchScriptTest, VariableGrowingAroundItsOwnReferenceStopsAtTheLengthBound) {
    sandbox.setEnv("LS_GROW", "#LS_GROW#" + std::string(4000, 'a'));
    EXPECT_EQ(errorOf("run #LS_GROW#"), "Launch script error: Macro expansion does not end: the text grew past "
                                        "262144 bytes, a macro keeps reproducing itself (near character 4).");
    EXPECT_EQ(sandbox.log().compare(0, 25, "Launch command:\nrun #LS_G"), 0) << sandbox.log().substr(0, 100);
}

TEST_F(LaunchScriptTest, ClassPathOptionCallingItselfStopsAtTheLengthBound) {
    // The option text brings the function back with every expansion, 4
    // characters further on and 432 bytes longer (the companion file's entry
    // included, as a token: twice its 204 bytes and 19 more): 606 expansions
    // stay within the bound, the 607th is refused.
    setTags({{"CLASSPATH", "-cp %CP%() "}, {"CLASSPATH_SEPARATOR", ":"}});
    sandbox.dir().write("setup.cp", std::string(200, 'c') + ".jar\n");
    EXPECT_EQ(errorOf("%CP%()"), "Launch script error: Macro expansion does not end: the text grew past 262144 "
                                 "bytes, a macro keeps reproducing itself (near character 2428).");
}

TEST_F(LaunchScriptTest, DescriptorIsInEffectOnlyDuringResolve) {
    setTags({{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}});
    LaunchScript script(SString("x"), true, false, sandbox.files());
    EXPECT_EQ(script.resolve(jvm), "x");
    // Outside resolve no descriptor tags are read.
    EXPECT_EQ(script.MacroHandler::resolve("%SYSTEMPROP%(\"a\",\"b\")", '%'), "ab");
    // Also after a failed resolve.
    LaunchScript failing(SString("%NOPE%()"), true, false, sandbox.files());
    EXPECT_THROW(failing.resolve(jvm), LauncherException);
    EXPECT_EQ(failing.MacroHandler::resolve("%SYSTEMPROP%(\"a\",\"b\")", '%'), "ab");
}

TEST_F(LaunchScriptTest, OtherDelimitersAreLeftAlone) {
    LaunchScript script(SString(""), true, false, sandbox.files());
    SString text("a@b@c");
    unsigned end = 3;
    script.processMacro(text, '@', 1, end);
    EXPECT_EQ(text, "a@b@c");
    EXPECT_EQ(end, 3u);
}

TEST_F(LaunchScriptTest, ProcessMacroReportsTheEndOfItsReplacement) {
    LaunchScript script(SString(""), true, false, sandbox.files());
    SString text("x%REPLACE%(\"a\",\"bc\",\"aa\")y");
    unsigned end = 9;
    script.processMacro(text, '%', 1, end);
    EXPECT_EQ(text, "xbcbcy");
    EXPECT_EQ(end, 5u);
    // A path goes in as a token that only the end of resolve turns into the path.
    SString path("x%TEMP_DIR%()y");
    end = 10;
    script.processMacro(path, '%', 1, end);
    EXPECT_EQ(path.find(sandbox.tempPath().c_str()), static_cast<unsigned>(SString::npos));
    EXPECT_EQ(end, path.length() - 1);
    EXPECT_EQ(CommandWords::toCommand(path).str(), "x" + sandbox.tempPath() + "y");
}

TEST_F(LaunchScriptTest, GetArgumentsLeavesThePositionBehindTheList) {
    LaunchScript script(SString(""), true, false, sandbox.files());
    StringDeque args;
    SString text("%F% ( \"a\" , \"b\"\"c\" ) rest");
    unsigned pos = 3;
    script.getArguments(text, pos, args);
    EXPECT_EQ(pos, 20u);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args.at(0), "a");
    EXPECT_EQ(args.at(1), "b\"c");
    // A list closed by the end of the text leaves the position at npos.
    StringDeque more;
    SString open("%F%(\"z\"");
    pos = 3;
    script.getArguments(open, pos, more);
    EXPECT_EQ(pos, static_cast<unsigned>(SString::npos));
    EXPECT_EQ(more.at(0), "z");
}

TEST_F(LaunchScriptTest, MakeSystemPropResolvesOnlyTheValue) {
    setTags({{"SYSTEM", "-D"}, {"SYSTEM_SEPARATOR", "="}, {"H", "/h"}});
    LaunchScript script(SString(""), true, false, sandbox.files());
    EXPECT_EQ(script.makeSystemProp(&jvm, "@H@", "@H@"), "-D@H@=/h");
}

TEST_F(LaunchScriptTest, AddToClasspathSkipsEmptyEntries) {
    setTags({{"CLASSPATH_SEPARATOR", ";"}});
    LaunchScript script(SString(""), true, false, sandbox.files());
    SString cp;
    script.addToClasspath(&jvm, cp, "");
    EXPECT_EQ(cp, "");
    script.addToClasspath(&jvm, cp, "a");
    script.addToClasspath(&jvm, cp, "");
    script.addToClasspath(&jvm, cp, "b");
    EXPECT_EQ(cp, "a;b");
}

// --- Construction ---------------------------------------------------------------

TEST_F(LaunchScriptTest, TagFileGivesCommandConsoleAndDescription) {
    std::string path = sandbox.dir().write("launch.tag", "COMMAND:  java -version\nDISPLAY_CONSOLE:  1\n"
                                                        "DESC:  My installer\n");
    TagFile tags{SString(path.c_str())};
    LaunchScript script(tags, true, sandbox.files());
    EXPECT_EQ(script.getCommand(), "java -version");
    EXPECT_TRUE(script.displaysConsole());
    EXPECT_EQ(script.getDescription(), "My installer");
    EXPECT_EQ(script.exitStatus(), 0);
    EXPECT_EQ(script.getStdOut(), "");
    EXPECT_EQ(script.getStdErr(), "");
}

TEST_F(LaunchScriptTest, TagFileWithoutTagsGivesAnEmptyTemplate) {
    TagFile tags;
    tags.setTagValue("DISPLAY_CONSOLE", "yes"); // not a number: the default, false
    LaunchScript script(tags, true, sandbox.files());
    EXPECT_EQ(script.getCommand(), "");
    EXPECT_FALSE(script.displaysConsole());
    EXPECT_EQ(script.getDescription(), "");
    EXPECT_EQ(script.resolve(jvm), "");
}

TEST_F(LaunchScriptTest, CommandStringScriptHasNoConsoleAndNoDescription) {
    LaunchScript script(SString("run"), true, true, sandbox.files());
    EXPECT_EQ(script.getCommand(), "run");
    EXPECT_FALSE(script.displaysConsole());
    EXPECT_EQ(script.getDescription(), "");
}

} // namespace
