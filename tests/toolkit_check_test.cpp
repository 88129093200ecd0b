// What mklauncher --check (and packing) finds in the files of a launcher
// file, read as the launcher reads them: one row per kind of finding, with
// the exact text and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "payload/launcher_file_fixture.h"
#include "payload/launcher_layout.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"
#include "toolkit_mklauncher_fixture.h"

namespace {

// A file to pack: its TYPE for mklauncher, its name and its content.
struct Packed {
    // The mklauncher TYPE, such as "instructions" or "jvm"; it may carry a file id after a colon
    // ("jvm:7"), and it is empty for files that with() only replaces.
    std::string type;
    std::string name;
    std::string content;
};

const std::string kInstructions = "INSTRUCTIONS:\n"
                                  "  INITIALIZE_UI\n"
                                  "  FIND_JVM 1 1\n"
                                  "  JMP0 @N1@ end\n"
                                  "  LAUNCH @S2@ 0\n"
                                  "  :end\n"
                                  "/:\n";
const std::string kLaunchScript = "DESC: Test\n"
                                  "DISPLAY_CONSOLE: 1\n"
                                  "COMMAND: exec \"@JVM_HOME@/@JVM_EXE@\" %CP%() Main\n";
const std::string kDescriptor = "DESC: Any Java\n"
                                "JVM_EXE: bin/java\n"
                                "JVM_PROPERTIES:\n"
                                "  java.class.version=...\n"
                                "/:\n";

// A launcher file the launcher runs without a fault.
std::vector<Packed> goodFiles() {
    // The order matters: other code reaches the launch script as index 1 and the descriptor as
    // index 2.
    return {{"instructions", "instructions.tag", kInstructions},
            {"launchscript", "launch.tag", kLaunchScript},
            {"jvm", "jvm.tag", kDescriptor},
            {"verifyclass", "JVMVerify.class", "\xCA\xFE\xBA\xBE"}};
}

// The good files with the one named `name` replaced by `content`, or added
// as `type` when there is none of that name.
std::vector<Packed> with(const std::string& name, const std::string& content, const std::string& type = "") {
    // Works on a fresh copy, so rows never share or alter one another's files.
    std::vector<Packed> files = goodFiles();
    for (Packed& file : files) {
        // Only the first file of that name is replaced, and it keeps its type and position.
        if (file.name == name) {
            file.content = content;
            return files;
        }
    }
    // Reached only when no file has that name; the default empty type is meant for names that
    // already exist.
    files.push_back({type, name, content});
    return files;
}

// The good files minus every file named `name`, in their original order.
std::vector<Packed> without(const std::string& name) {
    std::vector<Packed> files;
    for (const Packed& file : goodFiles())
        if (file.name != name)
            files.push_back(file);
    return files;
}

// Adds two ways of making setup.bin: by building the layout directly, or by running mklauncher on
// loose files.
class ToolkitCheckTest : public ToolkitMklauncherTest {
protected:
    // setup.bin holding the files, written as the launcher file layout has
    // it (mklauncher would add a verify class that a row leaves out).
    void writeLauncherFile(const std::vector<Packed>& files) {
        std::vector<LauncherFileFixture::File> entries;
        // Ids are given in list order starting at 0, so the first file gets id 0 and the fourth
        // gets id 3.
        long id = 0;
        for (const Packed& file : files)
            entries.push_back({LauncherLayout::parseFileType(file.type.c_str()), id++, file.name, file.content});
        // Each call overwrites setup.bin, so every row of a table test starts from its own file.
        dir.write("setup.bin", LauncherFileFixture::build(entries));
    }

