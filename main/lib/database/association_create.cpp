// Creating associations under the rules that keep the class tree sound: the
// class root is never an instance or a subclass, no association is stored
// twice, class links form no cycle, a topic used as a class becomes a
// subclass wherever it was an instance, every class hangs under a
// superclass or the class root, and a topic that gains a link stops being
// an orphan.
#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "exports.h"
#include "topic_map.h"

using namespace lodestore;

namespace {

// The class plays 16; the other member is an instance (15) or a subclass
// (18). First match wins.
void NormaliseClassLinkRoles(int64_t& role_a, int64_t& role_b)
{
    if (role_a == NodeIdClassRole) {
        if (!IsMemberRole(role_b))
            role_b = NodeIdInstanceRole;
    } else if (IsMemberRole(role_a)) {
        role_b = NodeIdClassRole;
    } else if (role_b == NodeIdClassRole) {
        role_a = NodeIdInstanceRole;
    } else if (IsMemberRole(role_b)) {
        role_a = NodeIdClassRole;
    }
}

// A topic that is a subclass somewhere joins further class links as one.
void PromoteInstance(int64_t topic, int64_t& role)
{
    if (role == NodeIdInstanceRole &&
        HasRow("select member_id from assoc_member where member_id = " + Id(topic) +
               " and role_id = " + Id(NodeIdSubclassRole)))
        role = NodeIdSubclassRole;
}

void PutScopeInItself(int64_t scope)
{
    if (HasRow("select node_id from node_scope where node_id = " + Id(scope) +
               " and scope_id = " + Id(scope)))
        return;
    Write("insert into node_scope (node_id, scope_id) values (" + Id(scope) + ", " + Id(scope) +
          ")");
}

// The association of this type in which a plays role_a and b plays role_b,
// whichever order its member rows were stored in.
std::optional<int64_t> FindSameAssociation(int64_t type, int64_t a, int64_t role_a, int64_t b,
                                           int64_t role_b)
{
    return ReadFirstId(
        "select t1.assoc_id from association as t1, assoc_member as t2, assoc_member as t3 "
        "where t2.member_id = " + Id(a) + " and t2.role_id = " + Id(role_a) +
        " and t3.member_id = " + Id(b) + " and t3.role_id = " + Id(role_b) +
        " and t2.assoc_id = t3.assoc_id and t1.assoc_id = t2.assoc_id and t1.assoc_type = " +
        Id(type) + " order by t1.assoc_id");
}

// The oldest association of this type whose members are exactly these in
// these roles, each pair as often as listed. The candidates are the
// associations that hold a few of the pairs, joined, so that the server
// starts from the member in the fewest associations: a member of every
// association would otherwise have each look-up read them all.
std::optional<int64_t> FindAssociationHolding(int64_t type, const std::vector<int64_t>& members,
                                              const std::vector<int64_t>& roles)
{
    constexpr size_t kJoinedPairs = 8;  // well below the server's limit of tables in a join
    std::map<std::pair<int64_t, int64_t>, size_t> pairs;
    for (size_t i = 0; i < members.size(); ++i)
        ++pairs[{members[i], roles[i]}];
    std::string joins, exact = "count(*) = " + std::to_string(members.size());
    size_t joined = 0;
    for (const auto& [pair, times] : pairs) {
        if (joined < kJoinedPairs) {
            const std::string p = "p" + std::to_string(joined++);
            joins += " join assoc_member as " + p + " on " + p + ".assoc_id = a.assoc_id and " +
                     p + ".member_id = " + Id(pair.first) + " and " + p +
                     ".role_id = " + Id(pair.second);
        }
        exact += " and sum(m.member_id = " + Id(pair.first) + " and m.role_id = " +
                 Id(pair.second) + ") = " + std::to_string(times);
    }
    return ReadFirstId("select a.assoc_id from association as a" + joins +
                       " where a.assoc_type = " + Id(type) + " and (select " + exact +
                       " from assoc_member as m where m.assoc_id = a.assoc_id) order by "
                       "a.assoc_id limit 1");
}

void AddMissingScopes(int64_t assoc, const std::vector<int64_t>& scopes)
{
    for (int64_t scope : scopes) {
        if (HasRow("select assoc_id from assoc_scope where scope_id = " + Id(scope) +
                   " and assoc_id = " + Id(assoc)))
            continue;
        Write("insert into assoc_scope (assoc_id, scope_id) values (" + Id(assoc) + ", " +
              Id(scope) + ")");
    }
}

// The association with its members and scopes, nothing recorded.
void EraseAssociationRows(int64_t assoc)
{
    Write("delete from assoc_member where assoc_id = " + Id(assoc));
    Write("delete from assoc_scope where assoc_id = " + Id(assoc));
    Write("delete from association where assoc_id = " + Id(assoc));
}

int64_t InsertAssociation(int64_t type, int64_t a, int64_t role_a, int64_t b, int64_t role_b,
                          const std::vector<int64_t>& scopes)
{
    const int64_t id = InsertRow("insert into association (assoc_type) values (" + Id(type) + ")");
    try {
        Write("insert into assoc_member (assoc_id, member_id, role_id) values (" + Id(id) + ", " +
              Id(a) + ", " + Id(role_a) + "), (" + Id(id) + ", " + Id(b) + ", " + Id(role_b) +
              ")");
        std::string scope_rows;
        for (int64_t scope : scopes)
            scope_rows += (scope_rows.empty() ? "(" : ", (") + Id(id) + ", " + Id(scope) + ")";
        if (!scope_rows.empty())
            Write("insert into assoc_scope (assoc_id, scope_id) values " + scope_rows);
    } catch (const StatementFailed&) {
        // Leave no half-made association behind when that is still possible.
        StopOnFailure([id] { EraseAssociationRows(id); });
        throw;
    }
    return id;
}

// cls has just become the class of other: hang cls under the class root
// unless it has a place in the tree (then every instance membership of cls
// becomes a subclass membership), and drop other's direct link to the root.
void PlaceClass(const MapSession& session, int64_t cls, int64_t other,
                const std::vector<int64_t>& scopes)
{
    const bool placed = HasRow(
        "select t1.assoc_id from association as t1, assoc_member as t2 where t2.member_id = " +
        Id(cls) + " and (t2.role_id = " + Id(NodeIdInstanceRole) + " or t2.role_id = " +
        Id(NodeIdSubclassRole) + ") and t2.assoc_id = t1.assoc_id and t1.assoc_type = " +
        Id(NodeIdClassLinkType));
    if (!placed) {
        int64_t root_role = NodeIdClassRole;
        CreateAssociation(session, NodeIdClassLinkType, NodeIdClassRoot, root_role, cls,
                          NodeIdSubclassRole, scopes);
    } else {
        MakeSubclassMemberships(cls);
    }
    auto root_link = ReadFirstId(
        "select t1.assoc_id from assoc_member as t1, assoc_member as t2 where t2.member_id = " +
        Id(other) + " and (t2.role_id = " + Id(NodeIdInstanceRole) + " or t2.role_id = " +
        Id(NodeIdSubclassRole) + ") and t1.member_id = " + Id(NodeIdClassRoot) +
        " and t2.assoc_id = t1.assoc_id");
    if (root_link)
        DeleteAssociation(session, *root_link, other);
}

}  // namespace

