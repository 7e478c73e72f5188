#include "shell/login_state.h"

#include <cstdint>
#include <vector>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace {

// The group list text of the user context: "(" ids joined by "," ") ".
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

}  // namespace

void SetAdministratorMode(bool on) { g_IsAdmin = on; }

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

void SetUserLanguage(const std::string& language) { g_UserLanguage = language; }
