// Login: everything the program keeps of the logged-in user.
#include "exports.h"
#include "id_list.h"
#include "server.h"
#include "user_data.h"

using namespace lodestore;

namespace {

// The stored preferences must begin with this exact text for a layout to be found.
constexpr std::string_view kPerspectivePrefix = "Perspective=\"";

// The pane layout between the prefix and the first '";', or nothing when the
// stored text is not of that form.
std::optional<std::string> ParsePerspective(const std::string& preferences)
{
    if (preferences.compare(0, kPerspectivePrefix.size(), kPerspectivePrefix) != 0)
        return std::nullopt;
    // The search starts after the prefix, so for Perspective="a,b";x the result is the text
    // between, a,b.
    size_t end = preferences.find("\";", kPerspectivePrefix.size());
    if (end == std::string::npos)
        return std::nullopt;
    return preferences.substr(kPerspectivePrefix.size(), end - kPerspectivePrefix.size());
}

// The five window columns as records, one per width entry.
void ReadWindowLayouts(const Rows& row, std::vector<WindowLayout>* layouts)
{
    enum { Width = 8, Height = 9, X = 10, Y = 11, Status = 12 };
    // Records are appended after any the caller already holds, and the later columns fill only the
    // records added here, starting at this index.
    const size_t first = layouts->size();
    // Each width entry creates one record, with its other fields zero until the passes below fill
    // them.
    for (int64_t width : ParseIdList(row.Text(Width)))
        layouts->push_back(WindowLayout{0, 0, static_cast<int32_t>(width), 0, 0});
    auto fill = [&](int column, int32_t WindowLayout::*field) {
        std::vector<int64_t> values = ParseIdList(row.Text(column));
        // Surplus values in a later column are dropped, and missing ones leave zeros: two widths
        // and one height leave the second record's height at 0.
        for (size_t i = 0; i < values.size() && first + i < layouts->size(); ++i)
            (*layouts)[first + i].*field = static_cast<int32_t>(values[i]);
    };
    fill(Height, &WindowLayout::height);
    fill(X, &WindowLayout::x);
    fill(Y, &WindowLayout::y);
    fill(Status, &WindowLayout::status);
}

// Whether the user may write the topic, by its owner, group and rights; the
// administrator flag plays no part.
bool HasWriteRight(int64_t user_id, int64_t owner, int64_t group, const std::string& rights,
                   IsMemberOfGroupFn* is_member_of_group)
{
    // The rights hold one character per class, in the order owner, group, others; any other length
    // denies writing.
    if (rights.size() != 3)
        return false;
    // The owner is judged only by the first character, even if the group or others character would
    // allow writing.
    if (owner == user_id)
        return rights[0] == 'w';
    // Without a membership callback, a non-owner always falls through to the others character; the
    // callback must return exactly 1 for membership to count.
    if (is_member_of_group && is_member_of_group(group) == 1)
        return rights[1] == 'w';
    return rights[2] == 'w';
}

}  // namespace

// Returns 0 after a successful login and 1 when the name does not match exactly one user. Null
// output pointers are skipped for most outputs.
LODESTORE_EXPORT int Login(std::string name, bool* is_admin, int64_t* user_id,
                           int64_t* history_position, std::string* language,
                           std::vector<int64_t>* shortcut_topic_ids,
                           std::vector<int64_t>* shortcut_scope_ids,
                           std::vector<std::string>* shortcut_titles, std::string* groups_sql,
                           std::vector<int64_t>* group_ids, int64_t* main_group,
                           bool* may_create_scopes, bool* may_create_assoc_types,
                           bool* may_create_roles, IsMemberOfGroupFn* is_member_of_group,
                           NowFn* now, std::vector<WindowLayout>* window_layouts,
                           int64_t* packet_limit, std::string* perspective)
{
    LODESTORE_ON_SERVER_THREAD(Login, name, is_admin, user_id, history_position, language,
                               shortcut_topic_ids, shortcut_scope_ids, shortcut_titles, groups_sql,
                               group_ids, main_group, may_create_scopes, may_create_assoc_types,
                               may_create_roles, is_member_of_group, now, window_layouts,
                               packet_limit, perspective);
    Connection& c = MainConnection();
    if (packet_limit)
        *packet_limit = std::strtoll(ReadServerVariable("max_allowed_packet").c_str(), nullptr, 10);

    auto row = c.Query("select * from user where name = " + Quoted(c, name));
    // On failure the main connection is closed and no user output is written.
    if (!row || row->Count() != 1 || !row->Next()) {
        c.Close();
        return 1;
    }
    const int64_t id = row->Int(0);
    // Column 13 holds the administrator flag; any nonzero value counts.
    const bool admin = row->Int(13) != 0;
    if (is_admin)
        *is_admin = admin;
    if (window_layouts)
        ReadWindowLayouts(*row, window_layouts);
    if (user_id)
        *user_id = id;
    if (language)
        *language = row->Text(3);
    if (history_position)
        *history_position = row->Int(6);

    // The memberships are gathered once and feed the group list, the SQL group text and the user
    // context for the shortcuts.
    std::vector<int64_t> groups;
    if (auto memberships = c.Query("select group_id, main_group from user_group where user_id = " +
                                   std::to_string(id))) {
        while (memberships->Next()) {
            groups.push_back(memberships->Int(0));
            // If several memberships are flagged as main, the last one read wins; with none
            // flagged, main_group keeps the caller's value.
            if (memberships->Int(1) > 0 && main_group)
                *main_group = memberships->Int(0);
        }
    }
    // Groups are appended, not assigned, so any ids already in the vector are kept.
    if (group_ids)
        group_ids->insert(group_ids->end(), groups.begin(), groups.end());
    if (groups_sql)
        *groups_sql = FormatGroupsSql(groups);

    GetReadableNodeNames(c, row->Text(7), shortcut_topic_ids, shortcut_scope_ids, shortcut_titles,
                         UserContext{id, groups, admin});

    if (perspective)
        if (auto text = ParsePerspective(row->Text(5)))
            *perspective = *text;

    // The creation rights: write access to the scope, association-type and
    // role classes.
    const std::pair<int64_t, bool*> creation[] = {{NodeIdScopeClass, may_create_scopes},
                                                  {NodeIdAssocTypeClass, may_create_assoc_types},
                                                  {NodeIdRoleClass, may_create_roles}};
    for (auto [topic, flag] : creation) {
        auto rows = c.Query("select group_id, user_id, rights from node where node_id = " +
                            std::to_string(topic));
        // Each query runs before the output pointer is checked; a class node must match exactly
        // one row to count.
        if (!flag || !rows || rows->Count() != 1 || !rows->Next())
            continue;
        // The flag is only ever set to true, so when the right is missing it keeps the caller's
        // initial value.
        if (HasWriteRight(id, rows->Int(1), rows->Int(0), rows->Text(2), is_member_of_group))
            *flag = true;
    }

    if (now) {
        char stamp[32] = {};
        now(stamp);
    }
    // The login time is recorded only after every read has succeeded, and uses the database
    // server's clock.
    c.Run("update user set lastlogin = now() where user_id = " + std::to_string(id));
    return 0;
}
