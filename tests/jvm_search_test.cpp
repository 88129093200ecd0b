// JVM discovery through the real launcher binary: the VERIFY_JVM and SEARCH
// input-file actions against the machine's JVMs, with the verify class given
// by the input file or embedded in the launcher file. (No test here scans the
// whole disk: a scan of "/" would run the fake JVMs of tests running beside it.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "payload/launcher_file_fixture.h"
#include "tagfile/tag_file.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

// One JDK found on this machine: its home directory plus the JAVA_VERSION and IMPLEMENTOR values
// of its release file, which the tests copy into descriptors so that the verify class, run on that
// JDK, reports matching properties.
struct RealJVM {
    std::string home;
    std::string version;
    std::string vendor;
};

// getline drops each '\n' and yields no empty element after a final newline, so
// "1\n/home\n/tmp/x\n" gives three lines; the tests' size checks of 3 rely on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// KEY="value" of a JDK's release file.
std::string releaseValue(const std::string& home, const std::string& key) {
    // With key JAVA_VERSION and the line JAVA_VERSION="17.0.2", the prefix JAVA_VERSION=" is 14
    // characters, the line must be longer and end in a quote, and substr keeps the 6 characters
    // 17.0.2 between prefix and closing quote.
    for (const std::string& line : lines(TempDir::read(home + "/release"))) {
        const std::string prefix = key + "=\"";
        if (line.compare(0, prefix.size(), prefix) == 0 && line.size() > prefix.size() && line.back() == '"')
            return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    }
    // An empty result makes realJVMs drop the directory, so a JDK missing either value is never
    // tested.
    return "";
}

// Every directory under /usr/lib/jvm with bin/java and a release file naming version and vendor.
std::vector<RealJVM> realJVMs() {
    std::vector<RealJVM> found;
    // The error_code overload turns a missing /usr/lib/jvm into an empty loop instead of an
    // exception, so SetUp skips rather than fails.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", ec)) {
        const std::string home = entry.path().string();
        // Only directories whose bin/java is executable by this process count.
        if (access((home + "/bin/java").c_str(), X_OK) != 0)
            continue;
        RealJVM jvm{home, releaseValue(home, "JAVA_VERSION"), releaseValue(home, "IMPLEMENTOR")};
        if (!jvm.version.empty() && !jvm.vendor.empty())
            found.push_back(jvm);
    }
    // directory_iterator order is unspecified; sorting by home makes jvms.front() and jvms.back()
    // the same JDK on every run.
    std::sort(found.begin(), found.end(), [](const RealJVM& a, const RealJVM& b) { return a.home < b.home; });
    return found;
}

class JVMSearchTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests may use jvms.front() and
    // jvms.back() without checking that jvms is non-empty.
    void SetUp() override {
#ifndef VERIFY_CLASS_FILE
        GTEST_SKIP() << "the verify class is not built in this configuration";
#else
        jvms = realJVMs();
        if (jvms.empty())
            GTEST_SKIP() << "no JVM with a release file under /usr/lib/jvm";
        std::filesystem::create_directories(classes);
        // The copy is named JVMVerify.class because verifyClassTags names the class JVMVerify in
        // this directory.
        std::filesystem::copy_file(VERIFY_CLASS_FILE, classes + "/JVMVerify.class");
        // tmp must exist before the first run, since it becomes the launcher's TMPDIR and
        // tempEntries iterates it directly.
        std::filesystem::create_directories(tmp);
#endif
    }

    // Runs `program` (the bare launcher by default) with the input file `input`.
    ProcessResult run(const std::string& input, const std::vector<std::string>& extra = {},
                      const std::string& program = launcherBinary()) {
        // The extra arguments come before -qf:in, so options such as -qf:javahome precede the
        // input file on the command line.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("-qf:in");
        // in.tag is rewritten on every call, but LOGFILE always names the same run.log; the first
        // test reads that log only after looping over every JDK and still expects the first JDK's
        // line.
        argv.push_back(dir.write("in.tag", "LOGFILE: " + log + "\n" + input));
        ProcessOptions options;
        options.cwd = dir.path();
        options.setEnv.emplace("LANG", "C");
        // TMPDIR routes the launcher's temporary files into tmp, where tempEntries can see what is
        // left after a run.
        options.setEnv.emplace("TMPDIR", tmp);
        return runProcess(argv, options);
    }
    // The verify class as an input file names it: the directory in its own quotes.
    std::string verifyClassTags() const {
        // With classes at /t/classes the tag reads VERIFY_CLASS_DIR: """/t/classes""".
        return "VERIFY_CLASS_DIR: \"\"\"" + classes + "\"\"\"\nVERIFY_CLASS_NAME: JVMVerify\n";
    }
    // Writes a descriptor whose JVM_PROPERTIES block asks for java.version and java.vendor, closes
    // the block with "/:", and appends `extra`, such as a PATH_HINT block, after it.
    std::string descriptor(const std::string& name, const std::string& desc, const std::string& version,
                           const std::string& vendor, const std::string& extra = "") {
        return dir.write(name, "DESC: " + desc + "\nJVM_EXE: bin/java\nCLASSPATH: \"-classpath \"\n"
                               "CLASSPATH_SEPARATOR: :\nJVM_PROPERTIES:\n  java.version=" + version +
                                   "\n  java.vendor=" + vendor + "\n/:\n" + extra);
    }
    // Lists only the names directly inside tmp, without recursing, so each leftover file or
    // directory counts once.
    std::vector<std::string> tempEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // dir must stay declared before log, tmp and classes, because their initializers call dir.file
    // and members are initialized in declaration order.
    TempDir dir;
    std::string log = dir.file("run.log");
    std::string tmp = dir.file("tmp");
    std::string classes = dir.file("classes");
    std::vector<RealJVM> jvms;
};

