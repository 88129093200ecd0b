// Platform names from ELF headers and from uname, which must agree.
#include "target_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/file_ptr.h"
#include "payload/launcher_file_fixture.h"
#include "testing/temp_dir.h"

namespace {

class TargetPlatformTest : public ::testing::Test {
protected:
    // The platform and description of a file holding `bytes`.
    std::string platformOf(const std::string& bytes, std::string& description) {
        FilePtr file(std::fopen(dir.write("program", bytes).c_str(), "rb"));
        return TargetPlatform::ofProgram(file.get(), description);
    }

    // The first 20 bytes of an ELF header: identification, type, machine.
    static std::string header(int elfClass, int data, int osAbi, unsigned machine) {
        std::string bytes(64, '\0');
        const int ident[] = {0x7F, 'E', 'L', 'F', elfClass, data, 1, osAbi};
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>(ident[i]);
        bytes[data == 2 ? 19 : 18] = static_cast<char>(machine & 0xFF);
        bytes[data == 2 ? 18 : 19] = static_cast<char>(machine >> 8);
        return bytes;
    }

    TempDir dir;
};

TEST_F(TargetPlatformTest, TheLauncherProgramIsForThisMachine) {
    std::string description;
    EXPECT_EQ(platformOf(LauncherFileFixture::programBytes(), description), TargetPlatform::current());
    EXPECT_EQ(description.compare(0, 4, "ELF "), 0) << description;
}

TEST_F(TargetPlatformTest, HeadersOfTheMachinesStubsAreBuiltFor) {
    struct Row {
        int elfClass, data, osAbi;
        unsigned machine;
        std::string platform;
        std::string description;
    } rows[] = {
        // the machines stubs are built for
        {2, 1, 0, 62, "linux-x86_64", "ELF 64-bit little-endian, x86-64"},
        {2, 1, 0, 183, "linux-aarch64", "ELF 64-bit little-endian, AArch64"},
        {2, 2, 0, 22, "linux-s390x", "ELF 64-bit big-endian, IBM S/390"},
        // the GNU OS ABI is Linux too
        {2, 1, 3, 62, "linux-x86_64", "ELF 64-bit little-endian, x86-64"},
        // byte order and class tell machines of one number apart
        {2, 1, 0, 21, "linux-ppc64le", "ELF 64-bit little-endian, PowerPC64"},
        {2, 2, 0, 21, "linux-ppc64", "ELF 64-bit big-endian, PowerPC64"},
        {1, 1, 0, 3, "linux-x86", "ELF 32-bit little-endian, Intel 80386"},
        {1, 2, 0, 22, "linux-s390", "ELF 32-bit big-endian, IBM S/390"},
        // another system
        {2, 1, 6, 62, "solaris-x86_64", "ELF 64-bit little-endian, x86-64"},
        // a machine without a name, an OS ABI without one: no platform
        {2, 1, 0, 999, "", "ELF 64-bit little-endian, machine 999"},
        {2, 1, 97, 62, "", "ELF 64-bit little-endian, x86-64, OS ABI 97"},
    };
    for (const Row& row : rows) {
        std::string description;
        EXPECT_EQ(platformOf(header(row.elfClass, row.data, row.osAbi, row.machine), description), row.platform)
            << row.description;
        EXPECT_EQ(description, row.description);
    }
}

TEST_F(TargetPlatformTest, AFileThatIsNoElfProgramHasNoPlatform) {
    std::string description;
    EXPECT_EQ(platformOf("#!/bin/sh\necho hello\n", description), "");
    EXPECT_EQ(description, "not an ELF program");
}

TEST_F(TargetPlatformTest, UnameNamesAsElfHeadersNameThem) {
    struct Row {
        const char* system;
        const char* machine;
        const char* platform;
    } rows[] = {
        {"Linux", "x86_64", "linux-x86_64"},
        {"Linux", "aarch64", "linux-aarch64"},
        {"Linux", "s390x", "linux-s390x"},
        {"Linux", "ppc64le", "linux-ppc64le"},
        // 32-bit Intel machines report the processor generation
        {"Linux", "i686", "linux-x86"},
        {"Linux", "i386", "linux-x86"},
        // ARM machines report the architecture version
        {"Linux", "armv7l", "linux-arm"},
        // other systems name the same machines otherwise
        {"Darwin", "arm64", "darwin-aarch64"},
        {"FreeBSD", "amd64", "freebsd-x86_64"},
        {"SunOS", "sun4v", "sunos-sun4v"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TargetPlatform::fromUname(row.system, row.machine), row.platform) << row.machine;
}

}  // namespace
