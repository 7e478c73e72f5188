/*
 * Decides the logged-in user's access from the session globals. CheckRights picks one character of
 * a rights string by whether the user owns the object, shares its group or neither. The
 * association functions read an association from the store and reduce its members' access
 * characters to 'w' or 'r'. IsInUserGroups serves CheckRights and is also handed to the store as
 * its group callback.
 */
#include "shell/rights.h"

#include <algorithm>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

int CheckRights(int64_t ownerId, int64_t groupId, const std::string& rights)
{
    if (g_IsAdmin || g_SingleUser)
        return AccessWrite;
    // Index into the rights string: 0 owner, 1 group, 2 others. For example, "wr-" gives a member
    // of the object's group 'r', AccessRead.
    size_t which = 2;
    if (ownerId == g_CurrentUserId)
        which = 0;
    else if (IsInUserGroups(groupId))
        which = 1;
    // A string shorter than the chosen index gives AccessNone, as "w" does for a group member.
    if (which >= rights.size())
        return AccessNone;
    switch (rights[which]) {
    case 'w':
        return AccessWrite;
    case 'r':
        return AccessRead;
    default:
        return AccessNone;
    }
}

int IsInUserGroups(int64_t groupId)
{
    const auto found = std::find(g_UserGroupIds.begin(), g_UserGroupIds.end(), groupId);
    return found != g_UserGroupIds.end() ? 1 : 0;
}

char DecideAssociationAccess(bool readFailed, int hiddenCount,
                             const std::vector<char>& accessChars)
{
    if (readFailed || hiddenCount > 0)
        return 'r';
    if (g_IsAdmin || g_SingleUser)
        return 'w';
    // std::all_of is true on an empty list, so an association with no readable member characters
    // gives 'w'.
    const bool allWrite =
        std::all_of(accessChars.begin(), accessChars.end(), [](char c) { return c == 'w'; });
    return allWrite ? 'w' : 'r';
}

char ReadAssociationAccess(int64_t assocId)
{
    int64_t typeId = 0;
    std::string typeName;
    std::vector<int64_t> memberIds, roleIds;
    std::vector<std::string> memberNames, roleNames;
    std::vector<char> accessChars;
    int hiddenCount = 0;
    const bool readFailed =
        store::GetAssociation(assocId, &typeId, &typeName, &memberIds, &memberNames, &roleIds,
                              &roleNames, &accessChars, &hiddenCount, g_CurrentUserId,
                              g_GroupsSql, g_IsAdmin, &IsInUserGroups);
    return DecideAssociationAccess(readFailed, hiddenCount, accessChars);
}
