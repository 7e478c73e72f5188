// The association editor's two calls: reading one association with the
// members the user may see, and rewriting its type and its whole member list.
#include <algorithm>

#include "access.h"
#include "exports.h"
#include "row_replace.h"
#include "topic_map.h"

using namespace lodestore;

namespace {

struct MemberRead {
    int64_t id = 0;
    int64_t role = 0;
    std::string name;
    std::string role_name;
    int64_t owner = 0;
    int64_t group = 0;
    std::string rights;
};

// The rights character that applies to the user: the owner's, the group's
// when the user is in the topic's group, else the others'.
char AccessCharacter(const MemberRead& m, int64_t user_id, IsMemberOfGroupFn* is_member_of_group)
{
    size_t position = 2;
    if (m.owner == user_id)
        position = 0;
    else if (is_member_of_group && is_member_of_group(m.group) == 1)
        position = 1;
    return position < m.rights.size() ? m.rights[position] : '-';
}

// The topic named, whatever its rights, or a new one made by the user with
// rights "wr-" in the user's main group.
int64_t TopicNamed(const MapSession& session, const std::string& escaped_name, int64_t main_group,
                   NowFn* now)
{
    if (auto found = FindTopicByName(escaped_name))
        return *found;
    int64_t id = CreateTopic(session, main_group, "wr-", escaped_name, false, 0, 0, {}, now);
    if (!id)
        throw StatementFailed{};
    return id;
}

// Links roles or an association type under their class, each that shares
// no association with it yet. Whether a class link was made.
bool LinkUnderClass(const MapSession& session, int64_t cls, std::vector<int64_t> topics,
                    const std::vector<int64_t>& scopes)
{
    std::sort(topics.begin(), topics.end());
    topics.erase(std::unique(topics.begin(), topics.end()), topics.end());
    std::vector<int64_t> linked = SharingAssociationWith(cls, topics);
    std::sort(linked.begin(), linked.end());
    bool made = false;
    for (int64_t topic : topics) {
        if (std::binary_search(linked.begin(), linked.end(), topic))
            continue;
        int64_t class_role = NodeIdClassRole;
        made |= CreateAssociation(session, NodeIdClassLinkType, cls, class_role, topic,
                                  NodeIdInstanceRole, scopes) > 1;
    }
    return made;
}

// Whether storing these members as a class link would make a topic its own
// ancestor: every member in the class role is the class of every member in
// the instance or subclass role, and the association's present rows are
// about to go.
bool WouldCloseCycle(int64_t assoc, const std::vector<int64_t>& members,
                     const std::vector<int64_t>& roles)
{
    for (size_t c = 0; c < members.size(); ++c) {
        if (roles[c] != NodeIdClassRole)
            continue;
        for (size_t i = 0; i < members.size(); ++i)
            if (IsMemberRole(roles[i]) &&
                (members[i] == members[c] || IsAncestor(members[c], members[i], assoc)))
                return true;
    }
    return false;
}

struct CacheFlags {
    bool scopes = false;
    bool roles = false;
    bool types = false;

    void Note(int64_t member, int64_t role)
    {
        if (role != NodeIdClassRole)
            return;
        scopes |= member == NodeIdScopeClass;
        roles |= member == NodeIdRoleClass;
        types |= member == NodeIdAssocTypeClass;
    }
};

bool IsClassLinkRole(int64_t role) { return role == NodeIdClassRole || IsMemberRole(role); }

// A member of a constraint association is a class: its instance
// memberships become subclass memberships, or it hangs under the class root.
// Whether a class link was made.
bool MakeClass(const MapSession& session, int64_t member, const std::vector<int64_t>& scopes)
{
    auto places = ReadIds(
        "select t2.assoc_id from assoc_member as t1, association as t2 where t1.assoc_id = "
        "t2.assoc_id and t1.member_id = " + Id(member) + " and t2.assoc_type = " +
        Id(NodeIdClassLinkType) + " and (t1.role_id = " + Id(NodeIdInstanceRole) +
        " or t1.role_id = " + Id(NodeIdSubclassRole) + ")");
    if (places.empty()) {
        int64_t root_role = NodeIdClassRole;
        return CreateAssociation(session, NodeIdClassLinkType, NodeIdClassRoot, root_role, member,
                                 NodeIdSubclassRole, scopes) > 1;
    }
    MakeSubclassMemberships(member, places);
    return true;
}

constexpr RowTable kMembers{"assoc_member", "assoc_id", "member_id, role_id", 2};

}  // namespace

