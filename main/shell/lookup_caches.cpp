/*
 * Fills the globals.h caches of roles, association types, scopes, classes, constraints and history
 * from the store. Each list is emptied before the store fills it, and the current user's id,
 * groups SQL and admin flag decide what the store returns.
 */
#include "shell/lookup_caches.h"

#include "shell/globals.h"
#include "shell/plugin_binding.h"

void FillLookupCaches()
{
    // One row for each id and name cache pair, so the three lookups share one clear-then-fill
    // loop.
    const struct {
        int64_t classId;
        std::vector<int64_t>* ids;
        std::vector<std::string>* names;
    } lookups[] = {
        {NodeIdRoleClass, &g_RoleIds, &g_RoleNames},
        {NodeIdAssocTypeClass, &g_AssocTypeIds, &g_AssocTypeNames},
        {NodeIdScopeClass, &g_ScopeIds, &g_ScopeNames},
    };
    for (const auto& lookup : lookups) {
        lookup.ids->clear();
        lookup.names->clear();
        store::FillBuffer(lookup.classId, lookup.ids, lookup.names, g_CurrentUserId, g_GroupsSql,
                          g_IsAdmin);
    }
    g_ClassLevels.clear();
    g_ClassIds.clear();
    g_ClassNames.clear();
    g_ClassNoteInheritable.clear();
    store::GetClasses(&g_ClassLevels, &g_ClassIds, &g_ClassNames, &g_ClassNoteInheritable, 1,
                      NodeIdClassRoot, g_IsAdmin);
    g_Constraints.clear();
    store::LoadConstraints(&g_Constraints);
}

void LoadHistory()
{
    g_HistoryTopicIds.clear();
    g_HistoryTitles.clear();
    g_HistoryScopeIds.clear();
    store::GetHistory(&g_HistoryTopicIds, &g_HistoryScopeIds, &g_HistoryTitles, g_CurrentUserId,
                      g_GroupsSql, g_IsAdmin);
}
