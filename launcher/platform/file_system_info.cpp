/*
 * Takes one statvfs snapshot of a directory's file system at construction and answers every later
 * question from it: free bytes, block size, rounding a size up to whole blocks, and whether
 * programs may run there. When statvfs fails, each answer is the one that lets a write go ahead:
 * block size 1, unlimited free space, programs allowed. requireRoom compares a byte count with
 * freeBytes and throws a message joined from four catalog texts.
 */
#include "platform/file_system_info.h"

#include <cstring>
#include <string>

#include "base/launcher_exception.h"
#include "catalog/msg_catalog.h"

namespace {
// Catalog texts of a write that does not fit.
const int kMsgNoRoom = 48;
const int kMsgNeeded = 49;
const int kMsgFree = 50;
const int kMsgUseTempDir = 51;
const int kMsgUseOtherDirectory = 52;

SString catalogText(int index, const SString& arg) { return SString(get_msg_owned(index, arg.c_str()).get()); }

SString decimal(unsigned long long value) { return SString(std::to_string(value)); }
} // namespace

FileSystemInfo::FileSystemInfo(const SString& directory) {
    std::memset(&m_stat, 0, sizeof m_stat);
    // An empty path means "." here, so the current directory's file system is asked.
    m_known = statvfs(directory.empty() ? "." : directory.c_str(), &m_stat) == 0;
}

unsigned long long FileSystemInfo::blockSize() const {
    if (!m_known)
        return 1;
    // Prefers f_frsize, the unit f_bavail is counted in, then f_bsize; 1 if both are zero, so
    // roomFor never divides by zero.
    unsigned long long size = m_stat.f_frsize != 0 ? m_stat.f_frsize : m_stat.f_bsize;
    return size != 0 ? size : 1;
}

unsigned long long FileSystemInfo::freeBytes() const {
    if (!m_known)
        return ~0ULL;
    // For example, 256 available blocks of 4096 bytes give 1048576.
    return static_cast<unsigned long long>(m_stat.f_bavail) * blockSize();
}

unsigned long long FileSystemInfo::roomFor(unsigned long long size) const {
    unsigned long long block = blockSize();
    // Rounds up to whole blocks: 4097 bytes with 4096-byte blocks give (4097 + 4095) / 4096 = 2
    // blocks, 8192 bytes; 0 stays 0.
    return (size + block - 1) / block * block;
}

bool FileSystemInfo::allowsPrograms() const { return !m_known || (m_stat.f_flag & ST_NOEXEC) == 0; }

void FileSystemInfo::requireRoom(unsigned long long needed, const SString& shownDirectory, Remedy remedy) const {
    unsigned long long available = freeBytes();
    // Needing exactly the free amount still fits.
    if (needed <= available)
        return;
    SString text = catalogText(kMsgNoRoom, shownDirectory) + " " + catalogText(kMsgNeeded, decimal(needed)) + " " +
                   catalogText(kMsgFree, decimal(available)) + " " +
                   catalogText(remedy == REMEDY_TEMP_DIRECTORY ? kMsgUseTempDir : kMsgUseOtherDirectory, SString());
    throw LauncherException(text);
}
