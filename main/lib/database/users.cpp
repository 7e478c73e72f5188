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
    // Only the name passes through Quoted. The host comes from kHosts as a literal.
    return Quoted(c, name) + "@'" + host + "'";
}
// Each account statement below is run once per host, in this order.
constexpr const char* kHosts[] = {"%", "localhost"};

// Sends a statement that names a password and forgets its text.
void RunSecret(Connection& c, std::string sql)
{
    // The result is not looked at. The statement's own copy is zeroed once it has been sent.
    c.Run(sql);
    explicit_bzero(sql.data(), sql.size());
}

// Wipes a password's text on every way out of the call that holds it: the
// whole buffer, where a moved-from short text leaves its bytes.
struct WipeOnExit {
    std::string& text;
    ~WipeOnExit()
    {
        // Growing the text to its capacity fills the spare bytes with '\0', so the zeroing below
        // covers the entire buffer and not just the current length.
        text.resize(text.capacity());
        explicit_bzero(text.data(), text.size());
    }
};

void CreateAccounts(Connection& c, const std::string& name, const std::string& secret,
                    const char* database)
{
    // An empty secret gives accounts with no IDENTIFIED BY clause.
    const std::string identified =
        secret.empty() ? std::string() : " IDENTIFIED BY " + Quoted(c, secret);
    // A null database becomes empty text, which IsSafeDatabaseName then judges.
    std::string db = database ? database : "";
    for (const char* host : kHosts)
        RunSecret(c, "create user " + Account(c, name, host) + identified);
    // The name goes between backticks unquoted, so grants are issued only for names this check
    // accepts. The accounts are created in either case.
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
    // A failed query, no row, or more than one row with the id all give no name.
    if (!rows || rows->Count() != 1 || !rows->Next())
        return std::nullopt;
    return rows->Text(0);
}

bool NameTaken(Connection& c, const char* table, const std::string& name)
{
    auto rows = c.Query(std::string("select name from ") + table + " where name = " + Quoted(c, name));
    // A failed query counts as taken, so callers refuse the name instead of risking a duplicate.
    return !rows || rows->Count() > 0;
}

// Makes group the user's only main group, keeping the other memberships.
// The tables keep no transactions: the row the user lacks is added first and
// the flags change in one statement, so a failure is undone by a delete and
// the memberships stay as they were.
bool SetMainGroup(Connection& c, int64_t user_id, int64_t group)
{
    const std::string u = Id(user_id);
    const std::string g = Id(group);
    auto rows = c.QueryInt("select count(*) from user_group where user_id = " + u +
                           " and group_id = " + g);
    if (!rows)
        return false;
    // added is true when the user had no row for the group. The row goes in with main_group 0, so
    // for a moment nothing changes which group is main.
    const bool added = *rows == 0;
    if (added && !c.Run("insert into user_group (user_id, group_id, main_group) values (" + u +
                        ", " + g + ", 0)"))
        return false;
    // One statement flags the target group and clears every other one. For example, a user in
    // groups 2 (main) and 5, with group 5, ends with 2 at 0 and 5 at 1.
    if (c.Run("update user_group set main_group = if(group_id = " + g + ", 1, 0) where user_id = " +
              u))
        return true;
    // Only a row this call inserted is removed. A membership that existed before stays.
    if (added)
        c.Run("delete from user_group where user_id = " + u + " and group_id = " + g);
    return false;
}

// Adds non-main memberships, skipping users already in the group; the users
// it added go into *added. False at the first failed statement.
bool AddMembers(Connection& c, int64_t group, const std::vector<int64_t>& members,
                std::vector<int64_t>* added)
{
    for (int64_t member : members) {
        auto existing = c.QueryInt("select count(*) from user_group where user_id = " + Id(member) +
                                   " and group_id = " + Id(group));
        if (!existing)
            return false;
        // A user already in the group, including one listed twice in members, is skipped, so no
        // second row is made.
        if (*existing > 0)
            continue;
        if (!c.Run("insert into user_group (user_id, group_id, main_group) values (" + Id(member) +
                   ", " + Id(group) + ", 0)"))
            return false;
        if (added)
            added->push_back(member);
    }
    return true;
}

