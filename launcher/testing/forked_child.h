#pragma once
// Test support: runs a piece of test code in a forked child (for example as
// an unprivileged user) and hands back the text it produced and how it ended.
// The child always ends with _exit, so nothing of the test runner continues
// in it.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

struct ForkedResult {
    std::string text;
    int status = -1; // exit code, or 128 + signal number
};

inline ForkedResult runInForkedChild(const std::function<std::string()>& body) {
    ForkedResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int code = 0;
        std::string text;
        try {
            text = body();
        } catch (...) {
            code = 3;
        }
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(code);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Drops root privileges for good (to nobody); true on success. For forked children only.
inline bool becomeNobody() {
    const gid_t nogroup = 65534;
    const uid_t nobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(nogroup) == 0 && setuid(nobody) == 0;
}
