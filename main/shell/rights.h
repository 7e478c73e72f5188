// Access rights of the logged-in user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int AccessNone = 0;
inline constexpr int AccessRead = 1;
inline constexpr int AccessWrite = 2;

// The logged-in user's access to an object of that owner, group and rights
// string ("wr-": owner, group, others): AccessWrite in administrator mode and
// on single-user connections, otherwise 'w' AccessWrite, 'r' AccessRead and
// anything else (a string too short included) AccessNone. Ids are compared
// in full. GUI thread.
int CheckRights(int64_t ownerId, int64_t groupId, const std::string& rights);

// 1 when the logged-in user belongs to the group, else 0. Also the group
// callback handed to the plug-in: any thread, once the login is over.
int IsInUserGroups(int64_t groupId);

// Whether the user may change an association ('w') or only see it ('r'):
// an association has no rights of its own, so it is read-only outside
// administrator mode and single-user connections unless every readable
// member gives write; always when members are hidden (storing would drop
// them) or the association could not be read.
char DecideAssociationAccess(bool readFailed, int hiddenCount,
                             const std::vector<char>& accessChars);
// The same decision for the association as the store gives it to the
// logged-in user.
char ReadAssociationAccess(int64_t assocId);