// "(id,id,...)" for an in-list; the list must not be empty.
std::string IdSet(const std::vector<int64_t>& ids)
{
    // For example, {3,8} gives "(3,8)".
    std::string text;
    for (int64_t id : ids)
        text += (text.empty() ? "(" : ",") + Id(id);
    return text + ")";
}

std::string DefaultWindowColumn(bool first_open)
{
    // The first slot gets 1 only for the window_status column of a new user. With three slots this
    // gives "1;0;0;", against "0;0;0;" for the others.
    std::string text = first_open ? "1;" : "0;";
    for (int i = 1; i < LayoutSlotCount; ++i)
        text += "0;";
    return text;
}

// Takes the first matching row. Unlike UserName, it does not require exactly one.
std::optional<std::string> NameById(const char* table, const char* key, int64_t id)
{
    auto rows = MainConnection().Query(std::string("select name from ") + table + " where " + key +
                                       " = " + Id(id));
    if (!rows || !rows->Next())
        return std::nullopt;
    return rows->Text(0);
}

// Stores the owner, group and rights of a topic or a document.
int SaveRights(const char* table, const char* owner_column, const char* key, int64_t id,
               int64_t owner, int64_t group, const char* rights)
{
    // Rights that are null or fail IsValidRights return 1 before any query is run.
    if (!rights || !IsValidRights(rights))
        return 1;
    Connection& c = MainConnection();
    const std::string where = std::string(" where ") + key + " = " + Id(id);
    auto found = c.QueryInt(std::string("select count(*) from ") + table + where);
    // The count check makes a missing id return 1, instead of an update that matches nothing and
    // still succeeds.
    if (!found || *found == 0)
        return 1;
    const std::string sql = std::string("update ") + table + " set " + owner_column + " = " +
                            Id(owner) + ", group_id = " + Id(group) + ", rights = '" + rights +
                            "'" + where;
    return c.Run(sql) ? 0 : 1;
}

}  // namespace

// Returns the new id, -1 for a bad or taken name or any failed step, and -2 for an overlong
// secret.
LODESTORE_EXPORT int64_t AddUser(std::string name, std::string password, bool admin,
                                 int64_t main_group, const char* database,
                                 std::string password_prefix)
{
    if (MustHandOver()) {
        // The caller's password text is wiped when this branch returns, whatever happens to the
        // forwarded arguments.
        const WipeOnExit wipe{password};
        return CallOnServerThread(&AddUser, name, password, admin, main_group, database,
                                  password_prefix);
    }
    Connection& c = MainConnection();
    // The prefix counts toward kMaxPasswordBytes. For example, prefix "ab" and password "xy" give
    // the four-byte secret "abxy". The password's buffer is zeroed at once, and the secret's
    // buffer on every return.
    std::string secret = password_prefix + password;
    explicit_bzero(password.data(), password.size());
    const WipeOnExit wipe{secret};
    // The name is checked before the length, so an empty or taken name gives -1 even when the
    // secret is also too long.
    if (name.empty() || NameTaken(c, "user", name))
        return -1;
    if (secret.size() > kMaxPasswordBytes)
        return -2;
    auto hash = HashPassword(secret);
    if (!hash)
        return -1;
    const std::string closed = DefaultWindowColumn(false);
    int64_t id = c.Insert(
        "insert into user (name, admin, history, shortcuts, window_width, window_height, window_x, "
        "window_y, window_status, password_hash) values (" +
        Quoted(c, name) + ", " + (admin ? "1" : "0") + ", '1;0;', '1;0;7;0', '" + closed + "', '" +
        closed + "', '" + closed + "', '" + closed + "', '" + DefaultWindowColumn(true) + "', " +
        Quoted(c, *hash) + ")");
    // Insert gives 0 when no row was made.
    if (id == 0)
        return -1;
    // A user is never left in no group: without it, the row goes again.
    if (!c.Run("insert into user_group (user_id, group_id, main_group) values (" + Id(id) + ", " +
               Id(main_group) + ", 1)")) {
        c.Run("delete from user where user_id = " + Id(id));
        return -1;
    }
    // The accounts are made only once both rows exist. Their statements do not change the returned
    // id.
    CreateAccounts(c, name, secret, database);
    return id;
}

