// A hint search over two descriptors whose path hints name two real JDKs and
// five missing directories (the first JDK fails its descriptor, the second
// matches), against running the verify class directly in the same two JDKs,
// alternating in one run; prints the medians and their ratio.
//
//   bench_verify_search [--runs N] [JDK_A JDK_B]   (default: two JDKs under
//   /usr/lib/jvm, or the one there twice)

#include <sys/stat.h>

#include <cstring>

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
    std::vector<std::string> homes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            homes.push_back(argv[i]);
    }
    if (homes.empty())
        homes = machineJDKs();
    if (homes.size() == 1)
        homes.push_back(homes[0]);
    if (homes.size() < 2 || runs < 1) {
        std::fprintf(stderr, "usage: bench_verify_search [--runs N] [JDK_A JDK_B]\n");
        return 2;
    }
    const std::string a = homes[0], b = homes[1];
    const std::string versionB = releaseValue(b, "JAVA_VERSION"), vendorB = releaseValue(b, "IMPLEMENTOR");

    Workspace ws;
    auto missing = [&](int n) { return ws.path() + "/missing-" + std::to_string(n); };
    // The first descriptor names A, which has to run to show that it is not
    // of that kind; the second names B, which matches.
    const std::string tags = "CLASSPATH: \"-classpath \"\nCLASSPATH_SEPARATOR: :\nJVM_EXE: bin/java\n";
    TagFile first{SString(ws.write("first.jvm", "DESC: First\n" + tags + "JVM_PROPERTIES:\n  java.version=...\n"
                                                   "  java.vendor=No Such Vendor\n/:\nPATH_HINT:\n  " +
                                                   missing(1) + "\n  " + missing(2) + "\n  " + a + "\n/:\n")
                              .c_str())};
    TagFile second{SString(ws.write("second.jvm", "DESC: Second\n" + tags + "JVM_PROPERTIES:\n  java.version=" +
                                                      versionB + "...\n  java.vendor=" + vendorB +
                                                      "\n/:\nPATH_HINT:\n  " + missing(3) + "\n  " + missing(4) +
                                                      "\n  " + missing(5) + "\n  " + b + "\n/:\n")
                               .c_str())};

    const std::string log = ws.path() + "/bench.log";
    Launcher::setLauncherFileName(SString((ws.path() + "/setup.bin").c_str()));
    Launcher::setLogFileName(SString(log.c_str()));
    PlatformImpl::setSystemTempDir(SString(ws.tempDir().c_str()));
    PlatformImpl::hideUI(0);

    auto search = [&]() {
        JVMFiles jvms(Launcher::inputFiles());
        jvms.addJVMFile(new JVMFile(first, Launcher::inputFiles()));
        jvms.addJVMFile(new JVMFile(second, Launcher::inputFiles()));
        jvms.setVerifyClass(SString(("\"" + ws.classDir() + "\"").c_str()), "JVMVerify");
        JVMMatchPtrDeque result;
        jvms.search(result, SString());
        return result.size() == 1 && result.at(0)->getJVMHome() == b.c_str() &&
               &result.at(0)->getTagFile() == &second;
    };
    auto direct = [&]() {
        return runVerifyClass(a, ws.classDir()) == 0 && runVerifyClass(b, ws.classDir()) == 0;
    };
    if (!search() || !direct()) {
        std::fprintf(stderr, "the search did not find %s as expected; see the log:\n", b.c_str());
        std::ifstream in(log);
        std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        return 1;
    }
    // Alternating, with the order flipped every round, so that load changes on
    // the machine hit both sides alike; each round also gives its own ratio.
    std::vector<double> searched, directRuns, ratios;
    for (int i = 0; i < runs; ++i) {
        double s = 0, d = 0;
        for (int step = 0; step < 2; ++step) {
            auto start = std::chrono::steady_clock::now();
            if ((step + i) % 2 == 0) {
                search();
                s = secondsSince(start);
            } else {
                direct();
                d = secondsSince(start);
            }
        }
        searched.push_back(s);
        directRuns.push_back(d);
        ratios.push_back(s / d);
    }
    // The launcher's own share, without JVM start-ups around it: the same
    // search over stand-in JVMs (shell scripts printing what the class would
    // print in A and in B) against direct runs of the two stand-ins.
    auto standIn = [&](const std::string& name, const std::string& home) {
        const std::string path = ws.path() + "/" + name;
        std::filesystem::create_directories(path + "/bin");
        ws.write(name + "/bin/java", "#!/bin/sh\nprintf '1739021872\\n%s\\n%s\\n' '" +
                                         releaseValue(home, "JAVA_VERSION") + "' '" +
                                         releaseValue(home, "IMPLEMENTOR") + "'\n");
        chmod((path + "/bin/java").c_str(), 0755);
        return path;
    };
    const std::string fakeA = standIn("fake-a", a), fakeB = standIn("fake-b", b);
    first.setTagValue("PATH_HINT", SString(missing(1).c_str()));
    first.appendTagValue("PATH_HINT", SString(missing(2).c_str()));
    first.appendTagValue("PATH_HINT", SString(fakeA.c_str()));
    second.setTagValue("PATH_HINT", SString(missing(3).c_str()));
    for (const std::string& hint : {missing(4), missing(5), fakeB})
        second.appendTagValue("PATH_HINT", SString(hint.c_str()));
    std::vector<double> fakeSearch, fakeDirect;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        JVMFiles jvms(Launcher::inputFiles());
        jvms.addJVMFile(new JVMFile(first, Launcher::inputFiles()));
        jvms.addJVMFile(new JVMFile(second, Launcher::inputFiles()));
        jvms.setVerifyClass(SString(("\"" + ws.classDir() + "\"").c_str()), "JVMVerify");
        JVMMatchPtrDeque result;
        jvms.search(result, SString());
        fakeSearch.push_back(secondsSince(start));
        if (result.size() != 1 || result.at(0)->getJVMHome() != fakeB.c_str())
            std::fprintf(stderr, "the stand-in search did not end at %s\n", fakeB.c_str());
        start = std::chrono::steady_clock::now();
        runVerifyClass(fakeA, ws.classDir());
        runVerifyClass(fakeB, ws.classDir());
        fakeDirect.push_back(secondsSince(start));
    }

    const double s = median(searched), d = median(directRuns);
    std::printf("verify_search hints: 5 missing, %s (fails), %s (matches); %d rounds, medians:\n", a.c_str(),
                b.c_str(), runs);
    std::printf("  direct runs of the verify class in both JDKs   %8.2f ms\n", d * 1e3);
    std::printf("  search                                         %8.2f ms  ratio %.3f  "
                "(median of round ratios %.3f; limit 1.2)\n",
                s * 1e3, s / d, median(ratios));
    std::printf("  launcher's own cost of the search (stand-ins)  %8.2f ms  (%.2f ms searched, %.2f ms direct)\n",
                (median(fakeSearch) - median(fakeDirect)) * 1e3, median(fakeSearch) * 1e3, median(fakeDirect) * 1e3);
    return 0;
}
