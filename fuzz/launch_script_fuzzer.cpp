// Fuzz target: the launch script macro resolver. The first input line is the
// command template; every other line adds to what it is resolved against:
//   NAME: value      a tag of the JVM descriptor (repeated names add values)
//   #NAME=value      an environment variable, for this input only
//   .cp1 line, .cp line, .cp2 line, .sp line, .ja line
//                    a line of that companion file beside the launcher file
// The template is resolved with LaunchScript::resolve (#ENV#, %FUNCTION%(...),
// then the descriptor's @TAG@), never executed. The script is made with
// archive extraction off, so %CP% creates nothing; the launcher file and the
// temporary directory are names inside the private sandbox.
//
// Faults: any crash or sanitizer report; an exception other than
// LauncherException; a template without any macro delimiter that does not
// resolve to itself.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "base/launcher_exception.h"
#include "fuzz_sandbox.h"
#include "jvm/jvm_file.h"
#include "launcher.h"
#include "launcher_input_files.h"
#include "launchscript/launch_script.h"
#include "tagfile/tag_file.h"

namespace {

const char* const kCompanionSuffixes[] = {".cp1", ".cp", ".cp2", ".sp", ".ja"};

// Environment changes of one input, undone when it ends.
class EnvironmentGuard {
public:
    ~EnvironmentGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Remembers the variable's value before anyone changes it.
    void remember(const std::string& name) {
        if (name.empty() || name.find('=') != std::string::npos || m_saved.count(name))
            return;
        const char* value = getenv(name.c_str());
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    void set(const std::string& name, const std::string& value) {
        remember(name);
        if (m_saved.count(name))
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "launch script fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox& sandbox = FuzzSandbox::instance();
    sandbox.resetLauncher();

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string command;
    TagFile descriptor;
    EnvironmentGuard environment;
    std::map<std::string, std::string> companions;

    size_t start = 0;
    bool first = true;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        if (first) {
            command = line;
            first = false;
            continue;
        }
        if (!line.empty() && line[0] == '#') {
            size_t equals = line.find('=');
            if (equals != std::string::npos && equals > 1 && line.find('\0') == std::string::npos)
                environment.set(line.substr(1, equals - 1), line.substr(equals + 1));
            continue;
        }
        bool companion = false;
        for (const char* suffix : kCompanionSuffixes) {
            std::string prefix = std::string(suffix) + " ";
            if (line.compare(0, prefix.size(), prefix) == 0) {
                companions[suffix] += line.substr(prefix.size()) + "\n";
                companion = true;
                break;
            }
        }
        if (companion)
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        size_t valueStart = line.find_first_not_of(' ', colon + 1);
        std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
        descriptor.appendTagValue(name.c_str(), SString(value.data(), static_cast<unsigned>(value.size())));
    }

    for (const char* suffix : kCompanionSuffixes) {
        std::string path = sandbox.file(std::string("setup") + suffix);
        auto it = companions.find(suffix);
        if (it == companions.end())
            std::remove(path.c_str());
        else
            sandbox.writeFile(std::string("setup") + suffix, it->second.data(), it->second.size());
    }

    // %CP% may hand the class path over in the variable the descriptor names.
    SString classpathVariable = descriptor.getTagValue("CP_ENV_VAR", 0);
    environment.remember(classpathVariable.str());

    const SString templateText(command.data(), static_cast<unsigned>(command.size()));
    LaunchScript script(templateText, false, false, Launcher::inputFiles());
    JVMFile jvm(descriptor, Launcher::inputFiles());
    try {
        SString resolved = script.resolve(jvm);
        if (command.find_first_of("#%@") == std::string::npos && !(resolved == templateText))
            fault("a template without macros changed");
    } catch (const LauncherException&) {
    }
    return 0;
}
