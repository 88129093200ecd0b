#ifndef NATIVE_LINUX_USER_DATABASE_H
#define NATIVE_LINUX_USER_DATABASE_H

// Lookups in the C library's user and group database. They use the
// non-reentrant forms: a returned name lives in the C library's static
// storage and is valid only until the next lookup.

// The user id of the login name, or -1 when there is no such user.
int getUserID(const char* name);

// The login name of uid, or null when there is no such user.
const char* getUserName(unsigned int uid);

// The group id of the group name, or -1 when there is no such group.
int getGroupID(const char* name);

// The name of group gid, or null when there is no such group.
const char* getGroupName(unsigned int gid);

// Sets *uid to the lowest user id from 501 upward, below 10000, that no entry
// of the password database uses (10000 when all of them are taken). Walks the
// process-wide password database cursor.
void getGeneralUserInfo(unsigned int* uid);

#endif
