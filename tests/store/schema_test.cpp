/*
 * Checks what creating a repository produces. SchemaTest builds its StoreTest base with creation
 * enabled and opens the repository in SetUp, so each test reads a freshly made schema. The tests
 * pin the version row, the nineteen built-in topics and their associations, the single-user
 * account with its defaults, and the column orders and indexes that other readers address by
 * position or key. They also pin the server options the full-text search depends on. SubclassNames
 * repeats the lookup caches' join so their input lists can be compared by name.
 */
#include "store_fixture.h"

using namespace testsupport;

namespace {

class SchemaTest : public StoreTest {
protected:
    // What the creation makes, created here.
    SchemaTest()
        : StoreTest(true)
    {
    }
    void SetUp() override
    {
        // The repository is opened only after the base setup has run, so every test body starts
        // with it open.
        StoreTest::SetUp();
        OpenRepository();
    }

    // The direct subclasses of a class, as the lookup caches list them.
    std::vector<std::string> SubclassNames(int64_t cls)
    {
        std::vector<std::string> names;
        // Finds association rows where cls is a member, then the other members of those
        // associations in the listed roles, and returns their names. Ordering by node id keeps the
        // list order stable.
        for (auto& row : Select("select t2.name from assoc_member as t1, node as t2, assoc_member as t3 "
                                "where t3.member_id = " + std::to_string(cls) +
                                " and t3.role_id = 16 and t1.assoc_id = t3.assoc_id and "
                                "(t1.role_id = 15 or t1.role_id = 18) and t2.node_id = t1.member_id "
                                "order by t2.node_id"))
            names.push_back(row[0]);
        return names;
    }
};

}  // namespace

TEST_F(SchemaTest, FreshRepositoryHoldsTheBuiltInTopics)
{
    EXPECT_EQ(Select("select * from version"), (Table{{"1.0"}}));
    // The ids must run from 1 to 19 without gaps, and each date_cre value is 14 characters long.
    Table nodes = Select("select node_id, rights, user_id, group_id, length(date_cre) from node order by node_id");
    ASSERT_EQ(nodes.size(), 19u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i][0], std::to_string(i + 1));
        EXPECT_EQ(nodes[i][1], "wrr");
        EXPECT_EQ(nodes[i][4], "14");
    }
    EXPECT_EQ(Select("select name from node where node_id in (1, 7, 17, 19) order by node_id"),
              (Table{{"Root"}, {"Orphans"}, {"Classes"}, {"Event"}}));

    // The lookup caches read these lists.
    EXPECT_EQ(SubclassNames(NodeIdAssocTypeClass),
              (std::vector<std::string>{"Related", "Hierarchy", "Class link"}));
    // Only the number of role subclasses is fixed here, not their names.
    EXPECT_EQ(SubclassNames(NodeIdRoleClass).size(), 7u);
    EXPECT_EQ(SubclassNames(NodeIdScopeClass), (std::vector<std::string>{"Metadata"}));
    EXPECT_EQ(SubclassNames(NodeIdClassRoot), (std::vector<std::string>{"Hidden", "Event"}));

    // Association 22 joins the root (upper topic) and the orphans holder.
    EXPECT_EQ(Select("select assoc_type from association where assoc_id = 22"), (Table{{"9"}}));
    EXPECT_EQ(Select("select member_id, role_id from assoc_member where assoc_id = 22 order by member_id"),
              (Table{{"1", "10"}, {"7", "11"}}));
    // Event lies in the metadata scope with its class link.
    EXPECT_EQ(Select("select scope_id from node_scope where node_id = 19"), (Table{{"6"}}));
    // Exactly one class link of Event must carry the metadata scope as well.
    EXPECT_EQ(Count("select count(*) from assoc_scope as s, assoc_member as m where s.assoc_id = m.assoc_id "
                    "and m.member_id = 19 and m.role_id = 18 and s.scope_id = 6"),
              1);
    // New rows never collide with the built-in ones.
    Exec("insert into node (name) values ('first')");
    // The first insert after creation gets id 20, one past the highest built-in id.
    EXPECT_EQ(Select("select max(node_id) from node"), (Table{{"20"}}));
}

