// What verifying one JVM costs beyond the JVM's own run: the VERIFY_JVM work
// (read the descriptor, verify the home through the launch script and the
// platform capture, log) against running the verify class directly, the two
// alternating in one run; prints the medians and their ratio. Also the whole
// VERIFY_JVM input-file action of the launcher binary (process start included).
//
//   bench_verify_jvm [--runs N] [JAVA_HOME]     (default: the java on PATH)

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "jvm/jvm_file.h"
#include "jvm/jvm_files.h"
#include "jvm/jvm_match.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"
#include "verify_bench_support.h"

using namespace verifybench;

int main(int argc, char** argv) {
    int runs = 21;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            home = argv[i];
    }
    if (home.empty())
        home = defaultJavaHome();
    const std::string version = releaseValue(home, "JAVA_VERSION");
    const std::string vendor = releaseValue(home, "IMPLEMENTOR");
    if (home.empty() || version.empty() || vendor.empty() || runs < 1) {
        std::fprintf(stderr, "usage: bench_verify_jvm [--runs N] [JAVA_HOME]  (a JDK with a release file)\n");
        return 2;
    }

    Workspace ws;
    const std::string descriptor = ws.write("bench.jvm", "DESC: Bench\nJVM_EXE: bin/java\n"
                                                         "CLASSPATH: \"-classpath \"\nCLASSPATH_SEPARATOR: :\n"
                                                         "JVM_PROPERTIES:\n  java.version=" + version +
                                                             "...\n  java.vendor=" + vendor + "\n/:\n");
    const std::string log = ws.path() + "/bench.log";
    const std::string input = ws.write("in.tag", "ACTION: VERIFY_JVM\nLOGFILE: " + log + "\nVERIFY_JVM_FILE: " +
                                                     descriptor + "\nVERIFY_JVM_HOME: " + home +
                                                     "\nVERIFY_CLASS_DIR: \"\"\"" + ws.classDir() +
                                                     "\"\"\"\nVERIFY_CLASS_NAME: JVMVerify\n");
    Launcher::setLauncherFileName(SString((ws.path() + "/setup.bin").c_str()));
    Launcher::setLogFileName(SString(log.c_str()));
    PlatformImpl::setSystemTempDir(SString(ws.tempDir().c_str()));
    PlatformImpl::hideUI(0);
    Launcher::inputFiles().getJVMFiles().setVerifyClass(SString(("\"" + ws.classDir() + "\"").c_str()), "JVMVerify");

    // The input-file action's own work, in process.
    auto verifyAction = [&]() {
        TagFile tags{SString(descriptor.c_str())};
        Launcher::verifyJVM(false, false, tags, SString(home.c_str()));
        return Launcher::getLongVariable(1) == 1;
    };
    auto launcherAction = [&]() {
        return runDirectly({LAUNCHER_BINARY, "-qf:in", input}) == 0;
    };

    if (!verifyAction() || runVerifyClass(home, ws.classDir()) != 0 || !launcherAction()) {
        std::fprintf(stderr, "%s does not verify; see %s\n", home.c_str(), log.c_str());
        std::string text;
        std::ifstream in(log);
        std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        return 1;
    }
    // Alternating, with the order flipped every round, so that load changes on
    // the machine hit both sides alike; each round also gives its own ratio.
    std::vector<double> verify, direct, launcher, verifyRatio, launcherRatio;
    for (int i = 0; i < runs; ++i) {
        double v = 0, d = 0, l = 0;
        for (int step = 0; step < 3; ++step) {
            const int which = (step + i) % 3;
            auto start = std::chrono::steady_clock::now();
            if (which == 0) {
                verifyAction();
                v = secondsSince(start);
            } else if (which == 1) {
                runVerifyClass(home, ws.classDir());
                d = secondsSince(start);
            } else {
                launcherAction();
                l = secondsSince(start);
            }
        }
        verify.push_back(v);
        direct.push_back(d);
        launcher.push_back(l);
        verifyRatio.push_back(v / d);
        launcherRatio.push_back(l / d);
    }
    // The launcher's own share, without a JVM's start-up noise around it: the
    // same work on a stand-in JVM (a shell script printing what the class would).
    const std::string fakeHome = ws.path() + "/fake";
    std::filesystem::create_directories(fakeHome + "/bin");
    ws.write("fake/bin/java", "#!/bin/sh\nprintf '1739021872\\n%s\\n%s\\n' '" + version + "' '" + vendor + "'\n");
    chmod((fakeHome + "/bin/java").c_str(), 0755);
    std::vector<double> fakeVerify, fakeDirect;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        TagFile tags{SString(descriptor.c_str())};
        Launcher::verifyJVM(false, false, tags, SString(fakeHome.c_str()));
        fakeVerify.push_back(secondsSince(start));
        if (Launcher::getLongVariable(1) != 1)
            std::fprintf(stderr, "the stand-in JVM did not verify\n");
        start = std::chrono::steady_clock::now();
        runVerifyClass(fakeHome, ws.classDir());
        fakeDirect.push_back(secondsSince(start));
    }

    const double v = median(verify), d = median(direct), l = median(launcher);
    std::printf("verify_jvm %s (%s, %s), %d rounds, medians:\n", home.c_str(), version.c_str(), vendor.c_str(), runs);
    std::printf("  direct: java -cp DIR JVMVerify java.version java.vendor  %8.2f ms\n", d * 1e3);
    std::printf("  VERIFY_JVM work in process                               %8.2f ms  ratio %.3f  "
                "(median of round ratios %.3f; limit 1.15)\n",
                v * 1e3, v / d, median(verifyRatio));
    std::printf("  launcher -qf:in (ACTION VERIFY_JVM), whole process       %8.2f ms  ratio %.3f  "
                "(median of round ratios %.3f)\n",
                l * 1e3, l / d, median(launcherRatio));
    std::printf("  launcher's own cost per verification (stand-in JVM)      %8.2f ms  (%.2f ms verified, %.2f ms direct)\n",
                (median(fakeVerify) - median(fakeDirect)) * 1e3, median(fakeVerify) * 1e3, median(fakeDirect) * 1e3);
    return 0;
}
