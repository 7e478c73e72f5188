// The logged-in user's groups, read again after a save of the user or group
// windows that may have changed them. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The group list text of the user context: "(" ids joined by "," ") ".
std::string FormatGroupsSql(const std::vector<int64_t>& groups);

// Reads the logged-in user's main group and groups from the store into
// g_MainGroupId, g_UserGroupIds and g_GroupsSql, so that what he creates next
// never goes to a group that is gone. Leaves them as they were when the
// store does not know the user.
void RefreshLoginGroups();
