#include "user_database.h"

#include <grp.h>
#include <pwd.h>
#include <bitset>

namespace {

constexpr unsigned int kFirstUserId = 501;
constexpr unsigned int kUserIdLimit = 10000;

} // namespace

int getUserID(const char* name)
{
    const struct passwd* entry = getpwnam(name);
    return entry == nullptr ? -1 : static_cast<int>(entry->pw_uid);
}

const char* getUserName(unsigned int uid)
{
    const struct passwd* entry = getpwuid(uid);
    return entry == nullptr ? nullptr : entry->pw_name;
}

int getGroupID(const char* name)
{
    const struct group* entry = getgrnam(name);
    return entry == nullptr ? -1 : static_cast<int>(entry->gr_gid);
}

const char* getGroupName(unsigned int gid)
{
    const struct group* entry = getgrgid(gid);
    return entry == nullptr ? nullptr : entry->gr_name;
}

void getGeneralUserInfo(unsigned int* uid)
{
    // Collect every id in range first: the database need not be sorted, so a
    // single pass that only compares against the current candidate could
    // hand out an id that an earlier entry already holds.
    std::bitset<kUserIdLimit - kFirstUserId> used;
    setpwent();
    for (const struct passwd* entry = getpwent(); entry != nullptr; entry = getpwent()) {
        if (entry->pw_uid >= kFirstUserId && entry->pw_uid < kUserIdLimit) {
            used[entry->pw_uid - kFirstUserId] = true;
        }
    }
    endpwent();
    *uid = kFirstUserId;
    while (*uid < kUserIdLimit && used[*uid - kFirstUserId]) {
        ++*uid;
    }
}
