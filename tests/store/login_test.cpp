/*
 * Tests the store's Login call and the reads that depend on its results, against a repository that
 * the StoreTest fixture opens before each test. Each test seeds the user, node, groups and
 * user_group tables with SQL, then calls Login through DoLogin, which gathers every output into
 * one LoginState for checking. Group membership is answered by IsMember from g_MemberOf, which
 * SetUp empties so that no membership carries over between tests. GetHistory shows which topics a
 * user and a group list may read, and KeepAlive shows whether a login left a usable connection
 * behind.
 */
#include "store_fixture.h"

using namespace testsupport;

namespace {

// Everything Login hands back, starting empty as the program's globals do.
struct LoginState {
    // Starts at -1 so that a Login that never sets it can be told apart from the values the tests
    // check: 0 for success, 1 for an unknown name.
    int result = -1;
    bool is_admin = false;
    int64_t user_id = 0, position = -1, main_group = 0, packet = 0;
    // The sentinel "unchanged" survives whenever the preferences hold no well-formed Perspective
    // entry, and PerspectiveOnlyFromItsOwnForm checks against it.
    std::string language, groups_sql, perspective = "unchanged";
    std::vector<int64_t> shortcut_topics, shortcut_scopes, groups;
    std::vector<std::string> shortcut_titles;
    bool scopes = false, types = false, roles = false;
    std::vector<WindowLayout> layouts;
};

// Global because IsMember is passed to Login as a plain function with no context, so tests set the
// answer here before logging in.
std::vector<int64_t> g_MemberOf;  // what the program's group callback answers
int IsMember(int64_t group)
{
    // Answers 1 or 0 as an int rather than a bool, matching what Login is given.
    return std::find(g_MemberOf.begin(), g_MemberOf.end(), group) != g_MemberOf.end() ? 1 : 0;
}

class LoginTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The repository must be open before any test runs SQL, and the memberships are cleared
        // after the base setup so every test starts as a member of nothing.
        OpenRepository();
        g_MemberOf.clear();
    }

    LoginState DoLogin(const std::string& name)
    {
        LoginState s;
        // Every output is passed by address, and FixedNow serves as the clock, so results such as
        // lastlogin come out the same on each run.
        s.result = STORE(Login)(name, &s.is_admin, &s.user_id, &s.position, &s.language,
                                &s.shortcut_topics, &s.shortcut_scopes, &s.shortcut_titles,
                                &s.groups_sql, &s.groups, &s.main_group, &s.scopes, &s.types,
                                &s.roles, IsMember, FixedNow, &s.layouts, &s.packet, &s.perspective);
        return s;
    }

    // A topic with the given owner, group and rights; its id.
    int64_t Topic(const std::string& name, int64_t owner, int64_t group, const std::string& rights)
    {
        // Rights are three characters for owner, group and others; 'w' lets that class read as
        // well as write, and '-' gives it nothing.
        Exec("insert into node (name, user_id, group_id, rights) values ('" + name + "', " +
             std::to_string(owner) + ", " + std::to_string(group) + ", '" + rights + "')");
        // Takes the highest node_id as the id of the row just inserted.
        return std::stoll(Select("select max(node_id) from node")[0][0]);
    }

    std::vector<std::string> ReadableThroughHistory(int64_t user, const std::string& groups_sql,
                                                    bool admin)
    {
        std::vector<int64_t> topics, scopes;
        std::vector<std::string> titles;
        // GetHistory reads the user's history column as topic;scope pairs and keeps only the
        // titles of topics the user may read under the given group list and admin flag.
        STORE(GetHistory)(&topics, &scopes, &titles, user, groups_sql, admin);
        return titles;
    }
};

}  // namespace

