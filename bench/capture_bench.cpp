// Cost of capturing a command's output: the same command run through
// PlatformImpl::executeProcess with capture, and run directly (fork and exec
// of /bin/sh -c, output on /dev/null), alternately, several times; prints the
// medians, their ratio and the difference.
//
//   bench_capture [--runs N] COMMAND

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform_impl.h"

namespace {
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The command started the plain way, fork and exec of /bin/sh -c, with its
// output on /dev/null: what remains is the cost of capturing.
int runDirectly(const char* command) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    int runs = 21;
    const char* command = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            command = argv[i];
    }
    if (command == nullptr || runs < 1) {
        std::fprintf(stderr, "usage: bench_capture [--runs N] COMMAND\n");
        return 2;
    }
    PlatformImpl::hideUI(0);

    std::vector<double> captured, direct;
    SString out, err;
    // One of each first, so that caches are warm for both.
    PlatformImpl::executeProcess(command, "", false, true, &out, &err);
    runDirectly(command);
    for (int i = 0; i < runs; ++i) {
        out = SString();
        err = SString();
        auto start = std::chrono::steady_clock::now();
        PlatformImpl::executeProcess(command, "", false, true, &out, &err);
        captured.push_back(seconds(start));

        start = std::chrono::steady_clock::now();
        runDirectly(command);
        direct.push_back(seconds(start));
    }
    double c = median(captured), d = median(direct);
    std::printf("capture  %-40s runs %d  captured %.2f ms  direct %.2f ms  ratio %.3f  over %+.2f ms  (%u+%u bytes)\n",
                command, runs, c * 1e3, d * 1e3, c / d, (c - d) * 1e3, out.length(), err.length());
    return 0;
}
