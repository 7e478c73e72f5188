/*
 * Rereads the logged-in user's groups from the store and rebuilds the SQL group list text from
 * them.
 */
#include "admin/login_groups.h"

#include "shell/globals.h"
#include "shell/plugin_binding.h"

// {3, 7} gives "(3,7) "; an empty list gives "() ".
std::string FormatGroupsSql(const std::vector<int64_t>& groups)
{
    std::string text = "(";
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(groups[i]);
    }
    return text + ") ";
}

void RefreshLoginGroups()
{
    std::string name;
    bool admin = false;
    int64_t mainGroup = 0;
    std::vector<int64_t> groups;
    store::GetUser(g_CurrentUserId, &name, &admin, &mainGroup, &groups);
    if (name.empty())
        return;
    g_MainGroupId = mainGroup;
    g_UserGroupIds = std::move(groups);
    g_GroupsSql = FormatGroupsSql(g_UserGroupIds);
}
