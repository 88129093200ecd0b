#pragma once
// Fuzz support: one private directory per fuzzing process, holding the
// launcher file name, the launcher's temporary directory and whatever a
// target writes. Everything a target creates on disk stays below it; it is
// removed when the process ends normally. The console is silent and no log
// file is named, so a run writes nothing but files inside the directory.
// Header-only: only the fuzz targets and their replay driver use it.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "launcher.h"
#include "platform/platform_impl.h"

class FuzzSandbox {
public:
    // The one sandbox of the process, made on first use.
    static FuzzSandbox& instance() {
        static FuzzSandbox sandbox;
        return sandbox;
    }

    FuzzSandbox(const FuzzSandbox&) = delete;
    FuzzSandbox& operator=(const FuzzSandbox&) = delete;

    ~FuzzSandbox() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // The launcher file name every target uses (it need not exist).
    std::string launcherFile() const { return file("setup.bin"); }
    std::string tempDir() const { return file("tmp"); }

    // Puts the launcher's class-wide state back to a fresh run inside the
    // sandbox: variables, input files, console, temporary directory.
    void resetLauncher() const {
        Launcher::resetForTesting();
        PlatformImpl::resetForTesting();
        Launcher::setLauncherFileName(SString(launcherFile().c_str()));
        PlatformImpl::setSilent(true);
        PlatformImpl::setSystemTempDir(SString(tempDir().c_str()));
    }

    // Replaces the file `name` with `size` bytes of `data`.
    void writeFile(const std::string& name, const void* data, size_t size) const {
        std::FILE* out = std::fopen(file(name).c_str(), "wb");
        if (out == nullptr)
            throw std::runtime_error("fuzz sandbox: cannot write " + file(name));
        if (size != 0 && std::fwrite(data, 1, size, out) != size) {
            std::fclose(out);
            throw std::runtime_error("fuzz sandbox: short write to " + file(name));
        }
        std::fclose(out);
    }

    // Empties the directory `name` (creating it when absent).
    void emptyDirectory(const std::string& name) const {
        std::error_code ec;
        std::filesystem::remove_all(file(name), ec);
        std::filesystem::create_directories(file(name));
    }

private:
    FuzzSandbox() {
        const char* base = std::getenv("FUZZ_TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/launcher-fuzz-XXXXXX";
        if (mkdtemp(&tmpl[0]) == nullptr)
            throw std::runtime_error("fuzz sandbox: mkdtemp failed");
        m_path = tmpl;
        ::mkdir(tempDir().c_str(), 0700);
    }

    std::string m_path;
};
