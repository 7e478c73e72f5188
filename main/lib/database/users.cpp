// Users, groups, and the owners, groups and rights of topics and documents.
//
// Every user is also given the account statements a database server would
// need (both hosts, with the database grants); the embedded server accepts
// them and keeps nothing, so the password that counts is the salted hash in
// the user's row.
#include <string.h>

#include "access.h"
#include "exports.h"
#include "password.h"
#include "server.h"

using namespace lodestore;

namespace {


// The two accounts of a user: any host and localhost.
std::string Account(Connection& c, const std::string& name, const char* host)
{
    return Quoted(c, name) + "@'" + host + "'";
}
constexpr const char* kHosts[] = {"%", "localhost"};

// Sends a statement that names a password and forgets its text.
void RunSecret(Connection& c, std::string sql)
{
    c.Run(sql);
    explicit_bzero(sql.data(), sql.size());
}

void CreateAccounts(Connection& c, const std::string& name, const std::string& secret,
                    const char* database)
{
    const std::string identified =
        secret.empty() ? std::string() : " IDENTIFIED BY " + Quoted(c, secret);
    std::string db = database ? database : "";
    for (const char* host : kHosts)
        RunSecret(c, "create user " + Account(c, name, host) + identified);
    if (!IsSafeDatabaseName(db))
        return;
    for (const char* host : kHosts)
        RunSecret(c, "GRANT DELETE, INSERT, SELECT, UPDATE, EXECUTE ON `" + db + "`.* TO " +
                         Account(c, name, host) + identified);
}

void DropAccounts(Connection& c, const std::string& name)
{
    for (const char* host : kHosts)
        c.Run("drop user " + Account(c, name, host));
}

// The user's name, when exactly one row has the id.
std::optional<std::string> UserName(Connection& c, int64_t user_id)
{
    auto rows = c.Query("select name from user where user_id = " + Id(user_id));
    if (!rows || rows->Count() != 1 || !rows->Next())
        return std::nullopt;
    return rows->Text(0);
}

bool NameTaken(Connection& c, const char* table, const std::string& name)
{
    auto rows = c.Query(std::string("select name from ") + table + " where name = " + Quoted(c, name));
    return !rows || rows->Count() > 0;
}

// Makes group the user's only main group, keeping the other memberships.
void SetMainGroup(Connection& c, int64_t user_id, int64_t group)
{
    c.Run("update user_group set main_group = 0 where user_id = " + Id(user_id) +
          " and main_group = 1");
    c.Run("delete from user_group where user_id = " + Id(user_id) + " and group_id = " + Id(group));
    c.Run("insert into user_group (user_id, group_id, main_group) values (" + Id(user_id) + ", " +
          Id(group) + ", 1)");
}

// Adds non-main memberships, skipping users already in the group.
void AddMembers(Connection& c, int64_t group, const std::vector<int64_t>& members)
{
    for (int64_t member : members) {
        auto existing = c.QueryInt("select count(*) from user_group where user_id = " + Id(member) +
                                   " and group_id = " + Id(group));
        if (existing && *existing > 0)
            continue;
        c.Run("insert into user_group (user_id, group_id, main_group) values (" + Id(member) + ", " +
              Id(group) + ", 0)");
    }
}

std::string DefaultWindowColumn(bool first_open)
{
    std::string text = first_open ? "1;" : "0;";
    for (int i = 1; i < LayoutSlotCount; ++i)
        text += "0;";
    return text;
}

std::optional<std::string> NameById(const char* table, const char* key, int64_t id)
{
    auto rows = MainConnection().Query(std::string("select name from ") + table + " where " + key +
                                       " = " + Id(id));
    if (!rows || !rows->Next())
        return std::nullopt;
    return rows->Text(0);
}

// Stores the owner, group and rights of a topic or a document.
void SaveRights(const char* table, const char* owner_column, const char* key, int64_t id,
                int64_t owner, int64_t group, const char* rights)
{
    if (!rights || !IsValidRights(rights))
        return;
    MainConnection().Run(std::string("update ") + table + " set " + owner_column + " = " +
                         Id(owner) + ", group_id = " + Id(group) + ", rights = '" + rights +
                         "' where " + key + " = " + Id(id));
}

}  // namespace

