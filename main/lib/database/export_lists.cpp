// The id lists the XTM export writes: all topics and associations, or those
// of one scope.
#include <algorithm>

#include "access.h"
#include "exports.h"

using namespace lodestore;

namespace {

// False when the query failed: a list read in part is no list.
bool AppendIds(Connection& c, const std::string& sql, std::vector<int64_t>& out)
{
    auto rows = c.Query(sql);
    if (!rows)
        return false;
    while (rows->Next())
        out.push_back(rows->Int(0));
    return true;
}

}  // namespace

LODESTORE_EXPORT int GetAllTopics(std::vector<int64_t>* topics, int64_t scope_id, int64_t user_id,
                                  std::string groups_sql, bool is_admin)
{
    LODESTORE_ON_SERVER_THREAD(GetAllTopics, topics, scope_id, user_id, groups_sql, is_admin);
    if (!topics)
        return 1;
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!user)
        return 1;
    Connection& c = MainConnection();

    // Joins the topic that the column names, so that the filter can read its
    // rights; administrators read without it.
    auto readable = [&](const std::string& column) -> std::pair<std::string, std::string> {
        if (user->is_admin)
            return {"", ""};
        return {", node as t9", " and t9.node_id = " + column + ReadFilter(*user, "t9")};
    };

    bool read = true;
    if (scope_id != 0) {
        auto [from, where] = readable("t1.member_id");
        read = AppendIds(
            c,
            "select distinct t1.member_id from assoc_member as t1, assoc_scope as t3" + from +
                " where t3.assoc_id = t1.assoc_id" + where + " and t3.scope_id=" +
                std::to_string(scope_id) + " order by member_id;",
            *topics);
    } else {
        read = AppendIds(
            c,
            "select node_id from node" +
                (user->is_admin
                     ? std::string()
                     : " where" + ReadFilter(*user, {}, "user_id", FilterJoin::First)) +
                " order by node_id;",
            *topics);
    }

    // The roles played and the types of the associations that have a scope
    // (this one, when given).
    const std::string in_scope =
        scope_id != 0 ? " and t2.scope_id=" + std::to_string(scope_id) : std::string();
    std::vector<int64_t> roles;
    {
        auto [from, where] = readable("t1.role_id");
        read = read && AppendIds(c,
                                 "select distinct t1.role_id from assoc_member as t1, "
                                 "assoc_scope as t2" +
                                     from + " where t1.assoc_id = t2.assoc_id" + where +
                                     in_scope + " order by t1.role_id;",
                                 roles);
    }
    std::vector<int64_t> types;
    {
        auto [from, where] = readable("t1.assoc_type");
        read = read && AppendIds(c,
                                 "select distinct t1.assoc_type from association as t1, "
                                 "assoc_scope as t2" +
                                     from + " where t1.assoc_id = t2.assoc_id" + where +
                                     in_scope + " order by t1.assoc_type;",
                                 types);
    }
    if (!read)
        return 1;
    MergeVectors(&roles, &types);
    MergeVectors(topics, &roles);
    return 0;
}

LODESTORE_EXPORT int GetAllAssocs(std::vector<int64_t>* assocs, int64_t scope_id)
{
    LODESTORE_ON_SERVER_THREAD(GetAllAssocs, assocs, scope_id);
    if (!assocs)
        return 1;
    bool read = false;
    if (scope_id != 0)
        read = AppendIds(MainConnection(),
                         "select distinct t1.assoc_id from assoc_scope as t1, association as t2 "
                         "where t1.assoc_id = t2.assoc_id and t1.scope_id=" +
                             std::to_string(scope_id) + " order by t1.assoc_id;",
                         *assocs);
    else
        read = AppendIds(MainConnection(), "select assoc_id from association order by assoc_id",
                         *assocs);
    return read ? 0 : 1;
}

LODESTORE_EXPORT int MergeVectors(std::vector<int64_t>* dest, std::vector<int64_t>* src)
{
    if (!dest || !src || src->empty())
        return 0;
    // Ids compare as unsigned numbers.
    auto before = [](int64_t a, int64_t b) {
        return static_cast<uint64_t>(a) < static_cast<uint64_t>(b);
    };
    const int length = static_cast<int>(src->size());
    std::vector<int64_t> merged;
    merged.reserve(dest->size() + src->size());
    auto d = dest->begin();
    auto s = src->begin();
    // Both ascending: one linear walk. dest keeps its own ids; an id of src
    // that dest holds, or that src repeats, is not added again.
    while (s != src->end()) {
        if (d != dest->end() && before(*d, *s)) {
            merged.push_back(*d++);
        } else if (d != dest->end() && *d == *s) {
            ++s;
        } else {
            if (merged.empty() || merged.back() != *s)
                merged.push_back(*s);
            ++s;
        }
    }
    merged.insert(merged.end(), d, dest->end());
    *dest = std::move(merged);
    return length;
}