TEST_F(SchemaTest, SingleUserAccountWithItsGroupAndDefaults)
{
    Table user = Select("select * from user");
    ASSERT_EQ(user.size(), 1u);
    const auto& u = user[0];
    // Columns are read by position, in the user column order that
    // ColumnOrdersAndIndexesThatReadersRelyOn pins down.
    EXPECT_EQ(u[0], "1");
    EXPECT_EQ(u[1], kSingleUserAccount);
    EXPECT_EQ(u[6], "0");          // lastnode: the first history entry
    EXPECT_EQ(u[7], "1;0;7;0");    // shortcuts
    // Four columns each hold "0;" sixteen times, which is 32 characters.
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "0;";
    for (int column : {8, 9, 10, 11})
        EXPECT_EQ(u[column], sixteen) << column;
    // window_status is the same string with its first "0;" replaced by "1;". For example,
    // substr(2) drops one "0;", leaving fifteen.
    EXPECT_EQ(u[12], "1;" + sixteen.substr(2));
    EXPECT_EQ(u[13], "0");
    // password_hash must read back as NULL for the single user.
    EXPECT_EQ(Select("select history, password_hash from user"), (Table{{"1;0;", "NULL"}}));
    EXPECT_EQ(Select("select group_id, main_group from user_group where user_id = 1"), (Table{{"1", "1"}}));
    EXPECT_EQ(Count("select count(*) from groups where group_id = 1"), 1);
}

TEST_F(SchemaTest, ColumnOrdersAndIndexesThatReadersRelyOn)
{
    // show columns lists a table's fields in declaration order, which is the order positional
    // readers see.
    auto columns = [this](const std::string& table) {
        std::vector<std::string> names;
        for (auto& row : Select("show columns from " + table))
            names.push_back(row[0]);
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(columns("node"), (V{"node_id", "name", "group_id", "user_id", "rights", "date_cre", "date_upd", "type"}));
    EXPECT_EQ(columns("association"), (V{"assoc_id", "assoc_type"}));
    EXPECT_EQ(columns("assoc_member"), (V{"assoc_id", "member_id", "role_id"}));
    EXPECT_EQ(columns("properties"), (V{"node_id", "category", "name", "inheritable", "value"}));
    V user = columns("user");
    // The user table may have more columns, but the first fourteen must keep this order.
    ASSERT_GE(user.size(), 14u);
    EXPECT_EQ(V(user.begin(), user.begin() + 14),
              (V{"user_id", "name", "history", "language", "lastlogin", "preferences", "lastnode",
                 "shortcuts", "window_width", "window_height", "window_x", "window_y",
                 "window_status", "admin"}));

    // Exactly these seven full-text columns must exist, no more and no fewer.
    Table fulltext = Select("select table_name, column_name from information_schema.statistics "
                            "where table_schema = database() and index_type = 'FULLTEXT' "
                            "order by table_name, column_name");
    EXPECT_EQ(fulltext, (Table{{"calendar", "namecal"},
                               {"documents", "textsearch"},
                               {"documents", "title"},
                               {"node", "name"},
                               {"properties", "category"},
                               {"properties", "name"},
                               {"properties", "value"}}));
    // Every table must use InnoDB with this collation; any other table fails the count.
    EXPECT_EQ(Count("select count(*) from information_schema.tables where table_schema = database() "
                    "and (engine <> 'InnoDB' or table_collation <> 'utf8mb4_uca1400_ai_ci')"),
              0);
    // A topic's associations are read by member, their other members by
    // association, both from a key alone.
    EXPECT_EQ(Select("select index_name, group_concat(column_name order by seq_in_index) from "
                     "information_schema.statistics where table_schema = database() and "
                     "table_name = 'assoc_member' group by index_name order by index_name"),
              (Table{{"by_assoc", "assoc_id,member_id,role_id"},
                     {"by_member", "member_id,assoc_id,role_id"},
                     {"role_id", "role_id"}}));
}

// The options file is only read when its group and path are right; a server
// that silently ignored it would keep stop words and skip short words.
TEST_F(SchemaTest, ServerRunsWithItsOptionsFile)
{
    // A minimum token size of 2 indexes two-letter words. An empty stop word file, with stop words
    // disabled, keeps common words searchable.
    EXPECT_EQ(Select("select @@default_storage_engine, @@character_set_server, @@ft_min_word_len, "
                     "@@ft_stopword_file, @@sql_mode, @@skip_networking, @@collation_server, "
                     "@@innodb_ft_min_token_size, @@innodb_ft_enable_stopword"),
              (Table{{"InnoDB", "utf8mb4", "2", "", "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION", "1",
                      "utf8mb4_uca1400_ai_ci", "2", "0"}}));
}
