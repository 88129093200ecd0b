#include "target_platform.h"

#include <sys/utsname.h>

#include <cctype>

#include "payload/launcher_layout.h"

namespace {

// The cpu part of a platform name and the machine's usual name, by the
// e_machine numbers of the ELF specification that this system can meet.
struct Machine {
    unsigned number;
    int bits;        // 0: either class
    int bigEndian;   // -1: either byte order
    const char* cpu;
    const char* title;
};

const Machine machines[] = {
    {62, 0, -1, "x86_64", "x86-64"},
    {3, 0, -1, "x86", "Intel 80386"},
    {183, 0, -1, "aarch64", "AArch64"},
    {40, 0, -1, "arm", "ARM"},
    {22, 64, -1, "s390x", "IBM S/390"},
    {22, 32, -1, "s390", "IBM S/390"},
    {21, 0, 0, "ppc64le", "PowerPC64"},
    {21, 0, 1, "ppc64", "PowerPC64"},
    {20, 0, -1, "ppc", "PowerPC"},
    {243, 64, -1, "riscv64", "RISC-V"},
    {243, 32, -1, "riscv32", "RISC-V"},
    {258, 0, -1, "loongarch64", "LoongArch"},
    {43, 0, -1, "sparcv9", "SPARC V9"},
    {2, 0, -1, "sparc", "SPARC"},
};

const Machine* findMachine(const LauncherLayout::ProgramTarget& target) {
    for (const Machine& m : machines) {
        if (m.number == target.machine && (m.bits == 0 || m.bits == target.bits) &&
            (m.bigEndian < 0 || (m.bigEndian == 1) == target.bigEndian))
            return &m;
    }
    return nullptr;
}

// The system part by the OS ABI byte. The stubs this project builds are for
// Linux, whose programs carry 0 (System V) or 3 (GNU); a program for another
// system says so only where its byte differs.
const char* systemName(unsigned osAbi) {
    switch (osAbi) {
    case 0:
    case 3:
        return "linux";
    case 6:
        return "solaris";
    case 9:
        return "freebsd";
    case 12:
        return "openbsd";
    case 2:
        return "netbsd";
    default:
        return nullptr;
    }
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string TargetPlatform::ofProgram(FILE* file, std::string& description) {
    LauncherLayout::ProgramTarget target{};
    if (!LauncherLayout::programTarget(file, target)) {
        description = "not an ELF program";
        return std::string();
    }
    const Machine* machine = findMachine(target);
    const char* system = systemName(target.osAbi);
    description = "ELF " + std::to_string(target.bits) + "-bit " +
                  (target.bigEndian ? "big-endian" : "little-endian") + ", " +
                  (machine ? std::string(machine->title) : "machine " + std::to_string(target.machine));
    if (system == nullptr)
        description += ", OS ABI " + std::to_string(target.osAbi);
    if (machine == nullptr || system == nullptr)
        return std::string();
    return std::string(system) + "-" + machine->cpu;
}

std::string TargetPlatform::current() {
    struct utsname name;
    if (::uname(&name) != 0)
        return std::string();
    return fromUname(name.sysname, name.machine);
}

std::string TargetPlatform::fromUname(const std::string& system, const std::string& machine) {
    std::string cpu = machine;
    if (cpu.size() == 4 && cpu[0] == 'i' && cpu.compare(2, 2, "86") == 0 && cpu[1] >= '3' && cpu[1] <= '6')
        cpu = "x86";
    else if (cpu.compare(0, 3, "arm") == 0 && cpu != "arm64")
        cpu = "arm";
    else if (cpu == "arm64")
        cpu = "aarch64";
    else if (cpu == "amd64")
        cpu = "x86_64";
    return lowerCase(system) + "-" + cpu;
}
