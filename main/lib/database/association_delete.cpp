// Deleting a link: one topic leaves an association, or the association goes,
// and the map is kept whole: a topic that stops being a scope, a role or an
// association type leaves every place that uses it as such, deleting an
// orphan link deletes the orphaned topic, classes leave or go back under the
// class root, and a topic left without associations is tied to the orphans
// holder.
#include <algorithm>

#include "exports.h"
#include "id_list.h"
#include "topic_map.h"

using namespace lodestore;

namespace {

struct MemberRow {
    int64_t member = 0;
    int64_t role = 0;
};

bool Contains(const std::vector<MemberRow>& rows, int64_t member, int64_t role)
{
    return std::any_of(rows.begin(), rows.end(), [&](const MemberRow& r) {
        return r.member == member && r.role == role;
    });
}

// Every user's shortcuts to the retired scope fall back to any scope.
void ClearShortcutScope(int64_t scope)
{
    Rows users = Read("select user_id, shortcuts from user");
    while (users.Next()) {
        if (users.IsNull(1))
            continue;
        const std::string text = users.Text(1);
        std::vector<int64_t> fields = ParseIdList(text);
        bool changed = false;
        for (size_t i = 1; i < fields.size(); i += 2)
            if (fields[i] == scope) {
                fields[i] = 0;
                changed = true;
            }
        if (changed)
            Write("update user set shortcuts = " +
                  Quoted(MainConnection(), FormatIdList(fields, DetectIdListForm(text))) +
                  " where user_id = " + Id(users.Int(0)));
    }
}

// The members of the association that stop being direct instances or
// subclasses of cls through this deletion and have no other such link to it.
// The store's own topics keep their uses: their ids are fixed.
std::vector<int64_t> RetiredMembers(const std::vector<MemberRow>& rows, int64_t cls, int64_t assoc,
                                    int64_t leaving, bool whole)
{
    std::vector<int64_t> retired;
    if (!Contains(rows, cls, NodeIdClassRole))
        return retired;
    for (const MemberRow& r : rows) {
        const bool leaves = whole || r.member == leaving || leaving == cls;
        if (r.member == cls || !IsMemberRole(r.role) || !leaves || IsBuiltInTopic(r.member) ||
            std::find(retired.begin(), retired.end(), r.member) != retired.end())
            continue;
        const bool still_linked = HasRow(
            "select t1.assoc_id from assoc_member as t1, assoc_member as t2 where t1.member_id = " +
            Id(cls) + " and t1.role_id = " + Id(NodeIdClassRole) +
            " and t2.assoc_id = t1.assoc_id and t2.member_id = " + Id(r.member) +
            " and (t2.role_id = " + Id(NodeIdInstanceRole) + " or t2.role_id = " +
            Id(NodeIdSubclassRole) + ") and t1.assoc_id != " + Id(assoc));
        if (!still_linked)
            retired.push_back(r.member);
    }
    return retired;
}

void RetireAssocType(int64_t type)
{
    Write("update association set assoc_type = " + Id(NodeIdDefaultAssocType) +
          " where assoc_type = " + Id(type));
}

void RetireRole(int64_t role)
{
    Write("update assoc_member set role_id = " + Id(NodeIdDefaultRole) + " where role_id = " +
          Id(role));
}

void RetireScope(int64_t scope)
{
    for (const char* table : {"node_scope", "doc_scope", "assoc_scope"})
        Write(std::string("delete from ") + table + " where scope_id = " + Id(scope));
    ClearShortcutScope(scope);
}

// The member that plays one of the roles, preferring the one that leaves.
int64_t MemberInRole(const std::vector<MemberRow>& rows, int64_t leaving, bool whole,
                     bool (*plays)(int64_t))
{
    int64_t first = 0;
    for (const MemberRow& r : rows) {
        if (!plays(r.role))
            continue;
        if (!whole && r.member == leaving)
            return r.member;
        if (!first)
            first = r.member;
    }
    return first;
}

bool IsClassRole(int64_t role) { return role == NodeIdClassRole; }

// One member leaves an association that keeps its other members.
void RemoveMember(int64_t assoc, int64_t member)
{
    const std::string rows = " from assoc_member where assoc_id = " + Id(assoc) +
                             " and member_id = " + Id(member);
    Write("delete" + rows);
}

// A class that no longer has instances or subclasses leaves the class root;
// a class that lost its last place in the tree goes back under the root.
void ApplyClassRules(const MapSession& session, int64_t former_class, int64_t former_member)
{
    if (!HasRow("select member_id from assoc_member where member_id = " + Id(former_class) +
                " and role_id = " + Id(NodeIdClassRole))) {
        auto root_link = ReadFirstId(
            "select distinct t1.assoc_id from association as t1, assoc_member as t2, "
            "assoc_member as t3 where t2.member_id = " + Id(former_class) + " and (t2.role_id = " +
            Id(NodeIdInstanceRole) + " or t2.role_id = " + Id(NodeIdSubclassRole) +
            ") and t3.member_id = " + Id(NodeIdClassRoot) + " and t3.role_id = " +
            Id(NodeIdClassRole) + " and t1.assoc_type = " + Id(NodeIdClassLinkType) +
            " and t1.assoc_id = t2.assoc_id and t1.assoc_id = t3.assoc_id");
        if (root_link)
            DeleteAssociation(session, *root_link, former_class);
    }
    const bool is_class = HasRow("select member_id from assoc_member where member_id = " +
                                 Id(former_member) + " and role_id = " + Id(NodeIdClassRole));
    const bool placed = HasRow(
        "select t1.assoc_id from assoc_member as t1, association as t2 where t1.member_id = " +
        Id(former_member) + " and (t1.role_id = " + Id(NodeIdInstanceRole) +
        " or t1.role_id = " + Id(NodeIdSubclassRole) + ") and t2.assoc_type = " +
        Id(NodeIdClassLinkType) + " and t1.assoc_id = t2.assoc_id");
    if (is_class && !placed) {
        int64_t root_role = NodeIdClassRole;
        CreateAssociation(session, NodeIdClassLinkType, NodeIdClassRoot, root_role, former_member,
                          NodeIdInstanceRole, {});
    }
}

}  // namespace