LODESTORE_EXPORT bool GetAssociation(int64_t assoc_id, int64_t* type_id, std::string* type_name,
                                     std::vector<int64_t>* member_ids,
                                     std::vector<std::string>* member_names,
                                     std::vector<int64_t>* role_ids,
                                     std::vector<std::string>* role_names,
                                     std::vector<char>* access_chars, int* hidden_members,
                                     int64_t user_id, std::string groups_sql, bool is_admin,
                                     IsMemberOfGroupFn* is_member_of_group)
{
    LODESTORE_ON_SERVER_THREAD(GetAssociation, assoc_id, type_id, type_name, member_ids,
                               member_names, role_ids, role_names, access_chars, hidden_members,
                               user_id, groups_sql, is_admin, is_member_of_group);
    if (!type_id || !type_name || !member_ids || !member_names || !role_ids || !role_names ||
        !access_chars || !hidden_members)
        return true;
    return OrOnFailure(true, [&] {
        Rows head = Read("select t1.name, t2.assoc_type from association as t2, node as t1 "
                         "where t2.assoc_id = " + Id(assoc_id) + " and t2.assoc_type = t1.node_id");
        if (!head.Next())
            return true;
        *type_id = head.Int(1);
        *type_name = head.Text(0);

        auto user = MakeUserContext(user_id, groups_sql, is_admin);
        if (!user)
            return true;
        std::vector<MemberRead> members;
        Rows rows = Read(
            "select t1.member_id, t1.role_id, t2.name, t3.name as rolename, t2.user_id, "
            "t2.group_id, t2.rights from assoc_member as t1, node as t2, node as t3 where "
            "t1.assoc_id = " + Id(assoc_id) + " and t2.node_id = t1.member_id and t3.node_id = "
            "t1.role_id" + ReadFilter(*user, "t2"));
        while (rows.Next())
            members.push_back({rows.Int(0), rows.Int(1), rows.Text(2), rows.Text(3), rows.Int(4),
                               rows.Int(5), rows.Text(6)});
        if (members.empty())
            return true;
        const int64_t all =
            ReadFirstId("select count(*) from assoc_member where assoc_id = " + Id(assoc_id))
                .value_or(0);

        // The group callback runs with no statement in progress.
        for (const MemberRead& m : members) {
            member_ids->push_back(m.id);
            member_names->push_back(m.name);
            role_ids->push_back(m.role);
            role_names->push_back(m.role_name);
            access_chars->push_back(AccessCharacter(m, user_id, is_member_of_group));
        }
        *hidden_members = static_cast<int>(all - static_cast<int64_t>(members.size()));
        return false;
    });
}