// Returns 0 on success, 1 for a missing user, an empty name or a failed step, and 2 for an
// overlong secret.
LODESTORE_EXPORT int UpdateUser(int64_t user_id, std::string name, std::string password, bool admin,
                                int64_t main_group, const char* database,
                                std::string password_prefix)
{
    if (MustHandOver()) {
        const WipeOnExit wipe{password};
        return CallOnServerThread(&UpdateUser, user_id, name, password, admin, main_group,
                                  database, password_prefix);
    }
    Connection& c = MainConnection();
    // An empty password leaves the stored one as it was.
    std::string secret = password.empty() ? std::string() : password_prefix + password;
    explicit_bzero(password.data(), password.size());
    const WipeOnExit wipe{secret};
    const std::string where = " where user_id = " + Id(user_id);
    auto old = c.Query("select name, admin, password_hash from user" + where);
    // Nothing changes unless exactly one row has the id and the new name is not empty.
    if (!old || old->Count() != 1 || !old->Next() || name.empty())
        return 1;
    if (secret.size() > kMaxPasswordBytes)
        return 2;
    std::optional<std::string> hash;
    // A hash is made only for a new password. Otherwise hash stays empty and password_hash is left
    // out of the update.
    if (!secret.empty() && !(hash = HashPassword(secret)))
        return 1;
    // The old name, admin flag and hash stay readable in old, so the undo below can write them
    // back.
    const std::string old_name = old->Text(0);

    std::string update = "update user set name = " + Quoted(c, name) + ", admin = " +
                         (admin ? "1" : "0");
    if (hash)
        update += ", password_hash = " + Quoted(c, *hash);
    if (!c.Run(update + where))
        return 1;
    // The row changes first, so that a failed membership step is undone by
    // one update: inserting is what may fail.
    if (!SetMainGroup(c, user_id, main_group)) {
        // Restores the name, admin flag and hash read earlier. A NULL hash is written back as
        // NULL.
        c.Run("update user set name = " + Quoted(c, old_name) + ", admin = " + Id(old->Int(1)) +
              ", password_hash = " + (old->IsNull(2) ? "NULL" : Quoted(c, old->Text(2))) + where);
        return 1;
    }

    // A rename drops both accounts and makes them again under the new name. With no new password,
    // they are made without one.
    if (old_name != name) {
        DropAccounts(c, old_name);
        CreateAccounts(c, name, secret, database);
    }
    if (!secret.empty())
        for (const char* host : kHosts)
            RunSecret(c, "set password for " + Account(c, name, host) + " = PASSWORD(" +
                             Quoted(c, secret) + ")");
    // The admin grants or revokes are issued on every update, for both hosts, and their results
    // are not looked at.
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
    return 0;
}

LODESTORE_EXPORT int DelUser(int64_t user_id, int64_t new_owner, int64_t new_group,
                             std::string name)
{
    LODESTORE_ON_SERVER_THREAD(DelUser, user_id, new_owner, new_group, name);
    Connection& c = MainConnection();
    // The same text sets both the owner column and group_id in the two updates. For example,
    // new_owner 3 and new_group 5 give "3, group_id = 5".
    const std::string to = Id(new_owner) + ", group_id = " + Id(new_group);
    if (!c.Run("update documents set user = " + to + " where user = " + Id(user_id)) ||
        !c.Run("update node set user_id = " + to + " where user_id = " + Id(user_id)))
        return 1;  // never delete a user whose belongings were not handed over
    // The row goes before the memberships, so that a user who stays keeps
    // his groups.
    if (!c.Run("delete from user where user_id = " + Id(user_id)))
        return 1;
    // The accounts are dropped by the name passed in, not by the name in the deleted row.
    DropAccounts(c, name);
    return c.Run("delete from user_group where user_id = " + Id(user_id)) ? 0 : 1;
}

