// mklauncher: packs the files of an installer into a launcher file (the ones
// an author wrote, or the ones it writes itself for one jar and main class),
// lists or checks a launcher file, and starts new installer projects.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "file_path.h"
#include "launcher_inspector.h"
#include "launcher_packer.h"
#include "payload/file_index_entry.h"
#include "payload_checker.h"
#include "simple_installer.h"
#include "starter_project.h"
#include "target_platform.h"
#include "toolkit.h"

namespace {

// Printed by --help; its exit statuses match those used by usageError, pack and main.
const char* const usage =
    "Usage:\n"
    "  mklauncher -o OUTPUT --jar JAR --main CLASS --java VERSION [OPTION ...]\n"
    "  mklauncher -o OUTPUT [OPTION ...] TYPE[:ID]=FILE ...\n"
    "  mklauncher --new DIR\n"
    "  mklauncher --list LAUNCHER_FILE\n"
    "  mklauncher --check LAUNCHER_FILE\n"
    "  mklauncher --targets\n"
    "  mklauncher --help\n"
    "\n"
    "The first form writes an installer that finds a JVM of the Java version\n"
    "and starts the main class with the jars on the class path: it writes the\n"
    "instructions, the launch script and the JVM descriptor itself.\n"
    "  --jar JAR           a jar of the installer (repeat for more)\n"
    "  --main CLASS        the class the JVM starts\n"
    "  --java VERSION      what java.specification.version must be: a version\n"
    "                      (17; 8 stands for 1.8) or a version range ([17,) is\n"
    "                      17 or later, [11,17) is 11 up to but not 17)\n"
    "  --name NAME         the installer's title (default: the first jar's name)\n"
    "  --java-option ARG   an argument for the JVM (repeat for more)\n"
    "\n"
    "The second form packs files you wrote, each stored under its base name.\n"
    "TYPE is one of\n"
    "  instructions (0)  instructions script\n"
    "  jvm          (1)  JVM descriptor\n"
    "  launchscript (2)  launch script\n"
    "  classpath    (3)  class path archive\n"
    "  jvminstaller (4)  JVM installer program\n"
    "  verifyclass  (5)  verify class\n"
    "ID is the file id (0 to 2147483647); a file without one gets the smallest\n"
    "id not used by another file, in argument order.\n"
    "\n"
    "Both forms take\n"
    "  --launcher STUB     the bare launcher program the file starts with\n"
    "                      (default: the stub for this machine)\n"
    "  --target PLATFORM   the stub for PLATFORM (see --targets)\n"
    "  --no-check          pack even when the checks find errors\n"
    "and add the verify class when JVM descriptors are packed without one.\n"
    "Before writing, mklauncher reads every file the way the launcher will and\n"
    "reports each problem with its file and line; errors stop the packing.\n"
    "OUTPUT is replaced only when it has been written completely.\n"
    "\n"
    "--new writes a starter project into DIR: instructions, a launch script, a\n"
    "descriptor for Java 17 or later, a Java installer and build.sh, which\n"
    "compiles and packs it into setup.bin.\n"
    "--list prints the platform the launcher file is for and its file index:\n"
    "type, id, length, offset and name.\n"
    "--check validates a launcher file: the index, every entry's data, the\n"
    "names, the files as the launcher reads them and the companion files\n"
    "beside it; it prints every problem and exits with status 1 on an error.\n"
    "--targets lists the platforms there is a stub for.\n"
    "\n"
    "Example:\n"
    "  mklauncher -o setup.bin --jar app.jar --main com.example.Main --java '[17,)'\n"
    "  ./setup.bin\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure, 2 on a wrong command line.\n";

// Status 2 marks a wrong command line, set apart from status 1 for a failure.
int usageError(const std::string& text) {
    std::cerr << "mklauncher: " << text << "\nTry 'mklauncher --help'.\n";
    return 2;
}

// Filled by run's loop; files holds the TYPE[:ID]=FILE arguments in the order given.
struct CommandLine {
    std::string output;
    std::string launcher;
    std::string target;
    std::vector<std::string> jars;
    std::string mainClass;
    std::string java;
    std::string name;
    std::vector<std::string> javaOptions;
    std::vector<std::string> files;
    bool noCheck = false;
};

// The options that take a value, and where it goes.
std::string* valueOption(CommandLine& line, const std::string& option) {
    // Returns the field a single-value option fills; nullptr for flags and for the repeatable
    // --jar and --java-option, which run handles itself.
    if (option == "-o" || option == "--output")
        return &line.output;
    if (option == "--launcher")
        return &line.launcher;
    if (option == "--target")
        return &line.target;
    if (option == "--main")
        return &line.mainClass;
    if (option == "--java")
        return &line.java;
    if (option == "--name")
        return &line.name;
    return nullptr;
}

std::string withoutExtension(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    // "app.jar" gives "app", "a.b.c" gives "a.b", and ".hidden" stays whole because its only dot
    // is at 0.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string listed(const std::vector<std::string>& names) {
    if (names.empty())
        return "none";
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

int listTargets(const Toolkit& toolkit) {
    const std::string machine = TargetPlatform::current();
    const std::vector<std::string> platforms = toolkit.platforms();
    // An empty toolkit is a failure (status 1), not a command-line error.
    if (platforms.empty()) {
        std::cerr << "mklauncher: no launcher stubs in " << toolkit.directory() << "/" << Toolkit::stubsDirectory
                  << "\n";
        return 1;
    }
    for (const std::string& platform : platforms)
        std::cout << platform << (platform == machine ? "  (this machine)" : "") << "\n";
    return 0;
}

// The stub to start the file with: --launcher, --target's stub, or this machine's.
bool chooseStub(const CommandLine& line, const Toolkit& toolkit, std::string& stub, std::string& problem) {
    // --launcher comes first; pack has already refused --launcher and --target given together.
    if (!line.launcher.empty()) {
        stub = line.launcher;
        return true;
    }
    const std::string platform = line.target.empty() ? TargetPlatform::current() : line.target;
    stub = toolkit.stub(platform);
    if (!stub.empty())
        return true;
    // Without --target the message names this machine's platform in brackets and lists the stubs
    // found.
    problem = "no launcher stub for " + (line.target.empty() ? "this machine (" + platform + ")" : platform) +
              " in " + toolkit.directory() + "/" + Toolkit::stubsDirectory + " (there are: " +
              listed(toolkit.platforms()) + "); give one with --launcher STUB";
    return false;
}

int pack(const CommandLine& line, const Toolkit& toolkit) {
    if (line.output.empty())
        return usageError("no output file given (-o OUTPUT)");
    if (!line.launcher.empty() && !line.target.empty())
        return usageError("--launcher and --target both name the stub; give one of them");
    // Any option of the jar form selects it, and that form then requires all three of --jar,
    // --main and --java.
    const bool simple = !line.jars.empty() || !line.mainClass.empty() || !line.java.empty() ||
                        !line.name.empty() || !line.javaOptions.empty();
    if (simple && (line.jars.empty() || line.mainClass.empty() || line.java.empty()))
        return usageError("an installer from jars needs --jar JAR, --main CLASS and --java VERSION");
    if (!simple && line.files.empty())
        return usageError("no files to pack (TYPE[:ID]=FILE)");

    LauncherPacker packer;
    if (simple) {
        try {
            // The title defaults to the first jar's base name without its extension: "lib/app.jar"
            // gives "app".
            const SimpleInstaller installer(line.name.empty() ? withoutExtension(FilePath::baseName(line.jars[0])) : line.name,
                                            line.mainClass, line.java, line.javaOptions);
            packer.addContent(FILE_TYPE_INSTRUCTIONS, SimpleInstaller::instructionsName, installer.instructions());
            packer.addContent(FILE_TYPE_LAUNCH_SCRIPT, SimpleInstaller::launchScriptName, installer.launchScript());
            packer.addContent(FILE_TYPE_JVM, SimpleInstaller::descriptorName, installer.descriptor());
        } catch (const LauncherException& e) {
            return usageError(e.message().str());
        }
        // These jars come after the three generated files, so with no explicit ids they get ids
        // from 3 upward. Positional files are still added after them.
        for (const std::string& jar : line.jars)
            packer.addFile(FILE_TYPE_CLASSPATH, -1, jar);
    }
    for (const std::string& file : line.files) {
        try {
            packer.addArgument(file);
        } catch (const LauncherException& e) {
            return usageError(e.message().str());
        }
    }
    std::string stub;
    std::string problem;
    if (!chooseStub(line, toolkit, stub, problem))
        return usageError(problem);
    // The verify class is added only when a JVM descriptor is packed, none was given, and the
    // toolkit has one.
    if (packer.hasFileType(FILE_TYPE_JVM) && !packer.hasFileType(FILE_TYPE_VERIFY_CLASS) &&
        !toolkit.verifyClass().empty())
        packer.addFile(FILE_TYPE_VERIFY_CLASS, -1, toolkit.verifyClass());

    // Findings are printed before deciding, so warnings show even when packing goes ahead.
    std::vector<PayloadChecker::Finding> findings = packer.check(line.output);
    for (const PayloadChecker::Finding& finding : findings)
        std::cerr << PayloadChecker::format(finding) << "\n";
    // --no-check writes despite errors; warnings alone never stop packing.
    if (PayloadChecker::hasErrors(findings) && !line.noCheck) {
        std::cerr << "mklauncher: " << line.output << " not written: the launcher would fail on the errors above\n";
        return 1;
    }
    // Errors from write reach main, which prints them and returns 1.
    packer.write(stub, line.output);
    // Companion files are checked against the written output; these findings are printed but leave
    // the status at 0.
    for (const PayloadChecker::Finding& finding : PayloadChecker::checkCompanionFiles(line.output))
        std::cerr << PayloadChecker::format(finding) << "\n";
    return 0;
}

int run(const std::vector<std::string>& args, const Toolkit& toolkit, const std::string& program) {
    if (args.empty())
        return usageError("nothing to do");
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        std::cout << usage;
        return 0;
    }
    // These modes take exactly one operand and are handled before options are parsed.
    if (first == "--list" || first == "--check" || first == "--new") {
        if (args.size() != 2)
            return usageError(first + (first == "--new" ? " takes exactly one directory"
                                                        : " takes exactly one launcher file"));
        if (first == "--new") {
            StarterProject::write(args[1], program);
            std::cout << "mklauncher: wrote a starter project into " << args[1] << "; build it with " << args[1]
                      << "/build.sh\n";
            return 0;
        }
        LauncherInspector inspector(args[1]);
        if (first == "--list") {
            inspector.list(std::cout);
            return 0;
        }
        // Status 1 when the inspector reports an error.
        return inspector.check(std::cout, std::cerr) ? 0 : 1;
    }
    if (first == "--targets") {
        if (args.size() != 1)
            return usageError("--targets takes no arguments");
        return listTargets(toolkit);
    }

    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* value = valueOption(line, arg);
        // These two options append to lists instead of filling one field.
        const bool repeated = arg == "--jar" || arg == "--java-option";
        if (value != nullptr || repeated) {
            if (i + 1 >= args.size())
                return usageError(arg + " needs a value");
            // ++i consumes the value, so a value starting with '-' is taken as a value, not an
            // option.
            const std::string& given = args[++i];
            if (arg == "--jar")
                line.jars.push_back(given);
            else if (arg == "--java-option")
                line.javaOptions.push_back(given);
            else
                *value = given;
        } else if (arg == "--no-check") {
            line.noCheck = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else {
            line.files.push_back(arg);
        }
    }
    return pack(line, toolkit);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The running program's path locates the toolkit and is passed to the starter project.
        const std::string program = Toolkit::runningProgram(argv[0]);
        return run(args, Toolkit(program), program);
    } catch (const LauncherException& e) {
        std::cerr << "mklauncher: " << e.message().str() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "mklauncher: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "mklauncher: unexpected internal error\n";
    }
    // Every exception ends here with status 1, after its message was printed.
    return 1;
}