namespace lodestore {

void DeleteAssociation(const MapSession& session, int64_t assoc, int64_t member)
{
    std::vector<MemberRow> rows;
    {
        Rows read = Read("select member_id, role_id from assoc_member where assoc_id = " +
                         Id(assoc));
        while (read.Next())
            rows.push_back({read.Int(0), read.Int(1)});
    }
    if (rows.empty())
        return;
    const int64_t type =
        ReadFirstId("select assoc_type from association where assoc_id = " + Id(assoc)).value_or(0);
    const bool whole = rows.size() <= 2;

    // Deleting a true orphan link deletes the orphaned topic with everything
    // that hangs on it; the holder and the store's own topics never go.
    if (whole && type == NodeIdSubTopicType && assoc != AssocIdRootOrphans &&
        Contains(rows, NodeIdOrphans, NodeIdUpperTopicRole)) {
        auto orphan = std::find_if(rows.begin(), rows.end(), [](const MemberRow& r) {
            return r.member != NodeIdOrphans;
        });
        if (orphan != rows.end() && !IsBuiltInTopic(orphan->member)) {
            DeleteTopic(orphan->member);
            return;
        }
    }

    const bool retiring_types = Contains(rows, NodeIdAssocTypeClass, NodeIdClassRole);
    const bool retiring_roles = Contains(rows, NodeIdRoleClass, NodeIdClassRole);
    const bool retiring_scopes = Contains(rows, NodeIdScopeClass, NodeIdClassRole);
    for (int64_t t : RetiredMembers(rows, NodeIdAssocTypeClass, assoc, member, whole))
        RetireAssocType(t);
    for (int64_t r : RetiredMembers(rows, NodeIdRoleClass, assoc, member, whole))
        RetireRole(r);
    for (int64_t s : RetiredMembers(rows, NodeIdScopeClass, assoc, member, whole))
        RetireScope(s);

    int64_t former_class = 0;
    int64_t former_member = 0;
    if (type == NodeIdClassLinkType) {
        former_class = MemberInRole(rows, member, whole, IsClassRole);
        former_member = MemberInRole(rows, member, whole, IsMemberRole);
    }

    if (whole)
        DeleteAssociationRows(assoc);
    else
        RemoveMember(assoc, member);

    if (former_class && former_member)
        ApplyClassRules(session, former_class, former_member);

    // On the orphans holder's own page a deleted link must not come straight
    // back as an orphan link.
    const bool holder_on_display = session.topic && session.topic->node_id == NodeIdOrphans;
    if (!holder_on_display) {
        for (const MemberRow& r : rows)
            if (!HasRow("select member_id from assoc_member where member_id = " + Id(r.member))) {
                int64_t holder_role = NodeIdUpperTopicRole;
                CreateAssociation(session, NodeIdSubTopicType, NodeIdOrphans, holder_role,
                                  r.member, NodeIdSubTopicRole, {});
            }
    }
    RefillCaches(session, retiring_scopes, retiring_roles, retiring_types);
}

}  // namespace lodestore

LODESTORE_EXPORT int DelAssoc(int64_t assoc_id, int64_t member_id, TopicRecord topic,
                              std::vector<int64_t>* role_ids,
                              std::vector<std::string>* role_names, int64_t user_id,
                              std::string groups_sql, bool is_admin,
                              std::vector<int64_t>* scope_ids,
                              std::vector<std::string>* scope_names,
                              std::vector<int64_t>* type_ids,
                              std::vector<std::string>* type_names)
{
    LODESTORE_ON_SERVER_THREAD(DelAssoc, assoc_id, member_id, topic, role_ids, role_names, user_id,
                               groups_sql, is_admin, scope_ids, scope_names, type_ids, type_names);
    const MapSession session{user_id,  std::move(groups_sql), is_admin,    &topic,
                             role_ids, role_names,            scope_ids,   scope_names,
                             type_ids, type_names};
    return OrOnFailure(1, [&] {
        DeleteAssociation(session, assoc_id, member_id);
        return 0;
    });
}
