/*
 * Tests user and group management: creating, renaming, deleting, memberships, passwords and
 * rights. The tests check effects through direct selects and through TestAs logins. UsersAndGroups
 * takes a snapshot of the user, groups and user_group tables, and Refuse installs a trigger that
 * makes one statement fail. Comparing the snapshots taken before and after each call shows that a
 * call which fails at any step leaves all three tables as they were. Each test must drop its
 * trigger before it creates another, because every trigger uses the same name.
 */
#include <functional>

#include "store_fixture.h"

using namespace testsupport;

namespace {

class UsersTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        OpenRepository();
    }
    // The password is "pw" and the prefix is empty. The result is the new user id, or a negative
    // failure code.
    int64_t AddUser(const std::string& name, int64_t group = 1, bool admin = false)
    {
        return STORE(AddUser)(name, "pw", admin, group, kDatabase, "");
    }
    Table Memberships(int64_t user)
    {
        return Select("select group_id, main_group from user_group where user_id = " +
                      std::to_string(user) + " order by group_id");
    }
    // Every row of the three tables, in a fixed order.
    Table UsersAndGroups()
    {
        Table all = Select("select user_id, name, admin, password_hash from user order by user_id");
        for (auto& row : Select("select group_id, name from groups order by group_id"))
            all.push_back(row);
        for (auto& row : Select("select user_id, group_id, main_group from user_group "
                                "order by user_id, group_id, main_group"))
            all.push_back(row);
        return all;
    }
    // A trigger that refuses the statement on table, when condition holds
    // for the row (new.* or old.*).
    void Refuse(const std::string& when, const std::string& table,
                const std::string& condition = "true")
    {
        // The condition is pasted into the SQL as written, so it may refer to new.* or old.*. The
        // trigger is always named refuse, so the caller must drop it before creating the next one.
        Exec("create trigger refuse before " + when + " on " + table + " for each row if " +
             condition + " then signal sqlstate '45000' set message_text = 'refused'; end if");
    }
};

}  // namespace

TEST_F(UsersTest, NewUserDefaultsAndDuplicateNames)
{
    // The apostrophe checks that the name is quoted when it is stored.
    int64_t id = AddUser("O'Hara");
    ASSERT_GT(id, 1);
    const std::string closed = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";
    EXPECT_EQ(Select("select name, admin, history, shortcuts, window_width, window_x, window_status, "
                     "lastnode from user where user_id = " + std::to_string(id)),
              (Table{{"O'Hara", "0", "1;0;", "1;0;7;0", closed, closed, "1;" + closed.substr(2), "0"}}));
    EXPECT_EQ(Memberships(id), (Table{{"1", "1"}}));

    EXPECT_EQ(AddUser("O'Hara"), -1);
    // A name that differs only in case also counts as a duplicate and returns -1.
    EXPECT_EQ(AddUser("o'hara"), -1) << "names are compared as logins are";
    EXPECT_EQ(Count("select count(*) from user"), 2);

    int64_t group = STORE(AddGroup)("Sales & \"Ops\"", {id});
    ASSERT_GT(group, 1);
    EXPECT_EQ(STORE(AddGroup)("Sales & \"Ops\"", {}), -1);
    std::string name;
    EXPECT_EQ(STORE(GetGroupName)(group, &name), 0);
    EXPECT_EQ(name, "Sales & \"Ops\"");
    // An unknown group returns 1 and sets "Unknown". GetTheUserName behaves the same way, but
    // Get_UserName leaves the string untouched.
    EXPECT_EQ(STORE(GetGroupName)(777, &name), 1);
    EXPECT_EQ(name, "Unknown");
    EXPECT_EQ(STORE(GetTheUserName)(id, &name), 0);
    EXPECT_EQ(name, "O'Hara");
    EXPECT_EQ(STORE(GetTheUserName)(777, &name), 1);
    EXPECT_EQ(name, "Unknown");
    name = "kept";
    STORE(Get_UserName)(777, &name);
    EXPECT_EQ(name, "kept");
}