// User 5 in groups 2 and 3 reads topics of every owner, group and rights.
TEST_F(LoginTest, ReadFilterForOwnerGroupAndOthers)
{
    struct Case {
        const char* name;
        int64_t owner, group;
        const char* rights;
        bool user_reads, no_group_reads;
    };
    const Case cases[] = {
        {"own w", 5, 9, "w--", true, true},   {"own r", 5, 9, "r--", true, true},
        {"own -", 5, 2, "-ww", false, false}, {"group w", 8, 2, "-w-", true, false},
        {"group r", 8, 3, "-r-", true, false}, {"group -", 8, 2, "w-w", false, true},
        {"other w", 8, 9, "--w", true, true}, {"other r", 8, 9, "--r", true, true},
        {"other -", 8, 9, "ww-", false, false},
    };
    std::string history;
    std::vector<std::string> all, by_user, by_lonely;
    for (const Case& c : cases) {
        // Each topic becomes one "id;0;" pair, so the history lists every case in order.
        history += std::to_string(Topic(c.name, c.owner, c.group, c.rights)) + ";0;";
        all.push_back(c.name);
        if (c.user_reads)
            by_user.push_back(c.name);
        if (c.no_group_reads)
            by_lonely.push_back(c.name);
    }
    // Updates every user row rather than one chosen by id.
    Exec("update user set history = '" + history + "'");
    // Seen as user 5, with and without groups.
    Exec("update user set user_id = 5");
    // The first class that matches decides: as owner, "own -" is unreadable even though the owner
    // is in group 2, and "group -" is unreadable to a member even though others may write.
    EXPECT_EQ(ReadableThroughHistory(5, "(2,3) ", false), by_user);
    // With no groups the group column never applies, so "group -" (w-w) falls through to others
    // and is readable, while "group w" is not.
    EXPECT_EQ(ReadableThroughHistory(5, "() ", false), by_lonely);
    // An admin reads every topic whatever its rights.
    EXPECT_EQ(ReadableThroughHistory(5, "() ", true), all);
    // A group list that Login did not produce reads nothing.
    for (const char* forged : {"(2,3)", "(2) or 1=1 -- ", "2,3", "(2,,3) ", "", "(0x2) "})
        EXPECT_TRUE(ReadableThroughHistory(5, forged, false).empty()) << forged;
}

TEST_F(LoginTest, LoginFillsTheUserState)
{
    // Group 4 exists so that the second user_group row names a real group; the third column of
    // that row marks it as the main group, which makes main_group 4.
    Exec("insert into groups values (4, 'Four')");
    Exec("insert into user (user_id, name, admin, language, lastnode, shortcuts, preferences) values "
         "(9, 'O''Brien', 1, 'fr', 3, '1;0;7;6', 'Perspective=\"layout=a|b\";')");
    Exec("insert into user_group values (9, 1, 0), (9, 4, 1)");
    // The name contains an apostrophe and is passed as typed, so Login must match it even though
    // the SQL insert above had to double it.
    LoginState s = DoLogin("O'Brien");
    ASSERT_EQ(s.result, 0);
    EXPECT_TRUE(s.is_admin);
    EXPECT_EQ(s.user_id, 9);
    EXPECT_EQ(s.position, 3);
    EXPECT_EQ(s.language, "fr");
    EXPECT_EQ(s.groups_sql, "(1,4) ");
    EXPECT_EQ(s.groups, (std::vector<int64_t>{1, 4}));
    EXPECT_EQ(s.main_group, 4);
    // The shortcuts text '1;0;7;6' splits into pairs (1,0) and (7,6), giving topics 1 and 7 with
    // scopes 0 and 6.
    EXPECT_EQ(s.shortcut_topics, (std::vector<int64_t>{1, 7}));
    EXPECT_EQ(s.shortcut_scopes, (std::vector<int64_t>{0, 6}));
    EXPECT_EQ(s.shortcut_titles, (std::vector<std::string>{"Root", "Orphans"}));
    EXPECT_EQ(s.perspective, "layout=a|b");
    // The packet size must exceed 1 << 20, which is 1,048,576 bytes.
    EXPECT_GT(s.packet, 1 << 20);
    EXPECT_EQ(Count("select count(*) from user where user_id = 9 and lastlogin is not null"), 1);
}

