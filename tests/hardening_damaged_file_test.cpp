// Damaged launcher files run as a user would run them (no option): cut short
// at every offset of their last 4 KiB, cut short with a trailer put back
// (so the index itself is read and found cut), and with random bytes of the
// index and trailer changed. Never a crash: the launcher ends with status 0
// or 1, a failure says what is wrong in one line, and the temporary
// directory is left empty.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "hardening_workspace.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "payload/launcher_layout.h"
#include "platform/platform_impl.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace {

class HardeningDamagedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Less than 4 KiB of payload, so that the cuts reach into the program.
        const TempDir& d = ws.dir();
        std::string jar(1500, '\0');
        for (std::size_t i = 0; i < jar.size(); ++i)
            jar[i] = static_cast<char>(i * 7 + 3);
        launcher = ws.pack("setup.bin", {
            "instructions=" + d.write("setup.ins", "INSTRUCTIONS:\n  SET S1 = run\n  ILAUNCH 1 0\n/:\n"),
            "launchscript=" + d.write("setup.ls", "DISPLAY_CONSOLE:  1\nCOMMAND:  /bin/echo launched %CP%()\n"),
            "jvm:1=" + d.write("setup.jvm", "JVM_EXE:  bin/java\nCLASSPATH_SEPARATOR:  :\n"),
            "classpath=" + d.write("app.jar", jar),
            "verifyclass=" + d.write("JVMVerify.class", std::string("\xca\xfe\xba\xbe", 4) + std::string(600, 'v')),
        });
        whole = TempDir::read(launcher);
        program = TempDir::read(launcherBinary()).size();
        ASSERT_GT(whole.size(), program);
        ASSERT_LT(whole.size() - program, 4096u);
        // The trailer's first four bytes: where the index starts.
        const unsigned char* t = reinterpret_cast<const unsigned char*>(whole.data() + whole.size() - 8);
        indexOffset = (long(t[0]) << 24) | (long(t[1]) << 16) | (long(t[2]) << 8) | long(t[3]);
    }

    // The damaged file is changed in place between runs rather than written
    // anew: the program alone is megabytes.
    void writeWhole() {
        int fd = ::open(damaged().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
        ::close(fd);
    }
    void cutTo(std::size_t size) { ASSERT_EQ(::truncate(damaged().c_str(), static_cast<off_t>(size)), 0); }
    void writeAt(std::size_t position, const std::string& bytes) {
        int fd = ::open(damaged().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(position)),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    // Runs the damaged file without arguments; checks the outcome and returns it.
    ProcessResult runDamaged(const std::string& what) {
        ProcessResult r = ws.run(damaged(), {});
        const bool launched = r.out.find("launched") != std::string::npos;
        if (r.status == 1 && !launched) {
            // The launcher's own failure: one line that says what is wrong.
            EXPECT_FALSE(r.err.empty()) << what;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": " << r.err;
            EXPECT_EQ(r.err.find("Unexpected failure"), std::string::npos) << what;
        } else if (r.status != 0) {
            // Otherwise only the command may fail, and only through the
            // shell: a damaged name reaches the command line as it is.
            EXPECT_LT(r.status, 128) << what << ": ended by a signal\n" << r.err;
            EXPECT_EQ(r.err.rfind("sh: ", 0), 0u) << what << ": status " << r.status << "\n" << r.err;
        }
        std::set<std::string> left = HardeningWorkspace::entries(ws.tmp());
        EXPECT_TRUE(left.empty()) << what << ": left " << HardeningWorkspace::join(left);
        ws.clearTmp();
        EXPECT_TRUE(HardeningWorkspace::entries(ws.work()).empty()) << what << ": wrote into the working directory";
        return r;
    }

    std::string damaged() const { return ws.dir().file("damaged.bin"); }

    // The message with which the launcher's loader refuses `path`, or "".
    static std::string loadError(const std::string& path) {
        const SString saved = Launcher::getLauncherFileName();
        Launcher::inputFiles().reset();
        Launcher::setLauncherFileName(SString(path.c_str()));
        PlatformImpl::setSilent(true);
        std::string error;
        try {
            Launcher::inputFiles().load(true);
        } catch (const LauncherException& e) {
            error = e.message().str();
        }
        Launcher::inputFiles().reset();
        Launcher::setLauncherFileName(saved);
        PlatformImpl::resetForTesting();
        return error;
    }

    static std::string trailer(long indexOffset) { return LauncherLayout::encodeTrailer(indexOffset); }

    HardeningWorkspace ws;
    std::string launcher;
    std::string whole;
    std::size_t program = 0;
    long indexOffset = 0;
};

TEST_F(HardeningDamagedFileTest, IntactFileLaunches) {
    writeWhole();
    ProcessResult r = runDamaged("intact");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("launched " + ws.tmp() + "/qfj"), std::string::npos) << r.out;
}

