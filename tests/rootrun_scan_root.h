#pragma once
// Test support for runs as root that another local user tries to steer: a
// small file tree that the launcher runs in as its root directory (chroot),
// so that its whole-disk scan walks only this tree, and a loop that runs as
// the user nobody beside the launcher. Header-only: only the root-run scan
// and log tests use it.

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jvm/jvm_test_support.h"
#include "testing/forked_child.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

// The numeric ids of the other user; becomeNobody() switches to them.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A root directory for the launcher: /bin/sh and the C library (what the
// launcher and its verify commands need), the launcher itself as /launcher,
// and /tmp as its temporary directory. Everything is root's and closed to
// others, like a system's own directories; tests add what they need.
class ScanRoot {
public:
    ScanRoot() {
        ::chmod(m_dir.path().c_str(), 0755);
        try {
            install("/bin/sh", "/bin/sh");
            install(launcherBinary(), "/launcher");
            makeDir("/tmp", 0700);
        } catch (const std::exception& e) {
            m_problem = e.what();
            return;
        }
        ProcessResult probe = runProcess({"/usr/sbin/chroot", m_dir.path(), "/bin/sh", "-c", "exit 7"});
        if (probe.status != 7)
            m_problem = "chroot into the test tree failed (status " + std::to_string(probe.status) + "): " + probe.err;
    }

    // Empty when the tree is usable; otherwise why not.
    const std::string& problem() const { return m_problem; }

    // The host's path of `inside`, an absolute path in the tree.
    std::string host(const std::string& inside) const { return m_dir.path() + inside; }

    // Creates the directory `inside` (and those above it) with `mode` and `owner`.
    void makeDir(const std::string& inside, mode_t mode = 0755, uid_t owner = 0) const {
        std::filesystem::create_directories(host(inside));
        ::chmod(host(inside).c_str(), mode);
        if (::chown(host(inside).c_str(), owner, owner == 0 ? 0 : kNogroup) != 0)
            throw std::runtime_error("chown " + host(inside) + ": " + std::strerror(errno));
    }

    // Writes `content` to `inside` with `mode`; returns `inside`.
    std::string write(const std::string& inside, const std::string& content, mode_t mode = 0644) const {
        std::filesystem::create_directories(std::filesystem::path(host(inside)).parent_path());
        std::ofstream(host(inside), std::ios::binary | std::ios::trunc) << content;
        ::chmod(host(inside).c_str(), mode);
        return inside;
    }

    // A JVM stand-in: a script that appends `marker` to the file `mark` (an
    // absolute path in the tree) and prints the verify class's magic line and
    // `vendor`, as a JVM of that vendor running the verify class would.
    static std::string fakeJava(const std::string& mark, const std::string& marker, const std::string& vendor) {
        return "#!/bin/sh\necho '" + marker + "' >> " + mark + "\nprintf '%s\\n' 1739021872 '" + vendor + "'\n";
    }

    // A descriptor at `inside` for JVMs of `vendor` found by the disk scan.
    std::string descriptor(const std::string& inside, const std::string& vendor) const {
        return write(inside, "DESC: " + vendor + " scan\nJVM_EXE: bin/java\nCLASSPATH: \"-classpath \"\n"
                             "CLASSPATH_SEPARATOR: :\nJVM_PROPERTIES: java.vendor=" + vendor + "\nSEARCH_ALL: 1\n");
    }

    // Runs the launcher in the tree, as root, with its temporary directory
    // /tmp of the tree and `args`.
    ProcessResult run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"/usr/sbin/chroot", m_dir.path(), "/launcher", "-qf:tempdir", "/tmp"};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.setEnv.emplace("LANG", "C");
        return runProcess(argv, options);
    }

    // The lines of the file `inside`.
    std::vector<std::string> lines(const std::string& inside) const {
        return jvmtest::splitLines(TempDir::read(host(inside)));
    }

    bool exists(const std::string& inside) const {
        struct stat st;
        return ::lstat(host(inside).c_str(), &st) == 0;
    }

private:
    // Copies the host file `from` (links followed) to `inside`, with the
    // shared libraries it names, at their own paths.
    void install(const std::string& from, const std::string& inside) {
        copyFile(from, inside);
        ProcessResult ldd = runProcess({"/usr/bin/ldd", from});
        if (ldd.status != 0)
            throw std::runtime_error("ldd " + from + " failed: " + ldd.err);
        std::istringstream in(ldd.out);
        for (std::string line; std::getline(in, line);) {
            // "libc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x...)" or "/lib64/ld-linux-x86-64.so.2 (0x...)"
            std::string::size_type arrow = line.find("=> ");
            std::string::size_type start = arrow != std::string::npos ? arrow + 3 : line.find('/');
            if (start == std::string::npos || start >= line.size() || line[start] != '/')
                continue;
            std::string library = line.substr(start, line.find(' ', start) - start);
            if (m_libraries.insert(library).second)
                copyFile(library, library);
        }
    }

    void copyFile(const std::string& from, const std::string& inside) const {
        std::filesystem::create_directories(std::filesystem::path(host(inside)).parent_path());
        std::filesystem::copy_file(std::filesystem::canonical(from), host(inside),
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(host(inside).c_str(), 0755);
    }

    TempDir m_dir;
    std::string m_problem;
    std::set<std::string> m_libraries;
};

// Runs `step` over and over as the user nobody in a forked child, from
// construction until stop() or destruction; counts the steps done.
class NobodyLoop {
public:
    explicit NobodyLoop(const std::function<void()>& step) {
        void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        m_shared = new (shared) Shared();
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!becomeNobody())
                _exit(2);
            m_shared->started.store(true);
            for (;;) {
                step();
                m_shared->steps.fetch_add(1);
            }
        }
        // Wait until the child runs as nobody (or has given up), so that the
        // caller's run meets a loop that is going.
        while (m_pid > 0 && !m_shared->started.load() && ::waitpid(m_pid, nullptr, WNOHANG) == 0)
            ::usleep(1000);
    }
    ~NobodyLoop() {
        stop();
        if (m_shared)
            ::munmap(m_shared, sizeof(Shared));
    }
    NobodyLoop(const NobodyLoop&) = delete;
    NobodyLoop& operator=(const NobodyLoop&) = delete;

    // Whether the loop got going as nobody.
    bool running() const { return m_shared && m_shared->started.load(); }
    long steps() const { return m_shared ? m_shared->steps.load() : 0; }

    void stop() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    struct Shared {
        std::atomic<bool> started{false};
        std::atomic<long> steps{0};
    };
    Shared* m_shared = nullptr;
    pid_t m_pid = -1;
};

// Runs `body` once as the user nobody in a forked child; true when it
// returned true there.
inline bool asNobody(const std::function<bool()>& body) {
    ForkedResult r = runInForkedChild([&]() -> std::string {
        if (!becomeNobody())
            return "not nobody";
        return body() ? "ok" : "failed";
    });
    return r.status == 0 && r.text == "ok";
}