TEST_F(LoginTest, UnknownNameFailsAndClosesTheConnection)
{
    LoginState s = DoLogin("nobody");
    // An unknown name returns 1 and leaves user_id at 0, yet the packet size is still filled in.
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.user_id, 0);
    EXPECT_GT(s.packet, 0);
    int64_t timeout = 0;
    // KeepAlive returning 1 shows that the failed login closed the connection.
    EXPECT_EQ(STORE(KeepAlive)(&timeout), 1);
}

TEST_F(LoginTest, UserInNoGroupReadsWhatHeOwnsAndWhatIsOpen)
{
    Exec("insert into user (user_id, name) values (9, 'loner')");
    int64_t own = Topic("mine", 9, 2, "w--");
    int64_t open = Topic("open", 8, 2, "--r");
    int64_t closed = Topic("closed", 8, 2, "rr-");
    // The shortcuts are own;0, closed;5 and open;6, so dropping the unreadable middle pair must
    // also drop its scope 5.
    Exec("update user set shortcuts = '" + std::to_string(own) + ";0;" + std::to_string(closed) +
         ";5;" + std::to_string(open) + ";6' where user_id = 9");
    LoginState s = DoLogin("loner");
    ASSERT_EQ(s.result, 0);
    // A user in no group still gets the "() " form, which GetHistory accepts.
    EXPECT_EQ(s.groups_sql, "() ");
    EXPECT_TRUE(s.groups.empty());
    EXPECT_EQ(s.main_group, 0);
    EXPECT_EQ(s.shortcut_titles, (std::vector<std::string>{"mine", "open"}));
    EXPECT_EQ(s.shortcut_scopes, (std::vector<int64_t>{0, 6}));
}

TEST_F(LoginTest, ShortcutsDropUnreadableAndDeletedPairsWithoutShifting)
{
    int64_t hidden = Topic("hidden", 8, 9, "ww-");
    // The pairs with 999, the unreadable topic and x are each dropped together with their scope,
    // leaving (1,3) and (7,6) as the first two entries.
    std::string text = "1;3;999;4;" + std::to_string(hidden) + ";5;7;6;x;8;1";  // ends without a scope
    // A long list: the text has no size limit.
    for (int i = 0; i < 400; ++i)
        text += ";1;" + std::to_string(i);
    Exec("update user set shortcuts = '" + text + "'");
    LoginState s = DoLogin(kSingleUserAccount);
    ASSERT_EQ(s.result, 0);
    ASSERT_GE(s.shortcut_topics.size(), 3u);
    EXPECT_EQ(std::vector<int64_t>(s.shortcut_topics.begin(), s.shortcut_topics.begin() + 2),
              (std::vector<int64_t>{1, 7}));
    EXPECT_EQ(std::vector<int64_t>(s.shortcut_scopes.begin(), s.shortcut_scopes.begin() + 2),
              (std::vector<int64_t>{3, 6}));
    EXPECT_EQ(s.shortcut_topics.size(), 403u);
    EXPECT_EQ(s.shortcut_scopes.back(), 399);
    // Titles stay aligned one to one with topics even after pairs are dropped.
    EXPECT_EQ(s.shortcut_titles.size(), s.shortcut_topics.size());
}