LODESTORE_EXPORT int64_t AddUser(std::string name, std::string password, bool admin,
                                 int64_t main_group, const char* database,
                                 std::string password_prefix)
{
    Connection& c = MainConnection();
    std::string secret = password_prefix + password;
    explicit_bzero(password.data(), password.size());
    auto hash = HashPassword(secret);
    if (name.empty() || !hash || NameTaken(c, "user", name)) {
        explicit_bzero(secret.data(), secret.size());
        return -1;
    }
    const std::string closed = DefaultWindowColumn(false);
    int64_t id = c.Insert(
        "insert into user (name, admin, history, shortcuts, window_width, window_height, window_x, "
        "window_y, window_status, password_hash) values (" +
        Quoted(c, name) + ", " + (admin ? "1" : "0") + ", '1;0;', '1;0;7;0', '" + closed + "', '" +
        closed + "', '" + closed + "', '" + closed + "', '" + DefaultWindowColumn(true) + "', " +
        Quoted(c, *hash) + ")");
    if (id == 0) {
        explicit_bzero(secret.data(), secret.size());
        return -1;
    }
    c.Run("insert into user_group (user_id, group_id, main_group) values (" + Id(id) + ", " +
          Id(main_group) + ", 1)");
    CreateAccounts(c, name, secret, database);
    explicit_bzero(secret.data(), secret.size());
    return id;
}

LODESTORE_EXPORT int UpdateUser(int64_t user_id, std::string name, std::string password, bool admin,
                                int64_t main_group, const char* database,
                                std::string password_prefix)
{
    Connection& c = MainConnection();
    auto old_name = UserName(c, user_id);
    if (!old_name || name.empty()) {
        explicit_bzero(password.data(), password.size());
        return 1;
    }
    // An empty password leaves the stored one as it was.
    std::string secret = password.empty() ? std::string() : password_prefix + password;
    explicit_bzero(password.data(), password.size());
    std::optional<std::string> hash;
    if (!secret.empty() && !(hash = HashPassword(secret))) {
        explicit_bzero(secret.data(), secret.size());
        return 1;
    }

    std::string update = "update user set name = " + Quoted(c, name) + ", admin = " +
                         (admin ? "1" : "0");
    if (hash)
        update += ", password_hash = " + Quoted(c, *hash);
    if (!c.Run(update + " where user_id = " + Id(user_id))) {
        explicit_bzero(secret.data(), secret.size());
        return 1;
    }

    if (*old_name != name) {
        DropAccounts(c, *old_name);
        CreateAccounts(c, name, secret, database);
    }
    if (!secret.empty())
        for (const char* host : kHosts)
            RunSecret(c, "set password for " + Account(c, name, host) + " = PASSWORD(" +
                             Quoted(c, secret) + ")");
    for (const char* host : kHosts) {
        if (admin) {
            c.Run("GRANT CREATE USER on *.* TO " + Account(c, name, host));
            c.Run("GRANT DELETE, CREATE, UPDATE ON mysql.* TO " + Account(c, name, host) +
                  " WITH GRANT OPTION");
        } else {
            c.Run("REVOKE GRANT OPTION ON mysql.* FROM " + Account(c, name, host));
            c.Run("REVOKE CREATE, UPDATE, DELETE ON mysql.* FROM " + Account(c, name, host));
        }
    }
    explicit_bzero(secret.data(), secret.size());
    SetMainGroup(c, user_id, main_group);
    return 0;
}

LODESTORE_EXPORT void DelUser(int64_t user_id, int64_t new_owner, int64_t new_group,
                              std::string name)
{
    Connection& c = MainConnection();
    const std::string to = Id(new_owner) + ", group_id = " + Id(new_group);
    if (!c.Run("update documents set user = " + to + " where user = " + Id(user_id)) ||
        !c.Run("update node set user_id = " + to + " where user_id = " + Id(user_id)))
        return;  // never delete a user whose belongings were not handed over
    c.Run("delete from user_group where user_id = " + Id(user_id));
    c.Run("delete from user where user_id = " + Id(user_id));
    DropAccounts(c, name);
}

LODESTORE_EXPORT int64_t AddGroup(std::string name, std::vector<int64_t> members)
{
    Connection& c = MainConnection();
    if (name.empty() || NameTaken(c, "groups", name))
        return -1;
    int64_t group = c.Insert("insert into groups (name) values (" + Quoted(c, name) + ")");
    if (group == 0)
        return -1;
    AddMembers(c, group, members);
    return group;
}

LODESTORE_EXPORT int UpdateGroup(int64_t group_id, std::string name, std::vector<int64_t> members)
{
    Connection& c = MainConnection();
    if (!c.Run("update groups set name = " + Quoted(c, name) + " where group_id = " + Id(group_id)))
        return 1;
    c.Run("delete from user_group where group_id = " + Id(group_id) + " and main_group <> 1");
    AddMembers(c, group_id, members);
    return 0;
}