namespace lodestore {

int64_t CreateAssociation(const MapSession& session, int64_t type, int64_t a, int64_t& role_a,
                          int64_t b, int64_t role_b, std::vector<int64_t> scopes)
{
    if ((a == NodeIdClassRoot && IsMemberRole(role_a)) ||
        (b == NodeIdClassRoot && IsMemberRole(role_b)))
        return 1;
    if (a == b)
        return 0;

    const bool class_link = type == NodeIdClassLinkType;
    int64_t new_scope = 0;
    if (class_link) {
        // A class link to the root always makes the other member a subclass.
        if (a == NodeIdClassRoot) {
            role_b = NodeIdSubclassRole;
            role_a = NodeIdClassRole;
        }
        if (b == NodeIdClassRoot) {
            role_a = NodeIdSubclassRole;
            role_b = NodeIdClassRole;
        }
        NormaliseClassLinkRoles(role_a, role_b);
        PromoteInstance(a, role_a);
        PromoteInstance(b, role_b);
        // A topic linked under the scope class is a scope: the link lies in
        // it, and so does the topic itself.
        if (a == NodeIdScopeClass && role_a == NodeIdClassRole)
            new_scope = b;
        else if (b == NodeIdScopeClass && role_b == NodeIdClassRole)
            new_scope = a;
        if (new_scope && std::find(scopes.begin(), scopes.end(), new_scope) == scopes.end())
            scopes.push_back(new_scope);
    }

    if (auto existing = FindSameAssociation(type, a, role_a, b, role_b)) {
        AddMissingScopes(*existing, scopes);
        if (new_scope)
            PutScopeInItself(new_scope);
        return *existing;
    }

    const bool under_root = a == NodeIdClassRoot || b == NodeIdClassRoot;
    if (class_link && !under_root && (IsAncestor(a, b) || IsAncestor(b, a)))
        return 1;

    const int64_t id = InsertAssociation(type, a, role_a, b, role_b, scopes);
    if (new_scope)
        PutScopeInItself(new_scope);

    if (class_link && !under_root) {
        if (role_a == NodeIdClassRole)
            PlaceClass(session, a, b, scopes);
        if (role_b == NodeIdClassRole)
            PlaceClass(session, b, a, scopes);
    }
    if (a != NodeIdOrphans && b != NodeIdOrphans)
        RemoveOrphanLinks({a, b});
    auto is_class = [&](int64_t cls) {
        return (a == cls && role_a == NodeIdClassRole) || (b == cls && role_b == NodeIdClassRole);
    };
    RefillCaches(session, is_class(NodeIdScopeClass), is_class(NodeIdRoleClass),
                 is_class(NodeIdAssocTypeClass));
    return id;
}

bool IsAncestor(int64_t topic, int64_t candidate, int64_t ignored_assoc)
{
    std::string ignored;
    if (ignored_assoc)
        ignored = " and t1.assoc_id != " + Id(ignored_assoc);
    std::unordered_set<int64_t> seen{topic};
    std::vector<int64_t> pending{topic};
    while (!pending.empty()) {
        const int64_t current = pending.back();
        pending.pop_back();
        auto classes = ReadIds(
            "select t3.member_id from assoc_member as t1, association as t2, assoc_member as t3 "
            "where t1.member_id = " + Id(current) + " and (t1.role_id = " +
            Id(NodeIdInstanceRole) + " or t1.role_id = " + Id(NodeIdSubclassRole) +
            ") and t1.assoc_id = t2.assoc_id and t2.assoc_type = " + Id(NodeIdClassLinkType) +
            " and t3.assoc_id = t1.assoc_id and t3.role_id = " + Id(NodeIdClassRole) + ignored);
        for (int64_t cls : classes) {
            if (cls == candidate)
                return true;
            if (seen.insert(cls).second)
                pending.push_back(cls);
        }
    }
    return false;
}

void RemoveOrphanLink(int64_t topic) { RemoveOrphanLinks({topic}); }

void RemoveOrphanLinks(const std::vector<int64_t>& topics)
{
    std::vector<int64_t> linked;
    for (int64_t topic : topics)
        if (topic != NodeIdRoot)
            linked.push_back(topic);
    if (linked.empty())
        return;
    auto links = ReadIds(
        "select distinct t2.assoc_id from assoc_member as t2, assoc_member as t3, association as t1 "
        "where t2.member_id in (" + Ids(linked) + ") and t2.role_id = " + Id(NodeIdSubTopicRole) +
        " and t3.member_id = " + Id(NodeIdOrphans) + " and t3.role_id = " +
        Id(NodeIdUpperTopicRole) + " and t2.assoc_id = t3.assoc_id and t1.assoc_id = t2.assoc_id "
        "and t1.assoc_type = " + Id(NodeIdSubTopicType));
    for (int64_t link : links)
        DeleteAssociationRows(link);
}

void DeleteAssociationRows(int64_t assoc)
{
    EraseAssociationRows(assoc);
}

void MakeSubclassMemberships(int64_t topic, const std::vector<int64_t>& within)
{
    std::string where = " where member_id = " + Id(topic) + " and role_id = ";
    std::string only;
    for (int64_t assoc : within)
        only += (only.empty() ? " and assoc_id in (" : ", ") + Id(assoc);
    if (!within.empty())
        only += ")";
    Write("update assoc_member set role_id = " + Id(NodeIdSubclassRole) + where +
          Id(NodeIdInstanceRole) + only);
}

bool TopicExists(int64_t topic)
{
    return HasRow("select node_id from node where node_id = " + Id(topic));
}

bool ShareAssociation(int64_t a, int64_t b)
{
    return HasRow("select t1.member_id from assoc_member as t1, assoc_member as t2 where "
                  "t1.member_id = " + Id(a) + " and t2.member_id = " + Id(b) +
                  " and t1.assoc_id = t2.assoc_id");
}

std::vector<int64_t> SharingAssociationWith(int64_t topic, const std::vector<int64_t>& candidates)
{
    if (candidates.empty())
        return {};
    return ReadIds("select distinct t1.member_id from assoc_member as t1, assoc_member as t2 where "
                   "t1.member_id in (" + Ids(candidates) + ") and t2.member_id = " + Id(topic) +
                   " and t1.assoc_id = t2.assoc_id");
}

void RefillCaches(const MapSession& session, bool scopes, bool roles, bool types)
{
    if (scopes)
        FillBuffer(NodeIdScopeClass, session.scope_ids, session.scope_names, session.user_id,
                   session.groups_sql, session.is_admin);
    if (roles)
        FillBuffer(NodeIdRoleClass, session.role_ids, session.role_names, session.user_id,
                   session.groups_sql, session.is_admin);
    if (types)
        FillBuffer(NodeIdAssocTypeClass, session.type_ids, session.type_names, session.user_id,
                   session.groups_sql, session.is_admin);
}

}  // namespace lodestore