TEST_F(LoginTest, PerspectiveOnlyFromItsOwnForm)
{
    // Each case pairs the stored preferences with the expected perspective; a missing closing
    // quote and semicolon, or a missing key, leaves the sentinel in place.
    const std::pair<const char*, const char*> cases[] = {
        {"Perspective=\"a=1;b=\\\"2\\\"\";", "a=1;b=\"2\""},
        {"Perspective=\"\";", ""},
        {"Perspective=\";", "unchanged"},
        {"Perspective=\"open ended", "unchanged"},
        {"xx\";", "unchanged"},
        {"", "unchanged"},
    };
    for (auto [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        Exec(std::string("update user set preferences = '") + stored + "'");
        EXPECT_EQ(DoLogin(kSingleUserAccount).perspective, expected);
    }
    // A NULL preferences column is treated like an absent entry.
    Exec("update user set preferences = NULL");
    EXPECT_EQ(DoLogin(kSingleUserAccount).perspective, "unchanged");
}

TEST_F(LoginTest, CreationRightsFromTheClassTopics)
{
    // Topic 5 decides scopes, 3 association types, 4 roles.
    struct Case {
        int64_t owner, group;
        const char* rights;
        std::vector<int64_t> member_of;
        bool may;
    };
    // Creation needs 'w' in the class that applies: the owner (user 1) needs it in the first
    // column, a member of group 4 in the second, and anyone else in the third; "--w" with
    // membership in 4 fails because the group column decides for members.
    const Case cases[] = {
        {1, 9, "w--", {}, true},    {1, 9, "r-w", {}, false},   {8, 4, "-w-", {4}, true},
        {8, 4, "-r-", {4}, false},  {8, 4, "--w", {}, true},    {8, 4, "ww-", {}, false},
        {8, 4, "--w", {4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rights) + " owner " + std::to_string(c.owner));
        for (int topic : {3, 4, 5})
            Exec("update node set user_id = " + std::to_string(c.owner) + ", group_id = " +
                 std::to_string(c.group) + ", rights = '" + c.rights + "' where node_id = " +
                 std::to_string(topic));
        // Membership here comes from the IsMember callback, not from user_group rows.
        g_MemberOf = c.member_of;
        OpenRepository();  // Login closes nothing on success, but start each case clean
        LoginState s = DoLogin(kSingleUserAccount);
        EXPECT_EQ(s.scopes, c.may);
        EXPECT_EQ(s.types, c.may);
        EXPECT_EQ(s.roles, c.may);
    }
    // Only topic 4 writable: only roles.
    Exec("update node set rights = 'r--' where node_id in (3, 5)");
    Exec("update node set rights = 'w--', user_id = 1 where node_id = 4");
    LoginState s = DoLogin(kSingleUserAccount);
    EXPECT_FALSE(s.scopes);
    EXPECT_FALSE(s.types);
    EXPECT_TRUE(s.roles);
}

TEST_F(LoginTest, TheLastTestOfTheLoginChecksTheAccount)
{
    // The password contains a quote and a backslash, so it must be stored and checked as given.
    ASSERT_GT(STORE(AddUser)("ann", "s3cret'\\", false, 1, kDatabase, ""), 0);
    // The stored hash starts with '$y$', and the plain password appears in no hash.
    EXPECT_EQ(Count("select count(*) from user where name = 'ann' and password_hash like '$y$%'"), 1);
    EXPECT_EQ(Count("select count(*) from user where password_hash like '%s3cret%'"), 0);
    struct Case {
        const char* user;
        const char* password;
        int expected;
    };
    // The name is matched regardless of case, a wrong or empty password gives 2, an unknown user
    // gives 1, and mhwarirw_vdkm is accepted with any password, even an empty one.
    const Case cases[] = {
        {"ann", "s3cret'\\", 0}, {"ANN", "s3cret'\\", 0}, {"ann", "s3cret", 2},
        {"ann", "", 2},          {"bob", "s3cret'\\", 1}, {"mhwarirw_vdkm", "anything", 0},
        {"mhwarirw_vdkm", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        std::string version = kSchemaVersion;
        EXPECT_EQ(TestAs(kDatabase, c.user, c.password, false, false, &version), c.expected);
        // A refused login leaves no connection to use.
        int64_t timeout = 0;
        // KeepAlive gives 0 after a successful test and 1 after a refusal.
        EXPECT_EQ(STORE(KeepAlive)(&timeout), c.expected == 0 ? 0 : 1);
    }
    // A user stored without a hash cannot log in.
    Exec("insert into user (name) values ('nohash')");
    std::string version = kSchemaVersion;
    EXPECT_EQ(TestAs(kDatabase, "nohash", "", false, false, &version), 2);
    // The test calls of the road do not check the account.
    EXPECT_EQ(TestAs(kDatabase, "quandrilpox", "quandrilpox", true, false, &version), 0);
}
