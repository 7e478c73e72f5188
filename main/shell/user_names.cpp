#include "shell/user_names.h"

#include <algorithm>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

void GetUserNameById(int64_t userId, std::string* name)
{
    if (g_UserNames.empty() && store::GetUsers) {
        g_UserIds.clear();
        g_UserAdminFlags.clear();
        store::GetUsers(&g_UserNames, &g_UserIds, &g_UserAdminFlags);
    }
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
