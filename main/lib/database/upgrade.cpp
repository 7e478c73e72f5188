// Bringing a repository of the previous schema to the current version, and
// a current one made by an older build to the collation and keys of today.
#include <algorithm>
#include <set>

#include "exports.h"
#include "id_list.h"
#include "schema_update.h"
#include "server.h"

using namespace lodestore;

namespace {

// Versions older than the current one that this build knows how to lift:
// plain decimal versions below "1.0" ("0.9", "0.95").
bool IsKnownOlderVersion(const std::string& version)
{
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string::npos ||
        version.front() == '.' || version.back() == '.' ||
        version.find('.') != version.rfind('.'))
        return false;
    return version.rfind("0", 0) == 0 && version.size() >= 3 && version[1] == '.';
}

// Moves topic 19 to new_id inside every user's history and shortcuts texts.
bool MoveTopicInUserTexts(Connection& c, int64_t new_id)
{
    auto rows = c.Query("select user_id, history, shortcuts from user");
    if (!rows)
        return false;
    while (rows->Next()) {
        std::string history = rows->Text(1);
        std::string shortcuts = rows->Text(2);
        auto moved = [new_id](const std::string& text) {
            auto ids = ParseIdList(text);
            for (auto& id : ids)
                if (id == NodeIdFirstUserTopic)
                    id = new_id;
            return FormatIdList(ids, DetectIdListForm(text));
        };
        std::string new_history = moved(history);
        std::string new_shortcuts = moved(shortcuts);
        if (new_history == history && new_shortcuts == shortcuts)
            continue;
        if (!c.Run("update user set history='" + new_history + "', shortcuts='" + new_shortcuts +
                   "' where user_id = " + std::to_string(rows->Int(0)) + ";"))
            return false;
    }
    return true;
}

}  // namespace

LODESTORE_EXPORT int UpgradeDb()
{
    LODESTORE_ON_SERVER_THREAD(UpgradeDb);
    Connection& c = MainConnection();
    if (!c.IsOpen())
        return 1;
    auto version = c.Query("select versnum from version");
    if (!version || version->Count() != 1 || !version->Next())
        return 1;
    const std::string found = version->Text(0);
    if (found == kSchemaVersion)
        return 0;
    if (!IsKnownOlderVersion(found))
        return 1;

    auto max_id = c.QueryInt("select max(node_id) from node;");
    if (!max_id)
        return 1;
    const int64_t n = std::max<int64_t>(*max_id, NodeIdFirstUserTopic) + 1;
    const std::string to = std::to_string(n);

    // Every column that holds topic 19 as an id follows it to its new id.
    // user.lastnode is a history position, not a topic id, and stays.
    const char* moves[][2] = {
        {"node", "node_id"},          {"assoc_member", "member_id"}, {"assoc_member", "role_id"},
        {"node_scope", "node_id"},    {"node_scope", "scope_id"},    {"properties", "node_id"},
        {"doc_scope", "scope_id"},    {"node_doc", "id_node"},       {"assoc_scope", "scope_id"},
        {"association", "assoc_type"},
    };
    for (auto& [table, column] : moves)
        if (!c.Run(std::string("update ") + table + " set " + column + "=" + to + " where " +
                   column + " = 19;"))
            return 1;
    if (!MoveTopicInUserTexts(c, n))
        return 1;

    const std::string stamp = "date_format(now(), '%Y%m%d%H%i%s')";
    if (!c.Run("insert into node (node_id, name, group_id, user_id, rights, date_cre, date_upd) "
               "values(19, 'Event', 1, 1, 'wrr', " + stamp + ", " + stamp + ");") ||
        !c.Run("insert into node_scope (node_id, scope_id) values (19, 6);"))
        return 1;

    int64_t assoc = c.Insert("insert into association (assoc_type) values (14);");
    if (assoc == 0)
        return 1;
    const std::string a = std::to_string(assoc);
    if (!c.Run("insert into assoc_member (assoc_id, member_id, role_id) values(" + a + ",17, 16);") ||
        !c.Run("insert into assoc_member (assoc_id, member_id, role_id) values(" + a + ",19, 18);") ||
        !c.Run("insert into assoc_scope (assoc_id, scope_id) values(" + a + ", 6);"))
        return 1;

    const char* schema[] = {
        "ALTER TABLE `documents` ADD INDEX `doctype` (`doctype`);",
        "ALTER TABLE `node` ADD COLUMN `type` INT(11) NULL AFTER `date_upd`;",
        "CREATE TABLE calendar (idcal bigint(20) NOT NULL AUTO_INCREMENT, namecal tinytext, "
        "PRIMARY KEY (idcal), FULLTEXT KEY iname (namecal)) ENGINE=InnoDB AUTO_INCREMENT=53 "
        "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;",
        "CREATE TABLE `event_calendar` (`idcal` bigint(20) NOT NULL, `idevent` bigint(20) NOT "
        "NULL, PRIMARY KEY (`idcal`,`idevent`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
        "COLLATE=utf8mb4_uca1400_ai_ci;",
        "CREATE TABLE `recurrence` ( `id` bigint(20) NOT NULL AUTO_INCREMENT, `node_id` "
        "bigint(20) DEFAULT NULL, `start_date` datetime DEFAULT NULL, `stop_date` datetime "
        "DEFAULT NULL, `recurrence` datetime DEFAULT NULL, PRIMARY KEY (`id`), KEY `node_recs` "
        "(`node_id`,`start_date`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
        "COLLATE=utf8mb4_uca1400_ai_ci;",
    };
    for (const char* statement : schema)
        if (!c.Run(statement))
            return 1;

    // Last, so that a repository whose upgrade stopped half-way still reads
    // as old and is never taken for a current one.
    if (!c.Run(std::string("update version set versnum='") + kSchemaVersion + "';"))
        return 1;
    return 0;
}