TEST_F(JVMSearchTest, VerifyJVMActionAcceptsEachRealJVMForItsOwnVersionAndVendorOnly) {
    for (const RealJVM& jvm : jvms) {
        SCOPED_TRACE(jvm.home);
        // The version is given with a trailing "...", the form the test expects to accept the
        // JDK's own version.
        const std::string good = descriptor("good.jvm", "Own", jvm.version + "...", jvm.vendor);
        ProcessResult r = run("ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + good + "\nVERIFY_JVM_HOME: " + jvm.home +
                              "\n" + verifyClassTags());
        EXPECT_EQ(r.out, "1\n");
        EXPECT_EQ(r.status, 0);
        // Appending X to the vendor is the only difference from the good descriptor, so a "0"
        // shows that the vendor alone decides the rejection.
        const std::string bad = descriptor("bad.jvm", "Other", jvm.version + "...", jvm.vendor + "X");
        r = run("ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + bad + "\nVERIFY_JVM_HOME: " + jvm.home + "\n" +
                verifyClassTags());
        EXPECT_EQ(r.out, "0\n");
    }
    const std::vector<std::string> logged = lines(TempDir::read(log));
    // The verify class accepting a JDK leaves this line in the log; because jvms is sorted,
    // front() is a fixed choice among them.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Found matching JVM at " + jvms.front().home), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "In VERIFY, the jvm is invalid."), logged.end());
}

TEST_F(JVMSearchTest, SearchActionFindsAHintedJVMAndKeepsOnlyTheGeneratedDescriptor) {
    // back() is the JDK with the greatest home path after sorting.
    const RealJVM& jvm = jvms.back();
    // The first descriptor's hints miss; the second names the JVM without its leading slash.
    const std::string first = descriptor("first.jvm", "First", "1.1...", "Nobody",
                                         "PATH_HINT:\n  " + dir.file("missing-1") + "\n  " + jvm.home + "\n/:\n");
    // The first descriptor lists the same home as a hint, but its version 1.1 and vendor Nobody
    // fail verification, so a success can only come from this second descriptor; substr(1) turns
    // /usr/lib/jvm/x into usr/lib/jvm/x.
    const std::string second = descriptor("second.jvm", "Second", jvm.version + "...", jvm.vendor,
                                          "PATH_HINT:\n  " + dir.file("missing-2") + "\n  " + jvm.home.substr(1) +
                                              "\n/:\n");
    // The JVM tag is a block listing both descriptor paths in order, closed by "/:".
    ProcessResult r = run("ACTION: SEARCH\nJVM:\n  " + first + "\n  " + second + "\n/:\n" + verifyClassTags());
    const std::vector<std::string> out = lines(r.out);
    // The expected lines are the result flag, the found home and the path of the generated
    // descriptor; the log is printed if the count differs.
    ASSERT_EQ(out.size(), 3u) << r.out << TempDir::read(log);
    EXPECT_EQ(out[0], "1");
    EXPECT_EQ(out[1], jvm.home);
    // The generated descriptor outlives the run; nothing else is left behind.
    EXPECT_EQ(std::filesystem::path(out[2]).parent_path(), std::filesystem::path(tmp));
    EXPECT_EQ(tempEntries(), std::vector<std::string>{std::filesystem::path(out[2]).filename().string()});
    // The generated file carries the second descriptor's DESC, the found home, its own path as
    // JVM_FILE and JVM_TEMP 0, and keeps the slashless hint as written at index 1.
    TagFile generated(SString(out[2].c_str()));
    EXPECT_EQ(generated.getTagValue("DESC", 0), "Second");
    EXPECT_EQ(generated.getTagValue("JVM_HOME", 0), jvm.home.c_str());
    EXPECT_EQ(generated.getTagValue("JVM_FILE", 0), out[2].c_str());
    EXPECT_EQ(generated.getTagValue("JVM_TEMP", 0), "0");
    EXPECT_EQ(generated.getTagValue("PATH_HINT", 1), jvm.home.substr(1).c_str());
}

