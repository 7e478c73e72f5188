/*
 * Checks the upgrade of a repository from the previous schema. SetUp rebuilds that schema: it
 * removes the current topic 19 and its association, drops the calendar tables, the doctype index
 * and node.type, and stores an old topic 19 in every column that can hold a topic id. Test must
 * first report that an upgrade is needed, and only then is UpgradeDb called. The tests then check
 * three things: that every topic reference moved to a new id while document 19 stayed, that 19 now
 * holds Event, and that the upgrade is refused or stops with the old version kept.
 */
#include "store_fixture.h"

using namespace testsupport;

namespace {

// A repository of the previous schema: no Event, no calendar tables, no
// doctype index, no node.type; its topic 19 is used in every column that
// holds a topic id, and as a document id where it must not move.
class UpgradeTest : public StoreTest {
protected:
    // Order matters: the deletes and schema changes run first, so the inserts that follow can
    // reuse id 19. Node 40 is inserted as the highest topic id, so the moved topic must get 41.
    // Document 19 appears in doc_scope.doc_id and node_doc.id_doc, so a renumbering that wrongly
    // treated those columns as topic ids would show up.
    void SetUp() override
    {
        StoreTest::SetUp();
        OpenRepository();
        for (const char* sql : {
                 "delete from node where node_id = 19",
                 "delete from node_scope where node_id = 19",
                 "delete from assoc_member where assoc_id = 23",
                 "delete from assoc_scope where assoc_id = 23",
                 "delete from association where assoc_id = 23",
                 "alter table node drop column type",
                 "alter table documents drop index doctype",
                 "drop table calendar, event_calendar, recurrence",
                 "update version set versnum = '0.9'",
                 // topic 19 and its uses
                 "insert into node (node_id, name, group_id, user_id, rights) values (19, 'Old', 1, 1, 'wr-')",
                 "insert into node (node_id, name) values (40, 'Last')",
                 "insert into association values (50, 19), (51, 8)",
                 "insert into assoc_member values (50, 1, 12), (50, 19, 12), (51, 40, 19), (51, 1, 12)",
                 "insert into node_scope values (19, 6), (40, 19)",
                 "insert into properties values (19, 'c', 'n', 0, 'v')",
                 "insert into documents (id, title) values (19, 'doc nineteen'), (20, 'other')",
                 "insert into doc_scope values (20, 19), (19, 6)",
                 "insert into node_doc values (19, 20, 0), (40, 19, 0)",
                 "insert into assoc_scope values (51, 19)",
                 "update user set lastnode = 19, history = '1;0;19;0;40;19;', shortcuts = '19;0;7;19' where user_id = 1",
             })
            Exec(sql);
    }

    // Test writes the version it found back through the pointer. Every test that calls this
    // expects the result 3 for the stored version 0.9.
    int TestExpectingUpgrade()
    {
        std::string version = kSchemaVersion;
        int result = Test(kDatabase, true, false, &version);
        EXPECT_EQ(version, "0.9");
        return result;
    }
};

}  // namespace

