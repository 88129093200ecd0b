// mklauncher: packs the files of an installer into a launcher file, and lists
// or validates the file index of one.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/launcher_exception.h"
#include "launcher_inspector.h"
#include "launcher_packer.h"

namespace {

const char* const usage =
    "Usage:\n"
    "  mklauncher -o OUTPUT --launcher LAUNCHER TYPE[:ID]=FILE ...\n"
    "  mklauncher --list LAUNCHER_FILE\n"
    "  mklauncher --check LAUNCHER_FILE\n"
    "  mklauncher --help\n"
    "\n"
    "Packing writes the bare LAUNCHER program followed by each FILE, the file\n"
    "index and the trailer to OUTPUT, and makes OUTPUT executable. Each file is\n"
    "stored under its base name. TYPE is one of\n"
    "  instructions (0)  instructions script\n"
    "  jvm          (1)  JVM descriptor\n"
    "  launchscript (2)  launch script\n"
    "  classpath    (3)  class path archive\n"
    "  jvminstaller (4)  JVM installer program\n"
    "  verifyclass  (5)  verify class\n"
    "ID is the file id (0 to 2147483647); a file without one gets the smallest\n"
    "id not used by another file, in argument order. Tag files (types 0-2) must\n"
    "parse. OUTPUT is replaced only when it has been written completely.\n"
    "\n"
    "--list prints the file index: type, id, length, offset and name.\n"
    "--check validates the file: the index, every entry's data, the names and\n"
    "the tag files; it prints every fault and exits with status 1 if any.\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure, 2 on a wrong command line.\n";

int usageError(const std::string& text) {
    std::cerr << "mklauncher: " << text << "\nTry 'mklauncher --help'.\n";
    return 2;
}

int run(const std::vector<std::string>& args) {
    if (args.empty())
        return usageError("nothing to do");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << usage;
        return 0;
    }
    if (args[0] == "--list" || args[0] == "--check") {
        if (args.size() != 2)
            return usageError(args[0] + " takes exactly one launcher file");
        LauncherInspector inspector(args[1]);
        if (args[0] == "--list") {
            inspector.list(std::cout);
            return 0;
        }
        return inspector.check(std::cout, std::cerr) ? 0 : 1;
    }

    std::string output;
    std::string launcher;
    LauncherPacker packer;
    bool anyFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" || arg == "--output" || arg == "--launcher") {
            if (i + 1 >= args.size())
                return usageError(arg + " needs a value");
            (arg == "--launcher" ? launcher : output) = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else {
            try {
                packer.addArgument(arg);
            } catch (const LauncherException& e) {
                return usageError(e.message().str());
            }
            anyFile = true;
        }
    }
    if (output.empty())
        return usageError("no output file given (-o OUTPUT)");
    if (launcher.empty())
        return usageError("no launcher program given (--launcher LAUNCHER)");
    if (!anyFile)
        return usageError("no files to pack (TYPE[:ID]=FILE)");
    packer.write(launcher, output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const LauncherException& e) {
        std::cerr << "mklauncher: " << e.message().str() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "mklauncher: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "mklauncher: unexpected internal error\n";
    }
    return 1;
}
