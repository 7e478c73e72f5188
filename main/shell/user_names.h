// User names from the user cache.
#pragma once

#include <cstdint>
#include <string>

// The name of the user with that id, or "Unknown". Fills the user cache
// (g_UserIds, g_UserNames, g_UserAdminFlags) through the plug-in's GetUsers
// the first time it is empty; afterwards only the user and group windows
// refill it. GUI thread.
void GetUserNameById(int64_t userId, std::string* name);

// Fill the user cache (g_UserIds, g_UserNames, g_UserAdminFlags) or the group
// cache (g_GroupIds, g_GroupNames) through the plug-in when it is empty.
// Every window that lists users or groups starts with these. GUI thread.
void EnsureUserCache();
void EnsureGroupCache();
// Read the cache again from the store, as after a save of the user or group
// windows.
void ReloadUserCache();
void ReloadGroupCache();
