/*
 * Runs a program in a forked child whose standard input, output and error are pipes, feeds the
 * input while draining both outputs in one poll loop, then waits for the exit status. The child
 * applies the directory and environment options before exec, exiting 126 when chdir fails and 127
 * when exec fails. execProgram falls back to an emulator for a foreign binary.
 */
#include "testing/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

namespace {
void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}
} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int out[2], err[2], in[2];
    // O_CLOEXEC keeps the pipe ends out of the new program; the dup2 copies on 0, 1 and 2 drop the
    // flag and so survive exec.
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(in, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
            _exit(126);
        for (auto& name : options.unsetEnv)
            unsetenv(name.c_str());
        for (auto& kv : options.setEnv)
            setenv(kv.first.c_str(), kv.second.c_str(), 1);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Only the name the program sees changes; execProgram still runs argv's first word as the
        // path.
        if (!options.argv0.empty())
            args[0] = const_cast<char*>(options.argv0.c_str());
        execProgram(argv[0].c_str(), args.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    close(in[0]);
    // Feed the input while draining both outputs, so no side can block the other.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // With no input, closing now gives the child end-of-file on its first read.
    if (options.input.empty())
        closeFd(in[1]);
    ProcessResult result;
    int fds[3] = {out[0], err[0], in[1]};
    // The loop ends when both outputs are closed; standard input does not hold it open, so a child
    // that never reads its input cannot stall the loop.
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd p[3];
        int n = 0;
        int which[3];
        // which[k] maps a pollfd back to its slot in fds, since closed slots are left out of p.
        for (int i = 0; i < 3; ++i) {
            if (fds[i] < 0)
                continue;
            p[n].fd = fds[i];
            p[n].events = i == 2 ? POLLOUT : POLLIN;
            p[n].revents = 0;
            which[n++] = i;
        }
        if (poll(p, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int k = 0; k < n; ++k) {
            if (!p[k].revents)
                continue;
            int i = which[k];
            if (i == 2) {
                ssize_t w = write(fds[2], options.input.data() + written, options.input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                // With SIGPIPE ignored, a child that closed its input makes write fail instead of
                // killing this process, and feeding stops.
                if (w < 0 || written == options.input.size())
                    closeFd(fds[2]);
                continue;
            }
            char buf[65536];
            ssize_t r = read(fds[i], buf, sizeof buf);
            if (r > 0)
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EINTR)
                closeFd(fds[i]);
        }
    }
    closeFd(fds[2]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Example: exit(3) gives 3, death by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string launcherBinary() {
    const char* underTest = getenv("LAUNCHER_UNDER_TEST");
    if (underTest && *underTest)
        return underTest;
#ifdef LAUNCHER_BINARY
    return LAUNCHER_BINARY;
#else
    const char* env = getenv("LAUNCHER_BINARY");
    return env ? env : "";
#endif
}

void execProgram(const char* path, char* const argv[]) {
    execv(path, argv);
    const char* emulator = getenv("LAUNCHER_TEST_EMULATOR");
    // execv returns only on failure; any error but ENOEXEC, or no emulator set, is left for the
    // caller.
    if (errno != ENOEXEC || !emulator || !*emulator)
        return;
    std::vector<std::string> words;
    std::istringstream in(emulator);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<char*> args;
    for (auto& word : words)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(const_cast<char*>("-0"));
    // For emulator "qemu-x -L /l", path /b/p and argv {"p", "a"}, this runs: qemu-x -L /l -0 p
    // /b/p a.
    args.push_back(argv[0]);
    args.push_back(const_cast<char*>(path));
    for (char* const* arg = argv + 1; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    execvp(args[0], args.data());
}