namespace lodestore {

namespace {

// A name as kCollation compares it, whatever the column's character set.
std::string Compared(const std::string& expression)
{
    return "convert(" + expression + " using utf8mb4) collate " + kCollation;
}

std::vector<RenamedUser> RenameCollidingUsers(Connection& c)
{
    std::vector<RenamedUser> renamed;
    auto later = c.Query("select later.user_id, later.name from user as later where exists "
                         "(select 1 from user as earlier where earlier.user_id < later.user_id "
                         "and " + Compared("earlier.name") + " = " + Compared("later.name") +
                         ") order by later.user_id");
    if (!later)
        return renamed;
    while (later->Next()) {
        const std::string name = later->Text(1);
        // The first suffix that no user's name already equals.
        for (int n = 2; n < 1000; ++n) {
            const std::string candidate = name + " (" + std::to_string(n) + ")";
            auto taken = c.QueryInt("select count(*) from user where " + Compared("name") +
                                    " = " + Compared(Quoted(c, candidate)));
            if (!taken)
                return renamed;
            if (*taken > 0)
                continue;
            if (c.Run("update user set name = " + Quoted(c, candidate) +
                      " where user_id = " + Id(later->Int(0))))
                renamed.push_back({name, candidate});
            break;
        }
    }
    return renamed;
}

}  // namespace

std::vector<RenamedUser> UpdateSchemaOnOpen(Connection& c)
{
    const std::string collation = kCollation;
    std::vector<RenamedUser> renamed;
    // Tables of an older build: on the engine that a killed program could
    // leave corrupt, or in another collation (the table's own or a
    // column's).
    auto engine = TableNames(c, "select table_name from information_schema.tables where "
                                "table_schema = database() and table_type = 'BASE TABLE' and "
                                "engine <> 'InnoDB'");
    auto collate = TableNames(
        c, "select table_name from information_schema.tables where table_schema = database() "
           "and table_collation <> '" + collation + "' union select table_name from "
           "information_schema.columns where table_schema = database() and collation_name <> '" +
           collation + "'");
    if (engine && collate) {
        std::set<std::string> tables = *engine;
        tables.insert(collate->begin(), collate->end());
        for (const std::string& table : tables) {
            if (!IsSafeDatabaseName(table))
                continue;
            std::string changes;
            if (engine->count(table))
                changes = "engine=InnoDB";
            if (collate->count(table)) {
                // The unique key on user names could not take the new
                // collation while two names it holds equal are there.
                if (table == "user")
                    renamed = RenameCollidingUsers(c);
                changes += (changes.empty() ? "" : ", ") +
                           std::string("convert to character set utf8mb4 collate ") + collation;
            }
            c.Run("alter table `" + table + "` " + changes);
        }
    }
    if (c.QueryInt("select count(*) from information_schema.schemata where schema_name = "
                   "database() and default_collation_name <> '" + collation + "'")
            .value_or(0) > 0)
        c.Run("alter database character set utf8mb4 collate " + collation);

    // An upload looks its title up among the documents: without a key that
    // reads every document's body.
    if (c.QueryInt("select count(*) from information_schema.statistics where table_schema = "
                   "database() and table_name = 'documents' and index_name = 'by_title'")
            .value_or(1) == 0)
        c.Run("alter table documents add key by_title (title(191))");

    auto keys = c.Query("select distinct index_name from information_schema.statistics where "
                        "table_schema = database() and table_name = 'assoc_member'");
    if (!keys)
        return renamed;
    std::set<std::string> names;
    while (keys->Next())
        names.insert(keys->Text(0));
    std::string changes;
    auto change = [&changes](const char* text) {
        changes += (changes.empty() ? " " : ", ") + std::string(text);
    };
    // A topic's associations are read by member, their other members by
    // association: both from the key alone.
    if (!names.count("by_member"))
        change("add key by_member (member_id, assoc_id, role_id)");
    if (!names.count("by_assoc"))
        change("add key by_assoc (assoc_id, member_id, role_id)");
    // The single-column keys of older builds are prefixes of these.
    if (names.count("member_id"))
        change("drop key member_id");
    if (names.count("assoc_id"))
        change("drop key assoc_id");
    if (!changes.empty())
        c.Run("alter table assoc_member" + changes);
    return renamed;
}

}  // namespace lodestore
