/*
 * Setters for the login state in globals.h; RefreshLoginGroups reads the user's groups from the
 * store again.
 */
#include "shell/login_state.h"

#include <cstdint>
#include <vector>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

void SetAdministratorMode(bool on) { g_IsAdmin = on; }

void RefreshLoginGroups()
{
    std::string name;
    bool admin = false;
    int64_t mainGroup = 0;
    std::vector<int64_t> groups;
    store::GetUser(g_CurrentUserId, &name, &admin, &mainGroup, &groups);
    // An empty name means the store has no such user, so the old groups stay.
    if (name.empty())
        return;
    g_MainGroupId = mainGroup;
    g_UserGroupIds = std::move(groups);
    g_GroupsSql = FormatGroupsSql(g_UserGroupIds);
}

void SetUserLanguage(const std::string& language) { g_UserLanguage = language; }