TEST_F(HardeningDamagedFileTest, CutAtEveryOffsetOfTheLast4KiB) {
    writeWhole();
    int inProgram = 0;
    for (std::size_t cut = whole.size() - 1; cut + 4096 >= whole.size(); --cut) {
        cutTo(cut);
        ProcessResult r = runDamaged("cut at " + std::to_string(cut));
        if (cut == program) {
            // Exactly the bare program: no payload, so nothing to do.
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        } else {
            // No trailer: the file is reported incomplete, whether the cut lies
            // in the payload or in the program itself.
            EXPECT_EQ(r.status, 1) << "cut at " << cut;
            EXPECT_EQ(r.err.rfind("Unable to load the launcher file index. The launcher file is incomplete or "
                                  "damaged: ",
                                  0),
                      0u)
                << "cut at " << cut << ": " << r.err;
        }
        if (cut < program)
            ++inProgram;
        if (HasFailure())
            break;
    }
    EXPECT_GT(inProgram, 0) << "no cut reached into the program";
}

TEST_F(HardeningDamagedFileTest, CutAtEveryOffsetOfTheLast4KiBWithTheTrailerPutBack) {
    writeWhole();
    // Reading runs on from the cut into the trailer put back behind it, and a
    // name is read up to its length or the end of the file: whether a cut
    // index fails, and with which field, depends on what the trailer's bytes
    // make of the fields they stand in for. The launcher's own loader, run
    // here in the test, says what to expect of the launcher binary.
    int complete = 0;
    for (std::size_t cut = whole.size() - 9; cut + 4096 >= whole.size(); --cut) {
        cutTo(cut);
        writeAt(cut, trailer(indexOffset));
        const std::string error = loadError(damaged());
        ProcessResult r = runDamaged("cut at " + std::to_string(cut));
        if (error.empty()) {
            ++complete;
        } else {
            EXPECT_EQ(r.status, 1) << "cut at " << cut;
            EXPECT_EQ(r.err, "Unable to load the launcher file index. " + error + "\n") << "cut at " << cut;
        }
        if (HasFailure())
            break;
    }
    // At least the cuts inside the last name (15 bytes) leave a complete index.
    EXPECT_GE(complete, 15);
}

TEST_F(HardeningDamagedFileTest, RandomBytesOfTheIndexChanged) {
    const char* seedText = std::getenv("HARDENING_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("HARDENING_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> position(static_cast<std::size_t>(indexOffset), whole.size() - 1);
    std::uniform_int_distribution<int> byteValue(0, 255), flips(1, 4);
    writeWhole();
    int launched = 0, refused = 0;
    for (int run = 0; run < 300; ++run) {
        std::string what = "run " + std::to_string(run) + ":";
        std::vector<std::size_t> changed;
        for (int i = flips(random); i > 0; --i) {
            std::size_t at = position(random);
            char value = static_cast<char>(byteValue(random));
            writeAt(at, std::string(1, value));
            changed.push_back(at);
            what += " byte " + std::to_string(at) + " = " + std::to_string(static_cast<unsigned char>(value));
        }
        ProcessResult r = runDamaged(what);
        for (std::size_t at : changed)
            writeAt(at, whole.substr(at, 1));
        (r.status == 0 ? launched : refused)++;
        if (HasFailure())
            break;
    }
    std::printf("300 damaged indexes: %d ran to the end, %d refused with a message; seed %u\n", launched, refused,
                seed);
}

}  // namespace