TEST_F(UsersTest, ChangingAUser)
{
    int64_t g2 = STORE(AddGroup)("two", {});
    int64_t g3 = STORE(AddGroup)("three", {});
    int64_t id = AddUser("ann", 1);
    STORE(UpdateGroup)(g2, "two", {id});
    std::string hash = Select("select password_hash from user where user_id = " + std::to_string(id))[0][0];

    // A new main group keeps the other memberships; no password keeps the old.
    EXPECT_EQ(STORE(UpdateUser)(id, "anne", "", true, g3, kDatabase, ""), 0);
    EXPECT_EQ(Memberships(id), (Table{{"1", "0"}, {std::to_string(g2), "0"}, {std::to_string(g3), "1"}}));
    EXPECT_EQ(Select("select name, admin, password_hash from user where user_id = " + std::to_string(id)),
              (Table{{"anne", "1", hash}}));
    // Back to a group the user is already in: still one row, the only main one.
    EXPECT_EQ(STORE(UpdateUser)(id, "anne", "new pw", false, g2, kDatabase, ""), 0);
    EXPECT_EQ(Memberships(id), (Table{{"1", "0"}, {std::to_string(g2), "1"}, {std::to_string(g3), "0"}}));
    std::string version = kSchemaVersion;
    EXPECT_EQ(TestAs(kDatabase, "anne", "pw", false, false, &version), 2);
    EXPECT_EQ(TestAs(kDatabase, "anne", "new pw", false, false, &version), 0);

    bool admin = true;
    int64_t main = -1;
    std::vector<int64_t> groups;
    std::string name;
    STORE(GetUser)(id, &name, &admin, &main, &groups);
    EXPECT_EQ(name, "anne");
    EXPECT_FALSE(admin);
    EXPECT_EQ(main, g2);
    EXPECT_EQ(groups.size(), 3u);

    // Another user's name is refused, and nothing changes.
    AddUser("bob");
    // The rename to an existing name fails, and the user keeps the name anne.
    EXPECT_NE(STORE(UpdateUser)(id, "bob", "", false, g2, kDatabase, ""), 0);
    EXPECT_EQ(Count("select count(*) from user where name = 'anne'"), 1);
}

TEST_F(UsersTest, ChangingTheLoggedInPassword)
{
    int64_t id = AddUser("carl");
    std::string version = kSchemaVersion;
    ASSERT_EQ(TestAs(kDatabase, "carl", "pw", false, false, &version), 0);
    // ModifPassword changes the password of the user logged in by the TestAs above, here carl.
    EXPECT_EQ(STORE(ModifPassword)("other", ""), 0);
    EXPECT_EQ(TestAs(kDatabase, "carl", "pw", false, false, &version), 2);
    EXPECT_EQ(TestAs(kDatabase, "carl", "other", false, false, &version), 0);

    // A refused write is a failure, and the password stays.
    const std::string hash = Select("select password_hash from user where user_id = " +
                                    std::to_string(id))[0][0];
    // The trigger refuses every update on user, so the new password cannot be written.
    Refuse("update", "user");
    EXPECT_EQ(STORE(ModifPassword)("third", ""), 1);
    Exec("drop trigger refuse");
    EXPECT_EQ(Select("select password_hash from user where user_id = " + std::to_string(id)),
              (Table{{hash}}));

    // The built-in account has no password to change.
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_EQ(STORE(ModifPassword)("x", ""), 1);
    EXPECT_EQ(Select("select password_hash from user where user_id = 1"), (Table{{"NULL"}}));
}

