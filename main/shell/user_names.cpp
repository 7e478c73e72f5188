/*
 * Keeps the user and group caches in the shared parallel lists: a reload clears them and refills
 * them only when the plug-in provides the store function, an Ensure call reloads only when the
 * names list is empty, and the name lookup ensures the user cache before scanning it.
 */
#include "shell/user_names.h"

#include <algorithm>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

void ReloadUserCache()
{
    // Cleared first, so a plug-in without GetUsers leaves the cache empty and the next Ensure call
    // asks again.
    g_UserNames.clear();
    g_UserIds.clear();
    g_UserAdminFlags.clear();
    if (store::GetUsers)
        store::GetUsers(&g_UserNames, &g_UserIds, &g_UserAdminFlags);
}

void ReloadGroupCache()
{
    g_GroupNames.clear();
    g_GroupIds.clear();
    if (store::GetGroups)
        store::GetGroups(&g_GroupNames, &g_GroupIds);
}

void EnsureUserCache()
{
    if (g_UserNames.empty())
        ReloadUserCache();
}

void EnsureGroupCache()
{
    if (g_GroupNames.empty())
        ReloadGroupCache();
}

void GetUserNameById(int64_t userId, std::string* name)
{
    EnsureUserCache();
    *name = "Unknown";
    // The lists are parallel; a short one from a faulty store is not read
    // beyond its end.
    size_t count = std::min(g_UserIds.size(), g_UserNames.size());
    for (size_t i = 0; i < count; ++i) {
        if (g_UserIds[i] == userId) {
            *name = g_UserNames[i];
            return;
        }
    }
}