LODESTORE_EXPORT int64_t AddGroup(std::string name, std::vector<int64_t> members)
{
    // Returns the new group's id, or -1 when the name is empty or taken, or any step fails.
    LODESTORE_ON_SERVER_THREAD(AddGroup, name, members);
    Connection& c = MainConnection();
    if (name.empty() || NameTaken(c, "groups", name))
        return -1;
    int64_t group = c.Insert("insert into groups (name) values (" + Quoted(c, name) + ")");
    if (group == 0)
        return -1;
    // No list of added members is needed, because a failure removes every row of the new group.
    if (!AddMembers(c, group, members, nullptr)) {
        // No half-made group is left behind.
        c.Run("delete from user_group where group_id = " + Id(group));
        c.Run("delete from groups where group_id = " + Id(group));
        return -1;
    }
    return group;
}

LODESTORE_EXPORT int UpdateGroup(int64_t group_id, std::string name, std::vector<int64_t> members)
{
    LODESTORE_ON_SERVER_THREAD(UpdateGroup, group_id, name, members);
    Connection& c = MainConnection();
    const std::string g = Id(group_id);
    auto old_name = NameById("groups", "group_id", group_id);
    if (!old_name || name.empty())
        return 1;
    // The name must be unused by any other group, so keeping the group's own name passes. A failed
    // query refuses the update.
    auto others = c.QueryInt("select count(*) from groups where name = " + Quoted(c, name) +
                             " and group_id <> " + g);
    if (!others || *others > 0)
        return 1;
    if (!c.Run("update groups set name = " + Quoted(c, name) + " where group_id = " + g))
        return 1;
    // New members come in before the others go, so that a failure is undone
    // by deletes and one update alone.
    std::vector<int64_t> added;
    bool done = AddMembers(c, group_id, members, &added);
    // Non-main members missing from the list lose their row. A main membership is never removed
    // here, even for a user not listed. An empty list removes every non-main row, and IdSet is not
    // called with it.
    if (done)
        done = c.Run("delete from user_group where group_id = " + g + " and main_group <> 1" +
                     (members.empty() ? "" : " and user_id not in " + IdSet(members)));
    if (done)
        return 0;
    // Only the rows this call inserted are removed. Memberships that existed before are kept.
    if (!added.empty())
        c.Run("delete from user_group where group_id = " + g + " and user_id in " + IdSet(added));
    c.Run("update groups set name = " + Quoted(c, *old_name) + " where group_id = " + g);
    return 1;
}

LODESTORE_EXPORT int DelGroup(int64_t group_id, int64_t replacement_group)
{
    LODESTORE_ON_SERVER_THREAD(DelGroup, group_id, replacement_group);
    // Moving members into the group being deleted would lose them in the final deletes.
    if (group_id == replacement_group)
        return 1;
    Connection& c = MainConnection();
    const std::string g = Id(group_id);
    const std::string r = Id(replacement_group);
    // Documents and topics are handed to the replacement group before any membership changes.
    if (!c.Run("update documents set group_id = " + r + " where group_id = " + g) ||
        !c.Run("update node set group_id = " + r + " where group_id = " + g))
        return 1;
    // Members move to the replacement; one who is in both keeps one row,
    // and it is his main group when either was. The group's own rows go
    // last, so that a failure loses no membership.
    auto members = c.Query("select user_id, main_group from user_group where group_id = " + g);
    if (!members)
        return 1;
    while (members->Next()) {
        const std::string u = Id(members->Int(0));
        const bool main = members->Int(1) != 0;
        auto already = c.QueryInt("select count(*) from user_group where user_id = " + u +
                                  " and group_id = " + r);
        if (!already)
            return 1;
        bool moved = true;
        // A user who is already in the replacement keeps that row. It is made main only when the
        // deleted group was the user's main group.
        if (*already > 0) {
            if (main)
                moved = c.Run("update user_group set main_group = 1 where user_id = " + u +
                              " and group_id = " + r);
        } else {
            moved = c.Run("insert into user_group (user_id, group_id, main_group) values (" + u +
                          ", " + r + ", " + (main ? "1" : "0") + ")");
        }
        if (!moved)
            return 1;
    }
    // Reached only after every member has a row in the replacement.
    if (!c.Run("delete from user_group where group_id = " + g))
        return 1;
    return c.Run("delete from groups where group_id = " + g) ? 0 : 1;
}