LODESTORE_EXPORT int64_t NewAssoc(int64_t user_id, int64_t assoc_type, int64_t member_a,
                                  int64_t* role_a, int64_t member_b, int64_t role_b,
                                  std::vector<int64_t> scopes, TopicRecord topic,
                                  std::vector<int64_t>* role_ids,
                                  std::vector<std::string>* role_names, std::string groups_sql,
                                  bool is_admin, std::vector<int64_t>* scope_ids,
                                  std::vector<std::string>* scope_names,
                                  std::vector<int64_t>* type_ids,
                                  std::vector<std::string>* type_names)
{
    LODESTORE_ON_SERVER_THREAD(NewAssoc, user_id, assoc_type, member_a, role_a, member_b, role_b,
                               scopes, topic, role_ids, role_names, groups_sql, is_admin, scope_ids,
                               scope_names, type_ids, type_names);
    if (!role_a)
        return 0;
    const MapSession session{user_id,   std::move(groups_sql), is_admin,    &topic,
                             role_ids,  role_names,            scope_ids,   scope_names,
                             type_ids,  type_names};
    return OrOnFailure<int64_t>(0, [&]() -> int64_t {
        // Member rows of a topic that does not exist would hang on nothing.
        const auto found = ReadFirstId("select count(*) from node where node_id in (" +
                                       Id(member_a) + ", " + Id(member_b) + ")");
        if (found.value_or(0) != (member_a == member_b ? 1 : 2))
            return 0;
        return CreateAssociation(session, assoc_type, member_a, *role_a, member_b, role_b,
                                 std::move(scopes));
    });
}