LODESTORE_EXPORT int UpdateAssociation(
    int64_t user_id, int64_t assoc_id, int64_t* type_id, std::string* type_name,
    std::vector<int64_t>* member_ids, std::vector<int64_t>* roles,
    std::vector<std::string>* role_names_in, std::vector<int64_t> scopes,
    int64_t unused9, TopicRecord topic, std::vector<int64_t>* role_ids,
    std::vector<std::string>* role_names, int64_t main_group, std::string groups_sql,
    bool is_admin, std::vector<int64_t>* scope_ids, std::vector<std::string>* scope_names,
    std::vector<int64_t>* type_ids, std::vector<std::string>* type_names, NowFn* now,
    std::vector<int>* class_levels, std::vector<int64_t>* class_ids,
    std::vector<std::string>* class_names, std::vector<bool>* class_note_inheritable)
{
    LODESTORE_ON_SERVER_THREAD(UpdateAssociation, user_id, assoc_id, type_id, type_name, member_ids,
                               roles, role_names_in, scopes, unused9, topic, role_ids, role_names,
                               main_group, groups_sql, is_admin, scope_ids, scope_names, type_ids,
                               type_names, now, class_levels, class_ids, class_names,
                               class_note_inheritable);
    constexpr int kRefused = 1;
    constexpr int kFailed = 2;
    // Members and roles go in pairs; names are needed for every role and a
    // type given as 0.
    if (!type_id || !member_ids || !roles || member_ids->size() != roles->size())
        return kRefused;
    const bool roles_by_name = std::count(roles->begin(), roles->end(), 0) > 0;
    if (roles_by_name && (!role_names_in || role_names_in->size() != roles->size()))
        return kRefused;
    if (*type_id == 0 && !type_name)
        return kRefused;
    // A name too long for a topic is refused before any topic is made.
    if (*type_id == 0 && type_name->size() > kMaxTopicNameBytes)
        return kRefused;
    for (size_t i = 0; i < roles->size(); ++i)
        if ((*roles)[i] == 0 && (*role_names_in)[i].size() > kMaxTopicNameBytes)
            return kRefused;

    const MapSession session{user_id,  std::move(groups_sql), is_admin,    &topic,
                             role_ids, role_names,            scope_ids,   scope_names,
                             type_ids, type_names};
    // A failure takes back the topics it made, so the ids come back as given.
    const int64_t type_given = *type_id;
    const std::vector<int64_t> roles_given = *roles;
    const int result = UndoMapOnFailure(session, kFailed, [&] {
        auto old_type =
            ReadFirstId("select assoc_type from association where assoc_id = " + Id(assoc_id));
        if (!old_type)
            return kRefused;

        // Names come plain; each is escaped once, here.
        Connection& c = MainConnection();
        const std::string type_escaped = *type_id == 0 ? c.Escape(*type_name) : std::string();
        std::vector<std::string> roles_escaped(roles->size());
        for (size_t i = 0; i < roles->size(); ++i)
            if ((*roles)[i] == 0)
                roles_escaped[i] = c.Escape((*role_names_in)[i]);

        // Refuse a cycle before anything is written: names that match no
        // topic stand for new topics, which play no class-link role.
        int64_t type = *type_id ? *type_id : FindTopicByName(type_escaped).value_or(0);
        if (type == NodeIdClassLinkType) {
            std::vector<int64_t> looked_up = *roles;
            for (size_t i = 0; i < looked_up.size(); ++i)
                if (looked_up[i] == 0)
                    looked_up[i] = FindTopicByName(roles_escaped[i]).value_or(0);
            if (WouldCloseCycle(assoc_id, *member_ids, looked_up))
                return kRefused;
        }

        bool class_tree_changed = false;
        bool constraint = false;
        for (size_t i = 0; i < roles->size(); ++i) {
            int64_t& role = (*roles)[i];
            if (role == 0)
                role = TopicNamed(session, roles_escaped[i], main_group, now);
            constraint |= role == NodeIdConstraintRole;
        }
        class_tree_changed |= LinkUnderClass(session, NodeIdRoleClass, *roles, scopes);
        if (type == 0)
            type = TopicNamed(session, type_escaped, main_group, now);
        *type_id = type;
        class_tree_changed |= LinkUnderClass(session, NodeIdAssocTypeClass, {type}, scopes);

        CacheFlags flags;
        std::vector<int64_t> old_members;
        {
            Rows old = Read("select member_id, role_id from assoc_member where assoc_id = " +
                            Id(assoc_id));
            while (old.Next()) {
                flags.Note(old.Int(0), old.Int(1));
                class_tree_changed |= *old_type == NodeIdClassLinkType && IsClassLinkRole(old.Int(1));
                old_members.push_back(old.Int(0));
            }
        }
        // A member that leaves and belongs nowhere else is tied to the
        // orphans holder.
        std::vector<int64_t> staying = *member_ids;
        std::sort(staying.begin(), staying.end());
        std::vector<int64_t> leaving;
        for (int64_t m : old_members)
            if (!std::binary_search(staying.begin(), staying.end(), m))
                leaving.push_back(m);
        std::sort(leaving.begin(), leaving.end());
        leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
        std::vector<int64_t> elsewhere;
        if (!leaving.empty())
            elsewhere = ReadIds("select distinct member_id from assoc_member where member_id in (" +
                                Ids(leaving) + ") and assoc_id <> " + Id(assoc_id));
        std::sort(elsewhere.begin(), elsewhere.end());
        for (int64_t m : leaving)
            if (!std::binary_search(elsewhere.begin(), elsewhere.end(), m)) {
                int64_t holder_role = NodeIdUpperTopicRole;
                CreateAssociation(session, NodeIdSubTopicType, NodeIdOrphans, holder_role, m,
                                  NodeIdSubTopicRole, scopes);
            }

        // The new members are in before the old ones go.
        ObjectRows members{assoc_id, {}};
        for (size_t i = 0; i < member_ids->size(); ++i)
            members.rows.push_back(Id((*member_ids)[i]) + ", " + Id((*roles)[i]));
        if (!ReplaceRows(c, kMembers, {members}))
            throw StatementFailed{};
        RemoveOrphanLinks(*member_ids);
        for (size_t i = 0; i < member_ids->size(); ++i) {
            const int64_t m = (*member_ids)[i];
            const int64_t r = (*roles)[i];
            flags.Note(m, r);
            class_tree_changed |= type == NodeIdClassLinkType && IsClassLinkRole(r);
            if (constraint && r != NodeIdConstraintRole)
                class_tree_changed |= MakeClass(session, m, scopes);
        }
        if (type != *old_type) {
            Write("update association set assoc_type = " + Id(type) + " where assoc_id = " +
                  Id(assoc_id));
        }

        RefillCaches(session, flags.scopes, flags.roles, flags.types);
        if (class_tree_changed)
            GetClasses(class_levels, class_ids, class_names, class_note_inheritable, 1,
                       NodeIdClassRoot, is_admin);
        return 0;
    });
    if (result == kFailed) {
        *type_id = type_given;
        *roles = roles_given;
    }
    return result;
}
