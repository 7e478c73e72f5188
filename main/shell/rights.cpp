#include "shell/rights.h"

#include <algorithm>

#include "shell/globals.h"

int CheckRights(int64_t ownerId, int64_t groupId, const std::string& rights)
{
    if (g_IsAdmin || g_SingleUser)
        return AccessWrite;
    size_t which = 2;
    if (ownerId == g_CurrentUserId)
        which = 0;
    else if (IsInUserGroups(groupId))
        which = 1;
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