LODESTORE_EXPORT int FindSameAssoc(int64_t assoc_type, std::vector<int64_t> members,
                                   std::vector<int64_t> roles, std::vector<int64_t> scopes,
                                   int64_t* assoc_id)
{
    LODESTORE_ON_SERVER_THREAD(FindSameAssoc, assoc_type, members, roles, scopes, assoc_id);
    if (!assoc_id)
        return 1;
    *assoc_id = 0;
    if (members.empty() || members.size() != roles.size())
        return 1;
    const int64_t found = OrOnFailure<int64_t>(-1, [&]() -> int64_t {
        const auto same = FindAssociationHolding(assoc_type, members, roles);
        if (!same)
            return 0;
        AddMissingScopes(*same, scopes);
        return *same;
    });
    if (found < 0)
        return 1;
    *assoc_id = found;
    return 0;
}

LODESTORE_EXPORT int check_circular_inheritance(int64_t topic, int64_t candidate)
{
    LODESTORE_ON_SERVER_THREAD(check_circular_inheritance, topic, candidate);
    // A walk that could not be finished cannot rule the link out.
    return OrOnFailure(1, [&] { return IsAncestor(topic, candidate) ? 1 : 0; });
}

LODESTORE_EXPORT int UnOrphan(int64_t topic)
{
    LODESTORE_ON_SERVER_THREAD(UnOrphan, topic);
    return OrOnFailure(1, [&] {
        RemoveOrphanLink(topic);
        return 0;
    });
}