TEST_F(JVMSearchTest, SearchActionTriesTheUserJavaHomeFirst) {
    const RealJVM& jvm = jvms.front();
    // The only hint is a missing path, so a found JVM can only come from the -qf:javahome
    // directory.
    const std::string d = descriptor("any.jvm", "Any", "...", "...", "PATH_HINT: " + dir.file("missing") + "\n");
    ProcessResult r = run("ACTION: SEARCH\nJVM: " + d + "\n" + verifyClassTags(), {"-qf:javahome", jvm.home});
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[1], jvm.home);
    const std::string text = TempDir::read(log);
    // The user home is logged on a line of its own, and the absence of the hint-search line shows
    // that no hints were tried once it matched.
    EXPECT_NE(text.find("\nChecking user specified Java home directory => " + jvm.home + "\n"), std::string::npos);
    EXPECT_EQ(text.find("Initiating JVM search based on hints..."), std::string::npos);
}

TEST_F(JVMSearchTest, TheVerifyClassEmbeddedInTheLauncherFileIsExtractedAndRemovedAgain) {
#ifdef VERIFY_CLASS_FILE
    const RealJVM& jvm = jvms.front();
    const std::string setup = dir.file("setup.bin");
    // The launcher file carries the descriptor and the verify class itself; the input file given
    // by run names no VERIFY_CLASS tags, so the class can only come from the launcher file.
    std::ofstream(setup, std::ios::binary)
        << LauncherFileFixture::build(
               {{1, 1, "own.jvm",
                 "DESC: Own\nJVM_EXE: bin/java\nCLASSPATH: \"-classpath \"\nCLASSPATH_SEPARATOR: :\n"
                 "JVM_PROPERTIES:\n  java.version=" + jvm.version + "...\n  java.vendor=" + jvm.vendor +
                     "\n/:\nPATH_HINT: " + jvm.home + "\n"},
                {5, 2, "JVMVerify.class", LauncherFileFixture::readFile(VERIFY_CLASS_FILE)}});
    // The file is made executable because run starts it as the program in place of the bare
    // launcher.
    chmod(setup.c_str(), 0755);
    ProcessResult r = run("ACTION: SEARCH\n", {}, setup);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out << TempDir::read(log);
    EXPECT_EQ(out[0], "1");
    EXPECT_EQ(out[1], jvm.home);
    const std::string text = TempDir::read(log);
    // The class ran from its own temporary directory, which is gone now.
    const std::string prefix = "Executing launch script command: " + jvm.home + "/bin/java -classpath \"" + tmp + "/";
    EXPECT_NE(text.find(prefix), std::string::npos) << text;
    EXPECT_NE(text.find("\" \"JVMVerify\" java.version java.vendor in working directory " + dir.path() + "\n"),
              std::string::npos)
        << text;
    // Only the generated descriptor remains in tmp, so the directory holding the extracted class
    // was removed before the launcher ended.
    EXPECT_EQ(tempEntries(), std::vector<std::string>{std::filesystem::path(out[2]).filename().string()});
#endif
}

} // namespace