TEST_F(UsersTest, PasswordsOf512BytesOrMoreAreRefusedAsSuch)
{
    const std::string longest(kMaxPasswordBytes, 'p');
    // too_long is one byte over kMaxPasswordBytes, while longest is exactly at the limit.
    const std::string too_long = longest + "p";
    std::string version = kSchemaVersion;

    // The prefix counts: it is hashed with the password.
    EXPECT_EQ(STORE(AddUser)("eve", too_long, false, 1, kDatabase, ""), -2);
    // longest plus the one-byte prefix "x" goes over the limit, so the call returns -2 just as
    // too_long does.
    EXPECT_EQ(STORE(AddUser)("eve", longest, false, 1, kDatabase, "x"), -2);
    EXPECT_EQ(Count("select count(*) from user where name = 'eve'"), 0);
    const int64_t eve = STORE(AddUser)("eve", longest, false, 1, kDatabase, "");
    ASSERT_GT(eve, 0);
    EXPECT_EQ(TestAs(kDatabase, "eve", longest, false, false, &version), 0);

    const Table before = UsersAndGroups();
    // UpdateUser and ModifPassword report an overlong password with 2. The snapshot then shows
    // that not even the rename to eva happened.
    EXPECT_EQ(STORE(UpdateUser)(eve, "eva", too_long, true, 1, kDatabase, ""), 2);
    EXPECT_EQ(STORE(ModifPassword)(too_long.c_str(), ""), 2);
    EXPECT_EQ(STORE(ModifPassword)(longest.c_str(), "x"), 2);
    EXPECT_EQ(UsersAndGroups(), before);
    EXPECT_EQ(TestAs(kDatabase, "eve", longest, false, false, &version), 0);
    // A short password is accepted, and UpdateUser can then set longest again, which is exactly at
    // the limit.
    EXPECT_EQ(STORE(ModifPassword)("short", ""), 0);
    EXPECT_EQ(STORE(UpdateUser)(eve, "eve", longest, false, 1, kDatabase, ""), 0);
    EXPECT_EQ(TestAs(kDatabase, "eve", longest, false, false, &version), 0);
}

