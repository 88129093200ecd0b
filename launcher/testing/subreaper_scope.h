#pragma once
// Test support: makes this process the reaper of the descendants its children
// leave behind, for as long as the object lives, so that a test can see every
// process a run left running, however it was started.

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

class SubreaperScope {
public:
    SubreaperScope() {
        int previous = 0;
        ::prctl(PR_GET_CHILD_SUBREAPER, &previous);
        m_previous = previous;
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~SubreaperScope() { ::prctl(PR_SET_CHILD_SUBREAPER, m_previous); }
    SubreaperScope(const SubreaperScope&) = delete;
    SubreaperScope& operator=(const SubreaperScope&) = delete;

    // Once the test has collected the children it started: how many
    // processes outlived them, both the ones that have ended since (reaped
    // here) and the ones still running (killed and reaped here, so that the
    // next run starts clean).
    static int survivors() {
        int count = 0;
        for (;;) {
            int status;
            pid_t pid = ::waitpid(-1, &status, WNOHANG);
            if (pid > 0) {
                ++count;
            } else if (pid < 0 && errno != EINTR) {
                return count; // none left
            } else if (pid == 0) {
                // Killing a child may hand its own children over to this
                // process: look again once it is gone.
                for (pid_t child : runningChildren())
                    ::kill(child, SIGKILL);
                if (::waitpid(-1, &status, 0) > 0)
                    ++count;
            }
        }
    }

private:
    // The children of this process, from the kernel's own list.
    static std::vector<pid_t> runningChildren() {
        std::vector<pid_t> children;
        std::string path = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
        std::ifstream in(path);
        pid_t child;
        while (in >> child)
            children.push_back(child);
        return children;
    }

    int m_previous = 0;
};
