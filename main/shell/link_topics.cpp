/*
 * Creates a two-member association through the store on behalf of the windows, then keeps the
 * cached class tree and constraint list current. LinkTopics rejects a self-link and chooses the
 * scopes. It can let ChooseFromConstraints pick the type and first role from g_Constraints, and it
 * replaces zero roles with the default. It then calls store::NewAssoc, passing the lookup caches
 * by address. A class-link first role triggers RefillClassTree. ReloadConstraintsIfNeeded reloads
 * the constraints when a member is an association type in the constraint role.
 */
#include "shell/link_topics.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <string>
#include <utility>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"

namespace {

bool IsClassLinkRole(int64_t role)
{
    return role == NodeIdInstanceRole || role == NodeIdClassRole || role == NodeIdSubclassRole;
}

}  // namespace

std::optional<ConstraintChoice> ChooseFromConstraints(
    const std::vector<ConstraintRecord>& constraints, const std::vector<int64_t>& classesA,
    const std::vector<int64_t>& classesB, int64_t roleB)
{
    for (const ConstraintRecord& c : constraints) {
        // The member and role lists are read only up to the shorter of the two.
        const size_t members = std::min(c.member_ids.size(), c.role_ids.size());
        for (int64_t b : classesB) {
            for (size_t j = 0; j < members; ++j) {
                // j is the place of B's class in roleB, and A's class is then sought at another
                // place m. Example: members {X, X}, roles {r1, r2}, both topics of class X, roleB
                // r2: j is 1, m is 0 and matches, giving r1.
                if (c.member_ids[j] != b || c.role_ids[j] != roleB)
                    continue;
                for (int64_t a : classesA) {
                    for (size_t m = 0; m < members; ++m) {
                        // A class named twice fills both places: the first
                        // member takes the other one, unless there is only one.
                        if (c.member_ids[m] == a && (members == 1 || m != j))
                            return ConstraintChoice{c.topic_id, c.role_ids[m]};
                    }
                }
            }
        }
    }
    return std::nullopt;
}

void RefillClassTree()
{
    store::GetClasses(&g_ClassLevels, &g_ClassIds, &g_ClassNames, &g_ClassNoteInheritable, 1,
                      NodeIdClassRoot, g_IsAdmin);
}

int64_t LinkTopics(int64_t assocType, int64_t topicA, int64_t roleA, int64_t topicB,
                   int64_t roleB, int64_t scopeId, bool rolesFromConstraints)
{
    if (topicA == topicB) {
        wxMessageBox(_("Circular link"), _("Impossible link"), wxOK | wxICON_ERROR);
        return 0;
    }

    const TopicRecord* onDisplay = CurrentTopic();
    std::vector<int64_t> scopes;
    // With scope 0 and no topic on display, the list stays empty.
    if (scopeId != 0)
        scopes.push_back(scopeId);
    else if (onDisplay)
        scopes = onDisplay->scope_ids;

    if (rolesFromConstraints) {
        std::vector<int64_t> classesA, classesB;
        store::GetClassesFromTopic(topicA, &classesA);
        store::GetClassesFromTopic(topicB, &classesB);
        if (auto choice = ChooseFromConstraints(g_Constraints, classesA, classesB, roleB)) {
            assocType = choice->assocType;
            roleA = choice->roleA;
        }
    }
    // The defaults come after the constraint step, so a constraint can fill a zero first role.
    if (roleA == 0)
        roleA = NodeIdDefaultRole;
    if (roleB == 0)
        roleB = NodeIdDefaultRole;

    // The store takes the record by value; the copy shares the chain and
    // never frees it.
    const TopicRecord topic = onDisplay ? *onDisplay : TopicRecord();
    // roleA goes by address, so the checks below use whatever value NewAssoc leaves in it.
    const int64_t result = store::NewAssoc(g_CurrentUserId, assocType, topicA, &roleA, topicB,
                                           roleB, std::move(scopes), topic, &g_RoleIds,
                                           &g_RoleNames, g_GroupsSql, g_IsAdmin, &g_ScopeIds,
                                           &g_ScopeNames, &g_AssocTypeIds, &g_AssocTypeNames);
    if (result == 1)
        wxMessageBox(_("These topics already inherit from each other"), _("Forbidden association"),
                     wxOK | wxICON_ERROR);
    // Runs whatever NewAssoc returned.
    if (IsClassLinkRole(roleA))
        RefillClassTree();
    ReloadConstraintsIfNeeded({topicA, topicB}, {roleA, roleB});
    return result;
}

void ReloadConstraintsIfNeeded(std::vector<int64_t> memberIds, std::vector<int64_t> roleIds)
{
    const size_t count = std::min(memberIds.size(), roleIds.size());
    for (size_t i = 0; i < count; ++i) {
        if (roleIds[i] == NodeIdConstraintRole &&
            std::find(g_AssocTypeIds.begin(), g_AssocTypeIds.end(), memberIds[i]) !=
                g_AssocTypeIds.end()) {
            store::LoadConstraints(&g_Constraints);
            return;
        }
    }
}
