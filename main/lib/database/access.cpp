/*
 * Builds the user context from a groups text and, from it, the SQL read filter of rights-filtered
 * reads; also checks rights strings. MakeUserContext depends on ParseGroupsSql, and ReadFilter
 * builds its conditions only from the context's integers.
 */
#include "access.h"

#include "id_list.h"

namespace lodestore {

std::optional<std::vector<int64_t>> ParseGroupsSql(std::string_view text)
{
    // The shortest accepted text is "() ", which gives no groups; "(3,7) " leaves inner "3,7" and
    // gives {3, 7}.
    if (text.size() < 3 || text.front() != '(' || text.substr(text.size() - 2) != ") ")
        return std::nullopt;
    std::string_view inner = text.substr(1, text.size() - 3);
    std::vector<int64_t> groups;
    if (inner.empty())
        return groups;
    size_t pos = 0;
    while (true) {
        size_t end = inner.find(',', pos);
        std::string_view token = inner.substr(pos, end == std::string_view::npos ? end : end - pos);
        auto id = ParseId(token);
        // A single token that ParseId rejects makes the whole text invalid, not just that group.
        if (!id)
            return std::nullopt;
        groups.push_back(*id);
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return groups;
}

std::optional<UserContext> MakeUserContext(int64_t user_id, std::string_view groups_sql,
                                           bool is_admin)
{
    UserContext user{user_id, {}, is_admin};
    // An administrator whose groups text does not parse still gets a context, with no groups.
    if (auto groups = ParseGroupsSql(groups_sql))
        user.groups = std::move(*groups);
    else if (!is_admin)
        return std::nullopt;
    return user;
}

std::string ReadFilter(const UserContext& user, std::string_view alias,
                       std::string_view owner_column, FilterJoin join)
{
    if (user.is_admin)
        return {};
    // With alias "t1" every column gets "t1." in front; an empty alias leaves the columns bare.
    const std::string p = alias.empty() ? std::string() : std::string(alias) + ".";
    const std::string owner = p + std::string(owner_column);
    const std::string u = std::to_string(user.user_id);
    // A user in no group: an id no group has keeps the list valid SQL.
    std::string g = "(";
    if (user.groups.empty())
        g += "-1";
    for (size_t i = 0; i < user.groups.size(); ++i)
        g += (i ? "," : "") + std::to_string(user.groups[i]);
    g += ")";
    std::string filter = join == FilterJoin::And ? " and (" : " (";
    // Each pattern tests one character of rights: '-__' matches a '-' in the first place, so "not
    // like" keeps the rows where that place allows reading.
    filter += "( " + owner + " = " + u + " and " + p + "rights not like '-__')";
    filter += " or ( " + owner + " != " + u + " and " + p + "group_id in " + g + " and " + p +
              "rights not like '_-_')";
    filter += " or (" + owner + " != " + u + " and " + p + "group_id not in " + g + " and " + p +
              "rights not like '__-'))";
    return filter;
}

bool IsValidRights(std::string_view rights)
{
    if (rights.size() != 3)
        return false;
    for (char c : rights)
        if (c != 'w' && c != 'r' && c != '-')
            return false;
    return true;
}

}  // namespace lodestore
