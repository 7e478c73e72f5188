// Names are compared ignoring case and accents, but two names that differ
// in a character outside the Basic Multilingual Plane are two names; a
// repository made by an older build is brought to this once, when opened.
#include <algorithm>
#include <map>

#include "map_seed.h"

using namespace testsupport;

namespace {

// The collation that every table, column and the database itself must carry once a repository is
// open; OtherCollations reports anything that differs.
constexpr const char* kCollationNow = "utf8mb4_uca1400_ai_ci";

class NameCollationTest : public MapSeedTest {
protected:
    // When the name equals an existing node's name under the current collation, the id returned is
    // that node's id.
    int64_t NewNode(const std::string& name)
    {
        std::vector<int64_t> ids;
        std::vector<std::string> names;
        return STORE(NewNode)(1, 1, "wr-", name.c_str(), 0, TopicRecord{}, false, 0, 0, {}, &ids,
                              &names, "(1) ", false, &ids, &names, &ids, &names, FixedNow);
    }
    // Returns the number of nodes whose name equals the given one: 0 or 1 normally, and 2 when the
    // old collation holds two stored names equal.
    int CheckName(const std::string& name)
    {
        return STORE(CheckNodeExistenceByName)(1, 0, name.c_str(), "(1) ", false);
    }
    // Works with any of ExactSearch, Search and WildcardSearch, since all share SearchFn, and
    // returns only the ids of the results.
    std::vector<int64_t> TopicsFound(SearchFn* search, const std::string& text)
    {
        std::vector<SearchRecord> results;
        search(&results, text, true, false, false, false, false, true, 0, 0, 0, 0, "", "", "", "",
               0, 1, "(1) ", false);
        std::vector<int64_t> ids;
        for (const SearchRecord& r : results)
            ids.push_back(r.id);
        return ids;
    }
    // The status is 1 when a document with an equal title already exists and 0 otherwise, as the
    // collation test expects.
    int UploadStatus(const std::string& title)
    {
        std::string body = "body", rights, date;
        int status = -1;
        int64_t id = 0, group = 0, size = 0, limit = 0;
        STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                               64 << 20, NodeIdRoot, body.c_str(), 4, "pdf", title, 4, &status, false, 0,
                               TopicRecord{}, FixedNow, "(1) ", false, &rights, &id, &group,
                               &size, &date, &limit);
        return status;
    }
    static bool Holds(const std::vector<int64_t>& ids, int64_t id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

class SchemaOnOpenTest : public NameCollationTest {
protected:
    std::vector<std::string> Tables()
    {
        std::vector<std::string> names;
        for (auto& row : Select("select table_name from information_schema.tables where "
                                "table_schema = database() order by table_name"))
            names.push_back(row[0]);
        return names;
    }
    // Makes the open repository look as an older build made it: MyISAM
    // tables in the charset's default collation, the database in
    // utf8mb4_unicode_ci, and assoc_member with its single-column keys.
    void MakeOld()
    {
        for (const std::string& table : Tables())
            Exec("alter table `" + table +
                 "` engine=MyISAM, convert to character set utf8mb4 collate utf8mb4_general_ci");
        Exec("alter database `" + std::string(kDatabase) +
             "` character set utf8mb4 collate utf8mb4_unicode_ci");
        // The composite keys are swapped for single-column ones, so that opening the repository
        // has keys to rebuild.
        Exec("alter table assoc_member drop key by_member, drop key by_assoc, add key assoc_id "
             "(assoc_id), add key member_id (member_id)");
    }
    std::map<std::string, Table> Contents()
    {
        std::map<std::string, Table> rows;
        for (const std::string& table : Tables()) {
            rows[table] = Select("select * from `" + table + "`");
            // Sorting makes the comparison ignore row order, which can change when a table moves
            // to another engine.
            std::sort(rows[table].begin(), rows[table].end());
        }
        return rows;
    }
    // Tables, columns and the database itself in any other collation.
    Table OtherCollations()
    {
        const std::string now = kCollationNow;
        // Three queries cover tables, columns and the database itself; each row names an object in
        // another collation, so an empty result means everything uses kCollationNow.
        return Select("select table_name, '' from information_schema.tables where table_schema = "
                      "database() and table_collation <> '" + now + "' union all select "
                      "table_name, column_name from information_schema.columns where "
                      "table_schema = database() and collation_name <> '" + now + "' union all "
                      "select schema_name, '' from information_schema.schemata where "
                      "schema_name = database() and default_collation_name <> '" + now + "'");
    }
    Table OtherEngines()
    {
        return Select("select table_name, engine from information_schema.tables where "
                      "table_schema = database() and engine <> 'InnoDB'");
    }
    Table AssocMemberKeys()
    {
        // group_concat ordered by seq_in_index lists each index's columns in key order, so a wrong
        // column order shows up as a mismatch.
        return Select("select index_name, group_concat(column_name order by seq_in_index) from "
                      "information_schema.statistics where table_schema = database() and "
                      "table_name = 'assoc_member' group by index_name order by index_name");
    }
    int64_t AltersSoFar()
    {
        // Com_alter_table counts ALTER TABLE statements server-wide, so an unchanged value across
        // an open means that open altered nothing.
        return std::stoll(Select("show global status like 'Com_alter_table'").at(0).at(1));
    }
    int Open()
    {
        std::string version = kSchemaVersion;
        return Test(kDatabase, false, false, &version);
    }
};

}  // namespace

TEST_F(NameCollationTest, NamesDifferInEveryCharacterButCaseAndAccents)
{
    struct Case {
        const char* existing;
        const char* probe;
        bool same;
    };
    // Emoji lie outside the Basic Multilingual Plane and must stay distinct, while case, accents
    // and ß against SS compare equal.
    for (const Case& c : {Case{"Team 🦊", "Team 🐱", false}, Case{"Band 😀", "Band 😃", false},
                          Case{"Crew 🦊", "CREW 🦊", true}, Case{"Été", "ete", true},
                          Case{"Straße", "STRASSE", true}}) {
        SCOPED_TRACE(std::string(c.existing) + " / " + c.probe);
        const std::string existing = c.existing, probe = c.probe;
        // The same name is given to a topic, a user, a group and a document, so each lookup below
        // meets one existing name.
        const int64_t topic = Topic(existing);
        Map().Exec("insert into user (name) values (" + Map().Quote(existing) + ")");
        Map().Exec("insert into groups (name) values (" + Map().Quote(existing) + ")");
        Document(existing + ".pdf");

        EXPECT_EQ(CheckName(probe), c.same ? 1 : 0);
        EXPECT_EQ(Holds(TopicsFound(STORE(ExactSearch), probe), topic), c.same);
        const int64_t taken = NewNode(probe);
        EXPECT_NE(taken, 0);
        EXPECT_EQ(taken == topic, c.same);
        // AddUser returns -1 when the name is already taken.
        EXPECT_EQ(STORE(AddUser)(probe, "pw", false, 1, kDatabase, "") == -1, c.same);
        EXPECT_EQ(STORE(AddGroup)(probe, {}) == -1, c.same);
        EXPECT_EQ(UploadStatus(probe + ".pdf"), c.same ? 1 : 0);
    }
    // The full-text search ignores accents as before.
    const int64_t summer = Topic("Été indien");
    EXPECT_TRUE(Holds(TopicsFound(STORE(Search), "ete"), summer));
    EXPECT_TRUE(Holds(TopicsFound(STORE(WildcardSearch), "ETE IND"), summer));
}

TEST_F(SchemaOnOpenTest, AnOldRepositoryIsConvertedOnceAndKeepsEveryRow)
{
    MakeOld();
    const int64_t fox = Topic("Team 🦊");
    const int64_t cat = Topic("Team 🐱");
    Property(fox, "Général", "🦊", "rusé");
    Note(cat, "miaou 🐱");
    Document("Été.pdf", cat);
    // Before conversion the two emoji names compare equal, so the check finds 2.
    ASSERT_EQ(CheckName("Team 🐱"), 2) << "the old collation holds the two names equal";
    ASSERT_FALSE(OtherCollations().empty());
    ASSERT_FALSE(OtherEngines().empty());
    const auto before = Contents();

    // One open converts collations and engines, rebuilds the assoc_member keys and must keep every
    // row unchanged.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(OtherCollations(), Table{});
    EXPECT_EQ(OtherEngines(), Table{});
    EXPECT_EQ(AssocMemberKeys(), (Table{{"by_assoc", "assoc_id,member_id,role_id"},
                                        {"by_member", "member_id,assoc_id,role_id"},
                                        {"role_id", "role_id"}}));
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(CheckName("Team 🐱"), 1);
    EXPECT_EQ(CheckName("team 🦊"), 1);

    const int64_t alters = AltersSoFar();
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(AltersSoFar(), alters) << "a converted repository is not converted again";
    EXPECT_EQ(Contents(), before);
}

// Two user names that the old collation told apart but the new one holds
// equal cannot share the unique key: both users stay, the later one renamed
// with a suffix that no name holds yet, the login says whom it renamed, and
// every table is converted.
TEST_F(SchemaOnOpenTest, UserNamesEqualOnlyUnderTheNewCollationAreKeptAndTheLaterRenamed)
{
    MakeOld();
    // Under the new collation Straße equals Strasse, and "STRASSE (2)" already takes the suffix
    // (2), so the later user becomes "Straße (3)".
    Map().Exec("insert into user (name) values ('Strasse'), ('STRASSE (2)'), ('Straße')");
    const int64_t users = Count("select count(*) from user");

    // further starts with text so the check can show that the call replaces it.
    std::string version = kSchemaVersion, further = "left from before";
    std::string prefix;
    ASSERT_EQ(STORE(TestConnection)(kDatabase, "", "mhwarirw_vdkm", kSingleUserAccount, &version,
                                    &further, false, &prefix, "/", Home(), false, PluginDir()),
              0);
    // Each rename is reported as old name, tab, new name, newline.
    EXPECT_EQ(further, "Straße\tStraße (3)\n");
    EXPECT_EQ(Count("select count(*) from user"), users);
    EXPECT_EQ(Select("select name from user where name like 'str%' order by user_id"),
              (Table{{"Strasse"}, {"STRASSE (2)"}, {"Straße (3)"}}));
    EXPECT_EQ(OtherCollations(), Table{});
    EXPECT_EQ(OtherEngines(), Table{});

    ASSERT_EQ(STORE(TestConnection)(kDatabase, "", "mhwarirw_vdkm", kSingleUserAccount, &version,
                                    &further, false, &prefix, "/", Home(), false, PluginDir()),
              0);
    // The second open has nothing to rename, so further comes back empty.
    EXPECT_EQ(further, "") << "said once";
}

// A new repository is made with the collation and keys: neither its
// creation nor its opening alters a table.
TEST_F(SchemaOnOpenTest, ANewRepositoryNeedsNoConversion)
{
    const int64_t alters = AltersSoFar();
    OpenRepository("velmora_fresh");
    EXPECT_EQ(AltersSoFar(), alters);
    Db("velmora_fresh");
    EXPECT_EQ(OtherCollations(), Table{});
    // A new repository has three assoc_member keys, the same count as a converted one.
    EXPECT_EQ(AssocMemberKeys().size(), 3u);
}
