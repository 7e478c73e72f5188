// The user context of rights-filtered reads and the one SQL read filter that
// every such read appends.
//
// A row with an owner, a group and a rights string ("wr-") is readable when
// the owner is the user and the first character is not '-'; or the owner is
// someone else, the group is one of the user's and the second character is
// not '-'; or the owner is someone else, the group is not one of the user's
// and the third character is not '-'. Administrators read everything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lodestore {

struct UserContext {
    int64_t user_id = 0;
    std::vector<int64_t> groups;
    bool is_admin = false;
};

// The group ids of a text as FormatGroupsSql (lodestore.h) makes it;
// nothing for any other text.
std::optional<std::vector<int64_t>> ParseGroupsSql(std::string_view text);

// The context of a call; nothing when groups_sql is not in the form above
// and the caller is not an administrator (such a read finds nothing).
std::optional<UserContext> MakeUserContext(int64_t user_id, std::string_view groups_sql,
                                           bool is_admin);

// Where the filter stands in the statement.
enum class FilterJoin {
    And,    // " and ((...))", appended to a where clause
    First,  // " ((...))", the first condition after "where"
};

// The read filter for the table whose columns carry the prefix alias ("" or
// "t1"), with owner_column "user_id" (node) or "user" (documents). Empty for
// an administrator. Every value in it is formatted from integers.
std::string ReadFilter(const UserContext& user, std::string_view alias = {},
                       std::string_view owner_column = "user_id", FilterJoin join = FilterJoin::And);

// The same filter for documents.
inline std::string DocumentReadFilter(const UserContext& user, std::string_view alias = {},
                                      FilterJoin join = FilterJoin::And)
{
    return ReadFilter(user, alias, "user", join);
}

// Whether a rights string is well formed: three of 'w', 'r' and '-'.
bool IsValidRights(std::string_view rights);

}  // namespace lodestore