    // Writes the files and packs them into setup.bin, with `options` first.
    ProcessResult pack(const std::vector<Packed>& files, const std::vector<std::string>& options) {
        std::vector<std::string> args{"-o", "setup.bin"};
        // Options go between the output name and the files, so flags come before the TYPE=NAME
        // arguments.
        args.insert(args.end(), options.begin(), options.end());
        for (const Packed& file : files) {
            // Each file is written into the temporary directory under its own name, so mklauncher
            // reads it and reports it by that name.
            dir.write(file.name, file.content);
            args.push_back(file.type + "=" + file.name);
        }
        // Runs in the temporary directory, so "setup.bin" and the file names resolve there.
        return mklauncher(args);
    }
};

// Table-driven: each row builds setup.bin straight from its files, runs --check, and compares
// stderr, exit status and stdout.
TEST_F(ToolkitCheckTest, EachFindingNamesFileLineAndWhatTheLauncherWouldDo) {
    // Kept apart because the row with no verify class expects it; the text names the fix to pack.
    const std::string noVerifyClass =
        "setup.bin: error: JVM descriptors are packed but no verify class: the launcher could verify no JVM, and "
        "every search would end in \"No matching JVM was found.\" (pack verifyclass=JVMVerify.class)\n";
    struct Row {
        const char* comment;
        std::vector<Packed> files;
        // Compared in full, so a change to the wording or to a line number fails the row.
        std::string err; // what --check prints on standard error
        // 1 when any error is reported, 0 when there are only warnings or no findings.
        int status;
    } rows[] = {
        {"all is well", goodFiles(), "", 0},
        // --- Instructions: each statement read as a run reads it -------------
        {"a misspelled statement",
         with("instructions.tag", "INSTRUCTIONS:\n  INITIALIZE_UI\n  FIND_JMV 1 1\n/:\n"),
         "setup.bin: instructions.tag:3: error: Invalid command (FIND_JMV). \n", 1},
        {"an argument missing",
         with("instructions.tag", "INSTRUCTIONS:\n  FIND_JVM 1\n/:\n"),
         "setup.bin: instructions.tag:2: error: The second argument to FIND_JVM should be a 1 if a find failure "
         "message should be displayed in a UI or 0 if no message should be displayed.\n",
         1},
        {"an argument that is no number",
         with("instructions.tag", "INSTRUCTIONS:  INSTALL_JVM two\n"),
         "setup.bin: instructions.tag:1: error: Invalid numeric expression (two)\n", 1},
        {"a jump to a label that does not exist",
         with("instructions.tag", "INSTRUCTIONS:\n  FIND_JVM 1 1\n  JMP0 @N1@ ende\n  LAUNCH @S2@ 0\n  :end\n/:\n"),
         "setup.bin: instructions.tag:3: error: Label not found (ende)\n", 1},
        {"a variable the launcher does not have",
         with("instructions.tag", "INSTRUCTIONS:\n  SET S11 = x\n/:\n"),
         "setup.bin: instructions.tag:2: error: Invalid variable specified on left hand side of SET statement. "
         "Variable number is invalid (11)\n",
         1},
        {"a tag an instructions file does not have",
         with("instructions.tag", kInstructions + "TITLE: Setup\n"),
         "setup.bin: instructions.tag:8: warning: tag TITLE is not read: an instructions file holds only "
         "INSTRUCTIONS\n",
         0},
        {"no statements at all", with("instructions.tag", "INSTRUCTION:  FIND_JVM 1 1\n"),
         "setup.bin: instructions.tag:1: warning: tag INSTRUCTION is not read: an instructions file holds only "
         "INSTRUCTIONS\nsetup.bin: instructions.tag: warning: no INSTRUCTIONS tag: the launcher runs nothing\n",
         0},
        // --- Launch script: functions, their parentheses and arguments, macros --
        {"an unknown function",
         with("launch.tag", "DESC: Test\nCOMMAND: exec \"@JVM_HOME@/@JVM_EXE@\" %CLASSPATH%() Main\n"),
         "setup.bin: launch.tag:2: error: Launch script error: Invalid function name (CLASSPATH).\n", 1},
        {"a function without parentheses",
         with("launch.tag", "DESC: Test\nCOMMAND: exec \"@JVM_HOME@/@JVM_EXE@\" %CP% Main\n"),
         "setup.bin: launch.tag:2: error: Launch script error: Expected left parenthesis. (near character 32)\n",
         1},
        {"an argument list that is not closed",
         with("launch.tag", "DESC: Test\nCOMMAND: exec \"@JVM_HOME@/@JVM_EXE@\" %CP%(\"lib.jar\" Main\n"),
         "setup.bin: launch.tag:2: error: Launch script error: Expected right parenthesis. (near character 42)\n",
         1},
        {"a function with too few arguments",
         with("launch.tag", "DESC: Test\nCOMMAND: exec java %SYSTEMPROP%(\"a\") Main\n"),
         "setup.bin: launch.tag:2: error: Launch script error: SYSTEMPROP function requires 2 arguments.\n", 1},
        {"a # pair that names no environment variable",
         with("launch.tag", "DESC: Test\nCOMMAND: exec java -Dtag=#1 %CP%() -Dother=#2 Main\n"),
         "setup.bin: launch.tag:2: warning: #1 %CP%() -Dother=# is read as an environment variable, which a run "
         "replaces by its value, usually nothing (write ## for one #)\n",
         0},
        {"no command", with("launch.tag", "DESC: Test\nDISPLAY_CONSOLE: 1\n"),
         "setup.bin: launch.tag: error: no COMMAND tag: LAUNCH and ILAUNCH would run an empty command\n", 1},
        {"a misspelled launch script tag", with("launch.tag", kLaunchScript + "DISPLAY_CONSOL: 0\n"),
         "setup.bin: launch.tag:4: warning: tag DISPLAY_CONSOL is not read: a launch script has COMMAND, DESC and "
         "DISPLAY_CONSOLE (did you mean DISPLAY_CONSOLE?)\n",
         0},
        // --- Descriptors ---------------------------------------------------------
        {"no JVM_EXE", with("jvm.tag", "DESC: Any Java\nJVM_PROPERTIES:  java.class.version=...\n"),
         "setup.bin: jvm.tag: error: no JVM_EXE tag (the Java program below a JVM home, such as bin/java): the "
         "launcher accepts no JVM with this descriptor\n",
         1},
        {"a misspelled descriptor tag",
         with("jvm.tag", "DESC: Any Java\nJVM_EXE: bin/java\nJVM_PROPERTY:  java.class.version=...\n"),
         "setup.bin: jvm.tag:3: warning: unknown tag JVM_PROPERTY: neither the launcher nor the launch script "
         "reads it (did you mean JVM_PROPERTIES?)\n"
         "setup.bin: jvm.tag: warning: no JVM_PROPERTIES tag: no search accepts a JVM with this descriptor, only "
         "-qf:javahome and input files\n",
         0},
        {"a property without a value",
         with("jvm.tag", "DESC: Any Java\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n  java.vendor\n/:\n"),
         "setup.bin: jvm.tag:4: warning: JVM_PROPERTIES value \"java.vendor\" is no name=value setting: the "
         "launcher skips it\n",
         0},
        {"a tag of the author's own that the launch script names is no unknown tag",
         [] {
             // Replaces jvm.tag with the descriptor plus two tags of the author's own, APP_OPTIONS
             // and HEAP.
             std::vector<Packed> files = with("jvm.tag", kDescriptor + "APP_OPTIONS: -Xmx1g\nHEAP: 1g\n");
             // Index 1 is launch.tag; its command names both tags, through IF_EXISTS and through
             // @HEAP@, so check must not call them unknown.
             files[1].content = "COMMAND: exec java %IF_EXISTS%(\"APP_OPTIONS\",\"@APP_OPTIONS@\") -Dh=@HEAP@ Main\n";
             return files;
         }(),
         "", 0},
        {"descriptors without a verify class", without("JVMVerify.class"), noVerifyClass, 1},
        {"a verify class that is no .class file",
         [] {
             // Drops the good .class file so the verify class in this row is a .jar only.
             std::vector<Packed> files = without("JVMVerify.class");
             files.push_back({"verifyclass", "JVMVerify.jar", "x"});
             return files;
         }(),
         "setup.bin: JVMVerify.jar: error: a verify class must be a .class file: the launcher runs it by its name "
         "without the extension\n",
         1},
        // --- Files the launcher does not use ------------------------------------
        {"a second launch script", with("other.tag", kLaunchScript, "launchscript"),
         "setup.bin: other.tag: warning: not used: the launcher uses the first launchscript file, launch.tag\n", 0},
    };
    for (const Row& row : rows) {
        writeLauncherFile(row.files);
        ProcessResult check = mklauncher({"--check", "setup.bin"});
        EXPECT_EQ(check.err, row.err) << row.comment;
        EXPECT_EQ(check.status, row.status) << row.comment;
        // On success stdout counts the row's files: 4 for goodFiles(), 5 for the row with a second
        // launch script; on failure stdout is empty.
        EXPECT_EQ(check.out, row.status == 0 ? "setup.bin: OK, " + std::to_string(row.files.size()) + " files\n" : "")
            << row.comment;
    }
}

TEST_F(ToolkitCheckTest, PackingNamesTheFilesAsGivenAndWritesNothingOnAnError) {
    // The same misspelled statement as the table row, but given to mklauncher as loose files
    // instead of a built setup.bin.
    ProcessResult packed = pack(with("instructions.tag", "INSTRUCTIONS:\n  INITIALIZE_UI\n  FIND_JMV 1 1\n/:\n"), {});
    EXPECT_EQ(packed.status, 1);
    // When packing, findings name the file as given (no "setup.bin: " prefix), followed by
    // mklauncher's own refusal line.
    EXPECT_EQ(packed.err, "instructions.tag:3: error: Invalid command (FIND_JMV). \n"
                          "mklauncher: setup.bin not written: the launcher would fail on the errors above\n");
    // A nonzero result from access with F_OK means setup.bin does not exist: an error leaves no
    // file at all, not even a partial one.
    EXPECT_NE(::access(dir.file("setup.bin").c_str(), F_OK), 0);
}

TEST_F(ToolkitCheckTest, PackingWithWarningsWritesTheFile) {
    // Only a warning, so packing goes ahead.
    ProcessResult packed = pack(with("launch.tag", kLaunchScript + "DISPLAY_CONSOL: 0\n"), {});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.err, "launch.tag:4: warning: tag DISPLAY_CONSOL is not read: a launch script has COMMAND, DESC "
                          "and DISPLAY_CONSOLE (did you mean DISPLAY_CONSOLE?)\n");
    // The written launcher file has to be executable, not just present.
    EXPECT_EQ(::access(dir.file("setup.bin").c_str(), X_OK), 0);
}