LODESTORE_EXPORT void GetGroups(std::vector<std::string>* names, std::vector<int64_t>* ids)
{
    LODESTORE_ON_SERVER_THREAD(GetGroups, names, ids);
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
    LODESTORE_ON_SERVER_THREAD(GetUser, user_id, name, admin, main_group, group_ids);
    Connection& c = MainConnection();
    auto user = c.Query("select name, admin from user where user_id = " + Id(user_id));
    if (!user || !user->Next())
        return;
    if (name)
        *name = user->Text(0);
    if (admin)
        *admin = user->Int(1) != 0;
    // A user with no main-group row reports 0. When several rows are flagged, the last one read
    // wins.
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
    LODESTORE_ON_SERVER_THREAD(GetUsers, names, ids, admin_flags);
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
    LODESTORE_ON_SERVER_THREAD(GetUsersFromGroup, group_id, user_ids, main_flags);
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
    LODESTORE_ON_SERVER_THREAD(GetGroupName, group_id, name);
    auto found = NameById("groups", "group_id", group_id);
    // A missing group gives "Unknown" and returns 1.
    if (name)
        *name = found.value_or("Unknown");
    return found ? 0 : 1;
}

LODESTORE_EXPORT int GetTheUserName(int64_t user_id, std::string* name)
{
    LODESTORE_ON_SERVER_THREAD(GetTheUserName, user_id, name);
    auto found = NameById("user", "user_id", user_id);
    if (name)
        *name = found.value_or("Unknown");
    return found ? 0 : 1;
}

LODESTORE_EXPORT void Get_UserName(int64_t user_id, std::string* name)
{
    LODESTORE_ON_SERVER_THREAD(Get_UserName, user_id, name);
    // The name is left unchanged unless exactly one user row has the id.
    if (auto found = UserName(MainConnection(), user_id); found && name)
        *name = *found;
}

LODESTORE_EXPORT int ModifPassword(const char* new_password, std::string password_prefix)
{
    LODESTORE_ON_SERVER_THREAD(ModifPassword, new_password, password_prefix);
    Connection& c = MainConnection();
    // A user id of 0 means nobody is logged in, which returns 1.
    const int64_t user = LoggedInUser();
    auto name = user ? UserName(c, user) : std::nullopt;
    // The built-in single-user account has no password to change.
    if (!name || IsSingleUserAccount(*name) || !new_password)
        return 1;
    std::string secret = password_prefix + new_password;
    const WipeOnExit wipe{secret};
    // Returns 2 for an overlong secret, and 1 for no user, the single-user account, a null
    // password or a failed step.
    if (secret.size() > kMaxPasswordBytes)
        return 2;
    auto hash = HashPassword(secret);
    if (!hash || !c.Run("update user set password_hash = " + Quoted(c, *hash) +
                        " where user_id = " + Id(user)))
        return 1;
    // The form without FOR sets the password of the account this connection uses. It runs only
    // after the stored hash has changed.
    RunSecret(c, "set password = password(" + Quoted(c, secret) + ")");
    return 0;
}

LODESTORE_EXPORT int SaveTopicRights(int64_t topic_id, int64_t owner, int64_t group_id,
                                     const char* rights)
{
    LODESTORE_ON_SERVER_THREAD(SaveTopicRights, topic_id, owner, group_id, rights);
    // Topics live in node, with the owner in user_id and the key in node_id.
    return SaveRights("node", "user_id", "node_id", topic_id, owner, group_id, rights);
}

LODESTORE_EXPORT int SaveDocumentRights(int64_t doc_id, int64_t owner, int64_t group_id,
                                        const char* rights)
{
    LODESTORE_ON_SERVER_THREAD(SaveDocumentRights, doc_id, owner, group_id, rights);
    // Documents keep the owner in user and the key in id.
    return SaveRights("documents", "user", "id", doc_id, owner, group_id, rights);
}
