// Per-user data kept in the user's row: history, shortcuts, window layouts,
// pane perspective and language.
#include "user_data.h"

#include <unordered_map>

#include "exports.h"
#include "id_list.h"

namespace lodestore {

void GetReadableNodeNames(Connection& connection, std::string_view list,
                          std::vector<int64_t>* topic_ids, std::vector<int64_t>* scope_ids,
                          std::vector<std::string>* titles, const UserContext& user)
{
    std::vector<int64_t> ids = ParseIdList(list);
    if (ids.empty())
        return;
    // An odd count means the last topic came without a scope, so a 0 is added and every topic at
    // an even index has a partner at i+1, which the loop below reads. For example, "5;2;9" gives
    // {5,2,9,0}.
    if (ids.size() % 2 == 1)
        ids.push_back(0);
    std::string in;
    // Only the even positions, the topics, go into the in-list. ids is not empty here, so the list
    // always has at least one id.
    for (size_t i = 0; i < ids.size(); i += 2)
        in += (in.empty() ? "" : ",") + std::to_string(ids[i]);
    // The text ReadFilter builds for this user is appended to the where clause. Topics it leaves
    // out come back with no row, just like topics that do not exist.
    auto rows = connection.Query("select node_id, name from node where node_id in (" + in + ")" +
                                 ReadFilter(user));
    if (!rows)
        return;
    // The names are keyed by id so that the output follows the order of the list, not the query's.
    // A topic listed twice gives two entries. emplace keeps the first row for an id.
    std::unordered_map<int64_t, std::string> names;
    while (rows->Next())
        names.emplace(rows->Int(0), rows->Text(1));
    for (size_t i = 0; i < ids.size(); i += 2) {
        auto found = names.find(ids[i]);
        // A topic with no row is skipped together with its scope. This keeps the three outputs
        // parallel when all three are given.
        if (found == names.end())
            continue;
        if (titles)
            titles->push_back(found->second);
        if (topic_ids)
            topic_ids->push_back(ids[i]);
        if (scope_ids)
            scope_ids->push_back(ids[i + 1]);
    }
}

namespace {

// Interleaves topics and scopes into one list. A missing scope becomes 0, and scopes beyond the
// number of topics are dropped. For example, topics {4,7} and scopes {1} give {4,1,7,0}.
std::string PairText(const std::vector<int64_t>& topics, const std::vector<int64_t>& scopes,
                     IdListForm form)
{
    std::vector<int64_t> ids;
    ids.reserve(topics.size() * 2);
    for (size_t i = 0; i < topics.size(); ++i) {
        ids.push_back(topics[i]);
        ids.push_back(i < scopes.size() ? scopes[i] : 0);
    }
    return FormatIdList(ids, form);
}

}  // namespace

}  // namespace lodestore

using namespace lodestore;

LODESTORE_EXPORT int UpdateUserParms(int64_t user_id, int64_t history_position,
                                     std::vector<WindowLayout>* layouts, std::string perspective)
{
    LODESTORE_ON_SERVER_THREAD(UpdateUserParms, user_id, history_position, layouts, perspective);
    std::string columns[5];
    // Each of the five columns collects one value per slot, each ending in ";". A slot past the
    // end of layouts, or every slot when layouts is null, gets a default WindowLayout. For
    // example, two slots with widths 800 and 600 give window_width "800;600;".
    for (int slot = 0; slot < LayoutSlotCount; ++slot) {
        WindowLayout w;
        if (layouts && slot < static_cast<int>(layouts->size()))
            w = (*layouts)[slot];
        const int32_t values[5] = {w.width, w.height, w.x, w.y, w.status};
        for (int c = 0; c < 5; ++c)
            columns[c] += std::to_string(values[c]) + ";";
    }
    Connection& c = MainConnection();
    // The layout columns hold only digits, minus signs and semicolons, so they are put in quotes
    // directly. The perspective is wrapped as Perspective="…"; and quoted as a whole, which
    // replaces all of preferences.
    const std::string sql =
        "UPDATE user SET window_width = '" + columns[0] + "', window_height = '" + columns[1] +
        "', window_x = '" + columns[2] + "', window_y = '" + columns[3] + "', window_status = '" +
        columns[4] + "', lastnode = " + std::to_string(history_position) + ", preferences = " +
        Quoted(c, "Perspective=\"" + perspective + "\";") +
        " WHERE user_id = " + std::to_string(user_id);
    return c.Run(sql) ? 0 : 1;
}

LODESTORE_EXPORT int SaveHistory(std::vector<int64_t> topic_ids, std::vector<int64_t> scope_ids,
                                 int64_t history_position, int64_t user_id)
{
    LODESTORE_ON_SERVER_THREAD(SaveHistory, topic_ids, scope_ids, history_position, user_id);
    // History is written in the Terminated form, unlike the Joined form of shortcuts. The history
    // position goes into lastnode in the same statement.
    const std::string sql = "update user set history = '" +
                            PairText(topic_ids, scope_ids, IdListForm::Terminated) +
                            "', lastnode = " + std::to_string(history_position) +
                            " where user_id = " + std::to_string(user_id);
    return MainConnection().Run(sql) ? 0 : 1;
}

LODESTORE_EXPORT void GetHistory(std::vector<int64_t>* topic_ids, std::vector<int64_t>* scope_ids,
                                 std::vector<std::string>* titles, int64_t user_id,
                                 std::string groups_sql, bool is_admin)
{
    LODESTORE_ON_SERVER_THREAD(GetHistory, topic_ids, scope_ids, titles, user_id, groups_sql,
                               is_admin);
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    // With no user context, the outputs are left unchanged.
    if (!user)
        return;
    Connection& c = MainConnection();
    auto rows = c.Query("select history from user where user_id = " + std::to_string(user_id));
    // A missing user row also leaves the outputs unchanged.
    if (!rows || !rows->Next())
        return;
    GetReadableNodeNames(c, rows->Text(0), topic_ids, scope_ids, titles, *user);
}

LODESTORE_EXPORT int UpdateShortcuts(std::vector<int64_t> topic_ids,
                                     std::vector<int64_t> scope_ids, int64_t user_id)
{
    LODESTORE_ON_SERVER_THREAD(UpdateShortcuts, topic_ids, scope_ids, user_id);
    // Shortcuts use the Joined form of the same topic and scope pairs that SaveHistory stores.
    const std::string sql = "update user set shortcuts = '" +
                            PairText(topic_ids, scope_ids, IdListForm::Joined) +
                            "' where user_id = " + std::to_string(user_id);
    return MainConnection().Run(sql) ? 0 : 1;
}

LODESTORE_EXPORT int UpdateLanguage(int64_t user_id, std::string language)
{
    LODESTORE_ON_SERVER_THREAD(UpdateLanguage, user_id, language);
    Connection& c = MainConnection();
    const std::string sql = "update user set language = " + Quoted(c, language) +
                            " where user_id = " + std::to_string(user_id);
    return c.Run(sql) ? 0 : 1;
}
