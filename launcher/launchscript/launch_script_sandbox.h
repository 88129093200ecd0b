#pragma once
// Test support: a private directory holding a launcher file, a log file and a
// temporary directory for the launcher, plus environment changes; all of it,
// and the log and platform state it touched, is put back when the sandbox
// ends. The console is silent meanwhile.
// Header-only: only tests use it.

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "log/log.h"
#include "payload/test_embedded_files.h"
#include "platform/platform_impl.h"
#include "testing/temp_dir.h"

class LaunchScriptSandbox {
public:
    // The launcher file is `launcherName` inside the sandbox (it need not exist).
    explicit LaunchScriptSandbox(const std::string& launcherName = "setup.bin") : m_savedLogFile(Log::getFileName()) {
        mkdir(tempPath().c_str(), 0700);
        setLauncherFile(m_dir.file(launcherName));
        Log::setFileName(SString(logPath().c_str()));
        // Forget any temporary directory chosen before, then use our own.
        PlatformImpl::resetForTesting();
        PlatformImpl::setSystemTempDir(SString(tempPath().c_str()));
        // Progress marks of extractions and captured runs would only clutter the test output.
        PlatformImpl::setSilent(true);
    }

    ~LaunchScriptSandbox() {
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        Log::setFileName(m_savedLogFile);
        PlatformImpl::resetForTesting();
    }

    LaunchScriptSandbox(const LaunchScriptSandbox&) = delete;
    LaunchScriptSandbox& operator=(const LaunchScriptSandbox&) = delete;

    const TempDir& dir() const { return m_dir; }
    std::string launcherFile() const { return m_launcherFile; }
    // The launcher file as the launch scripts of the test see it.
    const EmbeddedFiles& files() const { return m_files; }
    // Reads the index of the launcher file, once the test has written one.
    void readLauncherIndex() { m_files.readIndex(); }
    // Companion files count only when they belong to root or to the launcher
    // file's owner: an empty launcher file is made in the sandbox when there
    // is none, so that the test's own files count whoever runs the tests.
    void setLauncherFile(const std::string& path) {
        m_launcherFile = path;
        m_files.setLauncherFileName(path);
        struct stat st;
        if (path.compare(0, m_dir.path().size() + 1, m_dir.path() + "/") == 0 && ::stat(path.c_str(), &st) != 0)
            std::ofstream(path, std::ios::binary);
    }
    // The directory the launcher makes its temporary files in.
    std::string tempPath() const { return m_dir.file("tmp"); }
    std::string logPath() const { return m_dir.file("run.log"); }

    // The log written so far, without the line that opens a run.
    std::string log() const {
        std::string text = TempDir::read(logPath());
        const std::string opener = "------------------\n";
        if (text.compare(0, opener.size(), opener) == 0)
            text.erase(0, opener.size());
        return text;
    }

    void setEnv(const std::string& name, const std::string& value) {
        remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unsetEnv(const std::string& name) {
        remember(name);
        unsetenv(name.c_str());
    }

private:
    void remember(const std::string& name) {
        if (m_savedEnv.count(name))
            return;
        const char* value = getenv(name.c_str());
        m_savedEnv[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    TempDir m_dir;
    std::string m_launcherFile;
    TestEmbeddedFiles m_files;
    SString m_savedLogFile;
    std::map<std::string, std::optional<std::string>> m_savedEnv;
};