TEST_F(ToolkitCheckTest, AFileIdGivenTwiceIsNamedWhenPackingAndByCheck) {
    std::vector<Packed> files = goodFiles();
    // Index 2 is jvm.tag; ":7" gives it the explicit file id 7, which the added other.tag then
    // uses again.
    files[2].type = "jvm:7";
    files.push_back({"jvm:7", "other.tag", kDescriptor});
    const std::string warning = "other.tag: warning: has the file id 7 of jvm.tag, which comes first: VERIFY and "
                                "ILAUNCH with the id 7 use that one\n";
    // Packing reports the clash with the bare file name and still writes setup.bin, because it is
    // only a warning.
    ProcessResult packed = pack(files, {});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.err, warning);
    ProcessResult check = mklauncher({"--check", "setup.bin"});
    EXPECT_EQ(check.status, 0);
    // Check finds the same clash in the packed file and prefixes it with the launcher file's name.
    EXPECT_EQ(check.err, "setup.bin: " + warning);
}

TEST_F(ToolkitCheckTest, CompanionFilesTheLauncherWouldNotReadAreNamed) {
    // Mode 0755 leaves the directory writable only by its owner before the companion files are
    // added.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Packing without companion files must succeed first; the companions are added only after
    // setup.bin exists.
    ASSERT_EQ(pack(goodFiles(), {}).status, 0);
    // Named with the launcher file's extension kept, so the launcher would not read it; the
    // expected name is setup.cp.
    dir.write("setup.bin.cp", "lib.jar\n");
    // dir.write returns the path; mode 0666 makes setup.sp writable by group and others, which the
    // launcher refuses to read.
    ASSERT_EQ(::chmod(dir.write("setup.sp", "a=b\n").c_str(), 0666), 0);
    ProcessResult check = mklauncher({"--check", "setup.bin"});
    EXPECT_EQ(check.status, 0);
    // Each companion file gets its own warning line with no "setup.bin: " prefix, and the exit
    // status stays 0.
    EXPECT_EQ(check.err, "setup.bin.cp: warning: not read: a companion file is named after the launcher file "
                         "without its extension, setup.cp\n"
                         "setup.sp: warning: this companion file is not read: it is writable by group or others\n");
    // Packing says so too, once the file is there.
    ProcessResult again = pack(goodFiles(), {});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, check.err);
}

}  // namespace