LODESTORE_EXPORT void DelGroup(int64_t group_id, int64_t replacement_group)
{
    if (group_id == replacement_group)
        return;
    Connection& c = MainConnection();
    const std::string g = Id(group_id);
    const std::string r = Id(replacement_group);
    if (!c.Run("update documents set group_id = " + r + " where group_id = " + g) ||
        !c.Run("update node set group_id = " + r + " where group_id = " + g))
        return;
    // Members move to the replacement; one who is in both keeps one row,
    // and it is his main group when either was.
    auto members = c.Query("select user_id, main_group from user_group where group_id = " + g);
    if (!members)
        return;
    while (members->Next()) {
        const std::string u = Id(members->Int(0));
        const bool main = members->Int(1) != 0;
        auto already = c.QueryInt("select count(*) from user_group where user_id = " + u +
                                  " and group_id = " + r);
        if (already && *already > 0) {
            if (main)
                c.Run("update user_group set main_group = 1 where user_id = " + u +
                      " and group_id = " + r);
        } else {
            c.Run("insert into user_group (user_id, group_id, main_group) values (" + u + ", " + r +
                  ", " + (main ? "1" : "0") + ")");
        }
    }
    c.Run("delete from user_group where group_id = " + g);
    c.Run("delete from groups where group_id = " + g);
}

LODESTORE_EXPORT void GetGroups(std::vector<std::string>* names, std::vector<int64_t>* ids)
{
    auto rows = MainConnection().Query("select group_id, name from groups order by name");
    while (rows && rows->Next()) {
        if (names)
            names->push_back(rows->Text(1));
        if (ids)
            ids->push_back(rows->Int(0));
    }
}

LODESTORE_EXPORT void GetUser(int64_t user_id, std::string* name, bool* admin, int64_t* main_group,
                              std::vector<int64_t>* group_ids)
{
    Connection& c = MainConnection();
    auto user = c.Query("select name, admin from user where user_id = " + Id(user_id));
    if (!user || !user->Next())
        return;
    if (name)
        *name = user->Text(0);
    if (admin)
        *admin = user->Int(1) != 0;
    if (main_group)
        *main_group = 0;
    auto rows = c.Query("select group_id, main_group from user_group where user_id = " + Id(user_id));
    while (rows && rows->Next()) {
        if (group_ids)
            group_ids->push_back(rows->Int(0));
        if (rows->Int(1) != 0 && main_group)
            *main_group = rows->Int(0);
    }
}

LODESTORE_EXPORT void GetUsers(std::vector<std::string>* names, std::vector<int64_t>* ids,
                               std::vector<bool>* admin_flags)
{
    auto rows = MainConnection().Query("select user_id, name, admin from user order by name");
    while (rows && rows->Next()) {
        if (names)
            names->push_back(rows->Text(1));
        if (ids)
            ids->push_back(rows->Int(0));
        if (admin_flags)
            admin_flags->push_back(rows->Int(2) != 0);
    }
}

LODESTORE_EXPORT void GetUsersFromGroup(int64_t group_id, std::vector<int64_t>* user_ids,
                                        std::vector<bool>* main_flags)
{
    auto rows = MainConnection().Query("select user_id, main_group from user_group where group_id = " +
                                       Id(group_id));
    while (rows && rows->Next()) {
        if (user_ids)
            user_ids->push_back(rows->Int(0));
        if (main_flags)
            main_flags->push_back(rows->Int(1) != 0);
    }
}

LODESTORE_EXPORT int GetGroupName(int64_t group_id, std::string* name)
{
    auto found = NameById("groups", "group_id", group_id);
    if (name)
        *name = found.value_or("Unknown");
    return found ? 0 : 1;
}

LODESTORE_EXPORT int GetTheUserName(int64_t user_id, std::string* name)
{
    auto found = NameById("user", "user_id", user_id);
    if (name)
        *name = found.value_or("Unknown");
    return found ? 0 : 1;
}

LODESTORE_EXPORT void Get_UserName(int64_t user_id, std::string* name)
{
    if (auto found = UserName(MainConnection(), user_id); found && name)
        *name = *found;
}

LODESTORE_EXPORT void ModifPassword(const char* new_password, std::string password_prefix)
{
    Connection& c = MainConnection();
    const int64_t user = LoggedInUser();
    auto name = user ? UserName(c, user) : std::nullopt;
    // The built-in single-user account has no password to change.
    if (!name || IsSingleUserAccount(*name) || !new_password)
        return;
    std::string secret = password_prefix + new_password;
    if (auto hash = HashPassword(secret))
        if (c.Run("update user set password_hash = " + Quoted(c, *hash) + " where user_id = " +
                  Id(user)))
            RunSecret(c, "set password = password(" + Quoted(c, secret) + ")");
    explicit_bzero(secret.data(), secret.size());
}

LODESTORE_EXPORT void SaveTopicRights(int64_t topic_id, int64_t owner, int64_t group_id,
                                      const char* rights)
{
    SaveRights("node", "user_id", "node_id", topic_id, owner, group_id, rights);
}

LODESTORE_EXPORT void SaveDocumentRights(int64_t doc_id, int64_t owner, int64_t group_id,
                                         const char* rights)
{
    SaveRights("documents", "user", "id", doc_id, owner, group_id, rights);
}