TEST_F(UpgradeTest, EveryReferenceFollowsTopicNineteen)
{
    ASSERT_EQ(TestExpectingUpgrade(), 3);
    // Once UpgradeDb has returned 0, a fresh Test that expects the current version must return 0.
    ASSERT_EQ(STORE(UpgradeDb)(), 0);
    std::string version = kSchemaVersion;
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);

    const std::string n = "41";  // the old maximum + 1
    EXPECT_EQ(Select("select name, rights from node where node_id = " + n), (Table{{"Old", "wr-"}}));
    EXPECT_EQ(Select("select assoc_type from association where assoc_id = 50"), (Table{{n}}));
    // In association 50, member 19 becomes 41; in association 51, role 19 becomes 41 while member
    // 40 stays. The order by clause fixes the row order at 50/1, 50/41, 51/1, 51/40.
    EXPECT_EQ(Select("select member_id, role_id from assoc_member where assoc_id in (50, 51) order by assoc_id, member_id"),
              (Table{{"1", "12"}, {n, "12"}, {"1", "12"}, {"40", n}}));
    EXPECT_EQ(Select("select node_id, scope_id from node_scope where node_id in (40, " + n + ") order by node_id"),
              (Table{{"40", n}, {n, "6"}}));
    EXPECT_EQ(Select("select node_id from properties"), (Table{{n}}));
    // Document 19 keeps its id, and only the scope 19 of document 20 moves.
    EXPECT_EQ(Select("select doc_id, scope_id from doc_scope order by doc_id"), (Table{{"19", "6"}, {"20", n}}));
    // id_doc 19 is a document and stays, while id_node 19 becomes 41.
    EXPECT_EQ(Select("select id_node, id_doc from node_doc order by id_doc"), (Table{{"40", "19"}, {n, "20"}}));
    EXPECT_EQ(Select("select scope_id from assoc_scope where assoc_id = 51"), (Table{{n}}));
    // lastnode is a history position and stays; the texts follow the topic.
    EXPECT_EQ(Select("select lastnode, history, shortcuts from user"),
              (Table{{"19", "1;0;" + n + ";0;40;" + n + ";", n + ";0;7;" + n}}));

    // 19 is now Event, a subclass of the class root, in the metadata scope.
    EXPECT_EQ(Select("select name, user_id, group_id, rights, length(date_cre) from node where node_id = 19"),
              (Table{{"Event", "1", "1", "wrr", "14"}}));
    EXPECT_EQ(Select("select scope_id from node_scope where node_id = 19"), (Table{{"6"}}));
    // Exactly one association of type 14 must join member 17 in role 16 with member 19 in role 18,
    // and it must be scoped to 6.
    Table link = Select("select a.assoc_id from association a, assoc_member c, assoc_member s where a.assoc_type = 14 "
                        "and c.assoc_id = a.assoc_id and c.member_id = 17 and c.role_id = 16 "
                        "and s.assoc_id = a.assoc_id and s.member_id = 19 and s.role_id = 18");
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(Select("select scope_id from assoc_scope where assoc_id = " + link[0][0]), (Table{{"6"}}));
    // The upgrade recreated all three tables that SetUp dropped, and it restored node.type.
    EXPECT_EQ(Count("select count(*) from information_schema.tables where table_schema = database() "
                    "and table_name in ('calendar', 'event_calendar', 'recurrence')"),
              3);
    EXPECT_EQ(Count("select count(*) from information_schema.columns where table_schema = database() "
                    "and table_name = 'node' and column_name = 'type'"),
              1);
}

TEST_F(UpgradeTest, RefusedWithoutConnectionOrOnAnUnknownVersion)
{
    // Two version rows: TestConnection closes the connection.
    Exec("insert into version values ('0.9')");
    std::string version = kSchemaVersion;
    ASSERT_EQ(Test(kDatabase, true, false, &version), 3);
    EXPECT_EQ(STORE(UpgradeDb)(), 1);
    // This leaves no version row, so that the next insert is the only one.
    Exec("delete from version");

    // A version that is neither old nor current is refused. Topic 19 and the version text both
    // stay unchanged.
    Exec("insert into version values ('2.0')");
    ASSERT_EQ(Test(kDatabase, true, false, &version), 3);
    EXPECT_EQ(STORE(UpgradeDb)(), 1);
    EXPECT_EQ(Select("select name from node where node_id = 19"), (Table{{"Old"}}));
    EXPECT_EQ(Select("select versnum from version"), (Table{{"2.0"}}));
}

TEST_F(UpgradeTest, StopsAtTheFirstFailureAndKeepsTheOldVersion)
{
    // A recurrence table already exists, so a step that creates it fails. The version must stay at
    // 0.9.
    Exec("create table recurrence (id int) engine=MyISAM");
    ASSERT_EQ(TestExpectingUpgrade(), 3);
    EXPECT_EQ(STORE(UpgradeDb)(), 1);
    EXPECT_EQ(Select("select versnum from version"), (Table{{"0.9"}}));
}