TEST_F(UsersTest, FailedStepsLeaveUsersAndGroupsAsTheyWere)
{
    const int64_t two = STORE(AddGroup)("two", {});
    const int64_t three = STORE(AddGroup)("three", {});
    const int64_t ann = AddUser("ann", 1);
    const int64_t bob = AddUser("bob", two);
    ASSERT_EQ(STORE(UpdateGroup)(two, "two", {ann}), 0);
    const std::string a = std::to_string(ann);

    // failure is what the call returns when the refused statement stops it: -1 for AddUser and
    // AddGroup, which return ids, and 1 for the others.
    struct Case {
        const char* what;
        const char* when;
        const char* table;
        std::string condition;
        std::function<int64_t()> call;
        int64_t failure;
    };
    // Each case refuses one statement in the middle of a call that needs several. The snapshot
    // comparison shows that the steps already done in that call are undone too. In the AddGroup
    // case, bob's insert succeeds first and only ann's insert is refused.
    const Case cases[] = {
        {"a user in a new main group", "insert", "user_group", "true",
         [&] { return STORE(UpdateUser)(ann, "anne", "new pw", true, three, kDatabase, ""); }, 1},
        {"a user whose main group becomes one of his groups", "update", "user_group", "true",
         [&] { return STORE(UpdateUser)(ann, "anne", "new pw", true, two, kDatabase, ""); }, 1},
        {"a user's row", "update", "user", "true",
         [&] { return STORE(UpdateUser)(ann, "anne", "", false, three, kDatabase, ""); }, 1},
        {"a new user's group", "insert", "user_group", "true",
         [&] { return STORE(AddUser)("carl", "pw", false, two, kDatabase, ""); }, -1},
        {"a new group's second member", "insert", "user_group", "new.user_id = " + a,
         [&] { return STORE(AddGroup)("team", {bob, ann}); }, -1},
        {"a group's new member", "insert", "user_group", "true",
         [&] { return STORE(UpdateGroup)(two, "renamed", {1}); }, 1},
        {"a group's old member leaving", "delete", "user_group", "old.user_id = " + a,
         [&] { return STORE(UpdateGroup)(two, "renamed", {1}); }, 1},
        {"a group's name", "update", "groups", "true",
         [&] { return STORE(UpdateGroup)(two, "renamed", {1}); }, 1},
        {"a user's deletion", "delete", "user", "true",
         [&] { return STORE(DelUser)(ann, 1, 1, "ann"); }, 1},
        {"a group's members moving", "insert", "user_group", "true",
         [&] { return STORE(DelGroup)(two, three); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Table before = UsersAndGroups();
        Refuse(c.when, c.table, c.condition);
        EXPECT_EQ(c.call(), c.failure);
        Exec("drop trigger refuse");
        EXPECT_EQ(UsersAndGroups(), before);
    }
}

TEST_F(UsersTest, AGroupIsChangedOnlyWhenItExistsUnderAFreeName)
{
    const int64_t team = STORE(AddGroup)("team", {});
    const int64_t other = STORE(AddGroup)("other", {});
    const int64_t ann = AddUser("ann", other);
    // Group other is deleted and its members move to group 1, so other becomes an id that no
    // longer exists.
    STORE(DelGroup)(other, 1);
    const struct {
        int64_t group;
        const char* name;
    } refused[] = {
        {0, "new"}, {-1, "new"}, {INT64_MAX, "new"}, {other, "new"},
        {team, ""}, {team, "Users"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.group) + " " + c.name);
        const Table before = UsersAndGroups();
        EXPECT_EQ(STORE(UpdateGroup)(c.group, c.name, {ann}), 1);
        EXPECT_EQ(UsersAndGroups(), before);
    }
    // Its own name, in another case, is free.
    EXPECT_EQ(STORE(UpdateGroup)(team, "TEAM", {ann}), 0);
    EXPECT_EQ(Memberships(ann), (Table{{"1", "1"}, {std::to_string(team), "0"}}));
}

TEST_F(UsersTest, DeletingAUserHandsOverWhatHeOwned)
{
    int64_t id = AddUser("dora");
    Exec("insert into node (node_id, name, user_id, group_id) values (40, 'a', " + std::to_string(id) + ", 1)");
    Exec("insert into documents (id, user, group_id, title) values (50, " + std::to_string(id) + ", 1, 'd')");
    // The topic and the document dora owned pass to user 1 and group 1, and her user and
    // membership rows are removed.
    EXPECT_EQ(STORE(DelUser)(id, 1, 1, "dora"), 0);
    EXPECT_EQ(Select("select user_id, group_id from node where node_id = 40"), (Table{{"1", "1"}}));
    EXPECT_EQ(Select("select user, group_id from documents where id = 50"), (Table{{"1", "1"}}));
    EXPECT_EQ(Count("select count(*) from user where user_id = " + std::to_string(id)), 0);
    EXPECT_EQ(Count("select count(*) from user_group where user_id = " + std::to_string(id)), 0);
}

TEST_F(UsersTest, DeletingAGroupHandsOverItsTopicsDocumentsAndMembers)
{
    int64_t old_group = STORE(AddGroup)("old", {});
    int64_t repl = STORE(AddGroup)("replacement", {});
    int64_t only_old = AddUser("u1", old_group);     // main group old
    int64_t both = AddUser("u2", old_group);         // main old, also in repl
    int64_t both_main_repl = AddUser("u3", repl);    // main repl, also in old
    STORE(UpdateGroup)(repl, "replacement", {both});
    STORE(UpdateGroup)(old_group, "old", {both_main_repl});
    Exec("insert into node (node_id, name, group_id) values (40, 'a', " + std::to_string(old_group) + ")");
    Exec("insert into documents (id, group_id, title) values (50, " + std::to_string(old_group) + ", 'd')");

    // Every member of the old group ends up with a single membership, in repl, as the main group.
    // This holds whether the old group was their main group or not, and whether they were already
    // in repl or not. Topics and documents of the old group move to repl as well.
    EXPECT_EQ(STORE(DelGroup)(old_group, repl), 0);
    const std::string r = std::to_string(repl);
    EXPECT_EQ(Memberships(only_old), (Table{{r, "1"}}));
    EXPECT_EQ(Memberships(both), (Table{{r, "1"}}));
    EXPECT_EQ(Memberships(both_main_repl), (Table{{r, "1"}}));
    EXPECT_EQ(Select("select group_id from node where node_id = 40"), (Table{{r}}));
    EXPECT_EQ(Select("select group_id from documents where id = 50"), (Table{{r}}));
    EXPECT_EQ(Count("select count(*) from groups where group_id = " + std::to_string(old_group)), 0);

    // A group cannot replace itself.
    EXPECT_EQ(STORE(DelGroup)(repl, repl), 1);
    EXPECT_EQ(Count("select count(*) from groups where group_id = " + r), 1);
}

TEST_F(UsersTest, GroupMembersAndLists)
{
    int64_t a = AddUser("zed");
    int64_t b = AddUser("amy");
    int64_t g = STORE(AddGroup)("team", {a, b});
    std::vector<int64_t> users;
    std::vector<bool> mains;
    STORE(GetUsersFromGroup)(g, &users, &mains);
    EXPECT_EQ(users, (std::vector<int64_t>{a, b}));
    // Both users keep group 1 as their main group, so their rows in team are not main.
    EXPECT_EQ(mains, (std::vector<bool>{false, false}));

    // Listing a member whose main group it is adds no second row.
    STORE(UpdateUser)(a, "zed", "", false, g, kDatabase, "");
    // This list of members drops b. a is already in team as its main group, so a keeps one row,
    // marked main.
    STORE(UpdateGroup)(g, "team A", {a});
    users.clear();
    mains.clear();
    STORE(GetUsersFromGroup)(g, &users, &mains);
    EXPECT_EQ(users, (std::vector<int64_t>{a}));
    EXPECT_EQ(mains, (std::vector<bool>{true}));

    std::vector<std::string> names;
    std::vector<int64_t> ids;
    std::vector<bool> admins;
    STORE(GetUsers)(&names, &ids, &admins);
    // The lists come back in name order as the database compares names, not in id order: "team A"
    // comes before "Users", even though Users has the lower id.
    EXPECT_EQ(names, (std::vector<std::string>{"amy", kSingleUserAccount, "zed"}));
    names.clear();
    ids.clear();
    STORE(GetGroups)(&names, &ids);
    EXPECT_EQ(names, (std::vector<std::string>{"team A", "Users"}));
}

TEST_F(UsersTest, RightsAreStoredOnlyInTheirForm)
{
    Exec("insert into node (node_id, name) values (40, 'a')");
    Exec("insert into documents (id, title) values (50, 'd')");
    // Only three-character strings made of the accepted letters and '-' are stored. Short, long,
    // empty strings and strings with other characters return 1 and leave owner, group and rights
    // unchanged.
    const std::pair<const char*, bool> cases[] = {
        {"wr-", true}, {"---", true}, {"www", true}, {"wr", false},
        {"wrx", false}, {"w'-", false}, {"wr--", false}, {"", false},
    };
    for (auto [rights, stored] : cases) {
        SCOPED_TRACE(rights);
        // Each case first resets both rows to 'rrr' with owner and group 0, so a refused case can
        // be told apart from a stored one.
        Exec("update node set rights = 'rrr', user_id = 0, group_id = 0 where node_id = 40");
        Exec("update documents set rights = 'rrr', user = 0, group_id = 0 where id = 50");
        EXPECT_EQ(STORE(SaveTopicRights)(40, 3, 4, rights), stored ? 0 : 1);
        EXPECT_EQ(STORE(SaveDocumentRights)(50, 3, 4, rights), stored ? 0 : 1);
        Table expected = stored ? Table{{"3", "4", rights}} : Table{{"0", "0", "rrr"}};
        EXPECT_EQ(Select("select user_id, group_id, rights from node where node_id = 40"), expected);
        EXPECT_EQ(Select("select user, group_id, rights from documents where id = 50"), expected);
    }
    // No such topic or document, or a refused write: a failure.
    EXPECT_EQ(STORE(SaveTopicRights)(41, 3, 4, "wr-"), 1);
    EXPECT_EQ(STORE(SaveDocumentRights)(51, 3, 4, "wr-"), 1);
    // The trigger refuses any update of node, so the write fails and the row keeps the values of
    // the last reset.
    Exec("create trigger refuse before update on node for each row signal sqlstate '45000'");
    EXPECT_EQ(STORE(SaveTopicRights)(40, 5, 6, "www"), 1);
    EXPECT_EQ(Select("select user_id, group_id, rights from node where node_id = 40"),
              (Table{{"0", "0", "rrr"}}));
}
