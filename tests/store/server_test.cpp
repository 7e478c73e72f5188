#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "repository_holder.h"
#include "store_fixture.h"

using namespace testsupport;

namespace {

class ServerTest : public StoreTest {
protected:
    // The server's start on a folder of its own making.
    ServerTest()
        : StoreTest(true)
    {
    }
    // A base folder with the real server options and a creation script of
    // the test's own (none when script is empty).
    std::string BaseWithScript(const std::string& script)
    {
        auto dir = m_bases.emplace_back(std::make_unique<TempDir>())->path();
        std::filesystem::copy_file(std::filesystem::path(PluginDir()) / "my.ini", dir / "my.ini");
        if (!script.empty())
            std::ofstream(dir / "initMysqldb.sql") << script;
        return dir.string();
    }
    std::vector<std::unique_ptr<TempDir>> m_bases;
};

bool StatisticsAnswer()
{
    int64_t v[10];
    std::fill(std::begin(v), std::end(v), -7);
    STORE(GetStatistics)(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    return v[3] != -7;
}

}  // namespace

TEST_F(ServerTest, ExportsOfTheFrameAreFoundByName)
{
    for (const char* name : {"TestConnection", "ShutdownEmbeddedServer", "KeepAlive",
                             "Mysql_Real_Escape", "GetStatistics", "NewThreadedDbConnection",
                             "CloseThreadedDbConnection", "UpgradeDb"})
        EXPECT_NE(FindExport(name), nullptr) << name;
    // Internal routines stay hidden.
    EXPECT_EQ(FindExport("ReadServerVariable"), nullptr);
    EXPECT_EQ(FindExport("_ZN9lodestore14MainConnectionEv"), nullptr);
}

TEST_F(ServerTest, ResultsOfTestConnection)
{
    const std::string script = std::string(
        std::istreambuf_iterator<char>(std::ifstream(PluginDir() + "/initMysqldb.sql").rdbuf()), {});
    const std::string head = "CREATE TABLE version (versnum varchar(20)) ENGINE=MyISAM;\n";
    struct Case {
        const char* label;
        std::string database;
        std::string script;  // empty: the installed one; "-": none at all
        bool create;
        int expected;
        std::string version_out;
        bool exists_after;
    };
    const Case cases[] = {
        {"missing, no creation", "missing_one", "", false, 2, "1.0", false},
        {"missing, created", "created_one", "", true, 0, "1.0", true},
        {"no creation script", "no_script", "-", true, 4, "1.0", false},
        {"script statement fails", "bad_script", head + "INSERT INTO nowhere VALUES (1);\n", true, 4,
         "1.0", false},
        {"older version", "older", head + "INSERT INTO version VALUES ('0.9');\n", true, 3, "0.9",
         true},
        {"two version rows", "two_rows",
         head + "INSERT INTO version VALUES ('1.0');\nINSERT INTO version VALUES ('1.0');\n", true, 3,
         "1.0", true},
        {"empty version table", "no_rows", head, true, 3, "1.0", true},
        {"unsafe name", "x`; drop database mysql; --", "", true, 1, "1.0", false},
        {"empty name", "", "", true, 1, "1.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string base = c.script.empty() ? PluginDir() : BaseWithScript(c.script == "-" ? "" : c.script);
        std::string version = "1.0";
        EXPECT_EQ(Test(c.database, true, c.create, &version, base), c.expected);
        EXPECT_EQ(version, c.version_out);
        Db("information_schema");  // after the plug-in has started the server
        Table listed = Select("select schema_name from information_schema.schemata where schema_name = '" + c.database + "'");
        EXPECT_EQ(!listed.empty(), c.exists_after);
    }
    // A blank line and a comment line in a script are not statements.
    std::string version = "1.0";
    EXPECT_EQ(Test("with_blanks", true, true, &version,
                   BaseWithScript("\n-- comment\n" + script + "\n\n")),
              0);
}

TEST_F(ServerTest, NamesDifferingInCaseAreDifferentDatabases)
{
    OpenRepository("velmora_case");
    std::string version = "1.0";
    EXPECT_EQ(Test("Velmora_Case", true, false, &version), 2);
    EXPECT_EQ(Test("velmora_case", true, false, &version), 0);
}

TEST_F(ServerTest, TestOnlyLeavesNoConnectionAndASecondCallOpensAgain)
{
    std::string version = "1.0";
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    EXPECT_FALSE(StatisticsAnswer());
    int64_t timeout = 5;
    EXPECT_EQ(STORE(KeepAlive)(&timeout), 1);
    EXPECT_EQ(timeout, 0);

    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_TRUE(StatisticsAnswer());
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_TRUE(StatisticsAnswer());
}

TEST_F(ServerTest, OlderVersionLeavesTheConnectionOpenForTheUpgrade)
{
    OpenRepository();
    Exec("update version set versnum='2.5'");
    std::string version = "1.0";
    EXPECT_EQ(Test(kDatabase, true, false, &version), 3);
    EXPECT_EQ(version, "2.5");
    EXPECT_TRUE(StatisticsAnswer());
}

TEST_F(ServerTest, KeepAliveReportsTheServerTimeout)
{
    OpenRepository();
    Exec("set global wait_timeout = 600");
    OpenRepository();  // a new session takes the new value
    int64_t timeout = 0;
    EXPECT_EQ(STORE(KeepAlive)(&timeout), 0);
    EXPECT_EQ(timeout, 600);
}

TEST_F(ServerTest, EscapeMakesEveryTextALiteral)
{
    OpenRepository();
    const std::string texts[] = {
        "it's", "back\\slash", std::string("nul\0byte", 8), "four \xF0\x9F\x98\x80 bytes",
        "\"double\"", "line\nbreak\r", std::string(1, '\032'), "",
    };
    Exec("create table echo (v longblob) engine=MyISAM");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<char> buffer(text.size() * 2 + 1, 'x');
        std::copy(text.begin(), text.end(), buffer.begin());
        STORE(Mysql_Real_Escape)(buffer.data(), static_cast<int>(text.size()));
        std::string escaped(buffer.data());
        EXPECT_EQ(escaped.find('\0'), std::string::npos);
        Exec("delete from echo");
        Exec("insert into echo values ('" + escaped + "')");
        Table t = Select("select v from echo");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0][0], text);
    }
}

TEST_F(ServerTest, StatisticsOfAFreshAndAFilledRepository)
{
    OpenRepository();
    int64_t v[10];
    STORE(GetStatistics)(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    // users, memberships, administrators, topics, documents, associations,
    // scopes, roles, association types, class memberships
    EXPECT_EQ(std::vector<int64_t>(v, v + 10),
              (std::vector<int64_t>{1, 1, 0, 19, 0, 17, 1, 7, 3, 16}));

    Exec("insert into user (name, admin) values ('ann', 1)");
    Exec("insert into user_group values (2, 1, 1)");
    Exec("insert into node (name) values ('Paris')");
    Exec("insert into documents (doctype, title) values ('pdf', 'a.pdf'), ('note', '20')");
    Exec("insert into association (assoc_id, assoc_type) values (40, 14)");
    Exec("insert into assoc_member values (40, 5, 16), (40, 20, 18)");
    STORE(GetStatistics)(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    EXPECT_EQ(std::vector<int64_t>(v, v + 10),
              (std::vector<int64_t>{2, 2, 1, 20, 1, 18, 2, 7, 3, 17}));
}

TEST_F(ServerTest, WorkerConnectionOnASecondThreadBesideTheMainOne)
{
    OpenRepository();
    int opened = -1, missing = -1, closed = -1;
    int64_t timeout = 0;
    std::thread worker([&] {
        missing = STORE(NewThreadedDbConnection)("no_such_db", "", "", "", "", "", "");
        opened = STORE(NewThreadedDbConnection)(kDatabase, "", "", "", "", "", "");
        STORE(KeepAlive)(&timeout);  // the main connection, from this thread
        closed = STORE(CloseThreadedDbConnection)();
    });
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(StatisticsAnswer());
    worker.join();
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_GT(timeout, 0);
    EXPECT_TRUE(StatisticsAnswer());
}

namespace {

// Where the clock callback of the last UpdateTopicDate ran, and the title a
// call made from inside it read.
std::atomic<pid_t> g_NowThread{0};
std::string g_TitleReadInside;

void NowRecordingThread(char* buffer)
{
    g_NowThread = gettid();
    STORE(GetTopicTitle)(NodeIdRoot, &g_TitleReadInside);
    FixedNow(buffer);
}

}  // namespace

// A call from the first thread is handed over once, whole, with its
// callbacks; a call from another thread runs where it is made.
TEST_F(ServerTest, ACallFromTheFirstThreadRunsWholeOnAThreadOfThePlugins)
{
    OpenRepository();
    ASSERT_EQ(gettid(), getpid());
    std::string date, root;
    STORE(GetTopicTitle)(NodeIdRoot, &root);
    ASSERT_FALSE(root.empty());

    EXPECT_EQ(STORE(UpdateTopicDate)(NodeIdRoot, NowRecordingThread, &date), 0);
    EXPECT_NE(g_NowThread.load(), getpid());
    EXPECT_NE(g_NowThread.load(), 0);
    EXPECT_EQ(g_TitleReadInside, root);  // a call from inside does not wait for itself

    pid_t worker_thread = 0;
    int worker_result = -1;
    g_TitleReadInside.clear();
    std::thread worker([&] {
        worker_thread = gettid();
        worker_result = STORE(UpdateTopicDate)(NodeIdRoot, NowRecordingThread, &date);
    });
    worker.join();
    EXPECT_EQ(worker_result, 0);
    EXPECT_EQ(g_NowThread.load(), worker_thread);
    EXPECT_EQ(g_TitleReadInside, root);
    EXPECT_EQ(date, kFixedNow);
}

TEST_F(ServerTest, ShutdownIsFinal)
{
    OpenRepository();
    STORE(ShutdownEmbeddedServer)();
    std::string version = "1.0";
    EXPECT_EQ(Test(kDatabase, false, false, &version), 1);
    EXPECT_FALSE(StatisticsAnswer());
    int64_t timeout = 9;
    EXPECT_EQ(STORE(KeepAlive)(&timeout), 1);
    EXPECT_EQ(STORE(UpgradeDb)(), 1);
    EXPECT_EQ(STORE(NewThreadedDbConnection)(kDatabase, "", "", "", "", "", ""), 1);
    char text[16] = "a'b";
    STORE(Mysql_Real_Escape)(text, 3);
    EXPECT_STREQ(text, "a\\'b");
    STORE(ShutdownEmbeddedServer)();
}

TEST_F(ServerTest, ARepositoryOpenInAnotherProcessIsRefusedAtOnceAndOpensOnceFree)
{
    RepositoryHolder other(PluginDir(), Home(), kDatabase);
    ASSERT_EQ(other.Answer(), "held");
    for (bool test_only : {true, false}) {
        SCOPED_TRACE(test_only);
        std::string version = "1.0";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Test(kDatabase, test_only, false, &version), 5);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(StatisticsAnswer());
    }
    // The refusals started nothing: the server starts once the other
    // process has let go, on the database that process made.
    EXPECT_EQ(other.Release(), 0);
    OpenRepository();
    EXPECT_TRUE(StatisticsAnswer());

    // Now this process holds it against the next one.
    RepositoryHolder next(PluginDir(), Home(), kDatabase);
    EXPECT_EQ(next.Answer(), "refused 5");
    EXPECT_EQ(next.Release(), 1);
    EXPECT_TRUE(StatisticsAnswer());
}

// The other store tests start from a copy of a folder the server made and
// flushed before, the repository created in it: it must hold what the
// server makes on a new folder, no more (a lock or a cache of a past run)
// and no less.
TEST_F(ServerTest, TheCopiedDataFolderHoldsWhatANewOneDoes)
{
    namespace fs = std::filesystem;
    auto files = [](const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.insert(fs::relative(entry.path(), folder).string());
        return names;
    };
    std::string version = "1.0";
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    std::set<std::string> made = files(fs::path(Home()) / "velmora.docs" / "datafiles");
    // Of the running server, not of the folder.
    for (const char* name : {"lodestore.lock", "ibtmp1", "ddl_recovery.log"})
        EXPECT_EQ(made.erase(name), 1u) << name;
    ASSERT_TRUE(fs::is_directory(DATA_FOLDER_TEMPLATE));
    EXPECT_EQ(files(DATA_FOLDER_TEMPLATE), made);
}

// A creation cut short at its first table (a full disk refused it, and the
// clean-up too, or the program was killed) leaves a database without a
// version table. At the next start it is no repository of another version:
// it is missing, and made again when the user agrees; the repository
// beside it stays as it was.
namespace {
class NextStartTest : public StoreTest {
protected:
    // The creation script's statements, in order.
    static std::vector<std::string> ScriptStatements()
    {
        std::ifstream script(PluginDir() + "/initMysqldb.sql");
        std::vector<std::string> statements;
        for (std::string line; std::getline(script, line);)
            if (!line.empty() && !line.starts_with("--"))
                statements.push_back(line);
        return statements;
    }
    // A database made by the script's first statements, as a creation cut
    // short leaves it; the test's connection is on it afterwards.
    void MakeCutShort(const std::string& name, size_t statements)
    {
        const std::vector<std::string> script = ScriptStatements();
        ASSERT_LE(statements, script.size());
        Exec("create database " + name + " character set utf8mb4 collate utf8mb4_uca1400_ai_ci");
        Db(name);
        for (size_t i = 0; i < statements; ++i)
            Exec(script[i]);
    }
    // Every table of the database with the checksum of its rows.
    Table Contents(const std::string& name)
    {
        std::string tables;
        for (const auto& row : Select("select table_name from information_schema.tables where "
                                      "table_schema = '" + name + "' order by table_name"))
            tables += (tables.empty() ? "" : ", ") + name + "." + row[0];
        return tables.empty() ? Table{} : Select("checksum table " + tables + " extended");
    }
};
}  // namespace

TEST_F(NextStartTest, ADatabaseLeftWithoutAVersionTableIsMadeAgain)
{
    const auto half = std::filesystem::path(Home()) / "velmora.docs" / "datafiles" / "velmora_half";
    ASSERT_TRUE(std::filesystem::create_directory(half));
    std::ofstream(half / "db.opt") << "default-character-set=utf8mb4\n"
                                      "default-collation=utf8mb4_uca1400_ai_ci\n";
    std::string version = kSchemaVersion;
    EXPECT_EQ(Test("velmora_half", true, false, &version), 2);
    EXPECT_EQ(version, kSchemaVersion);
    EXPECT_EQ(Test("velmora_half", true, true, &version), 0);
    EXPECT_EQ(Test("velmora_half", false, false, &version), 0);
    EXPECT_EQ(Select("select versnum from velmora_half.version"), (Table{{kSchemaVersion}}));
    EXPECT_EQ(Select("select name from velmora_half.node where node_id = 1"), (Table{{"Root"}}));
    EXPECT_EQ(Test(kDatabase, true, false, &version), 0);
}

// A creation cut short at any statement (a kill) is made again at the next
// start, never opened half-made nor taken for another version.
TEST_F(NextStartTest, ARepositoryWhoseCreationWasCutShortIsMadeAgain)
{
    const std::vector<std::string> statements = ScriptStatements();
    ASSERT_GT(statements.size(), 3u);
    std::string version = kSchemaVersion;
    ASSERT_EQ(Test(kDatabase, true, false, &version), 0);
    const std::string builtIns = "select node_id, name from node order by node_id";
    Db(kDatabase);
    const Table whole = Select(builtIns);
    ASSERT_FALSE(whole.empty());
    for (const size_t cut : {size_t{1}, statements.size() / 2, statements.size() - 1}) {
        const std::string name = "velmora_cut_" + std::to_string(cut);
        SCOPED_TRACE(name);
        MakeCutShort(name, cut);
        EXPECT_EQ(Test(name, true, false, &version), 2);
        EXPECT_EQ(version, kSchemaVersion);
        EXPECT_EQ(Test(name, true, true, &version), 0);
        Db(name);
        EXPECT_EQ(Select("select versnum from version"), (Table{{kSchemaVersion}}));
        EXPECT_EQ(Select(builtIns), whole);
        EXPECT_EQ(Select("select count(*) from user_group"), (Table{{"1"}}));
    }
}

// A repository whose version table is gone, but that holds what the user
// made, is never dropped nor made again, even when the user agrees to
// "Create": it is one that cannot be opened, and stays as it is. Any row
// the creation script does not make is the user's, in a whole repository
// or in one whose creation was cut short before the user's row came.
TEST_F(NextStartTest, ARepositoryWithoutAVersionTableThatHoldsTheUsersRowsIsKept)
{
    OpenRepository();
    Exec("insert into node (name, date_cre, date_upd) values ('My topic', '20260101000000', "
         "'20260101000000')");
    Exec("drop table version");
    std::string version = kSchemaVersion;
    EXPECT_EQ(Test(kDatabase, true, false, &version), 3);
    EXPECT_EQ(Test(kDatabase, true, true, &version), 3);
    EXPECT_EQ(version, kSchemaVersion);
    EXPECT_EQ(Count("select count(*) from node where name = 'My topic'"), 1);

    const size_t whole = ScriptStatements().size() - 1;  // all but the version
    const struct {
        const char* label;
        size_t cut;
        const char* users;
    } cases[] = {
        {"a topic", whole, "insert into node (name) values ('Mine')"},
        {"a renamed built-in topic", whole,
         "update node set name = 'Mine', date_upd = '20990101000000' where node_id = 1"},
        {"a link between built-in topics", whole,
         "insert into association (assoc_type) values (8)"},
        {"a member added to a built-in link", whole,
         "insert into assoc_member (assoc_id, member_id, role_id) values (22, 20, 12)"},
        {"a scope on a built-in topic", whole,
         "insert into node_scope (node_id, scope_id) values (1, 20)"},
        {"a note", whole, "insert into documents (doctype, title, data) values ('note', '1', 'x')"},
        {"a property", whole,
         "insert into properties (node_id, category, name, value) values (1, 'c', 'n', 'v')"},
        {"a login", whole, "update user set lastlogin = now() where user_id = 1"},
        {"a user", whole, "insert into user (name) values ('someone')"},
        {"a group", whole, "insert into groups (name) values ('team')"},
        {"a table of another name", whole, "create table mine (a int)"},
        {"a topic in a creation cut short", 20, "insert into node (name) values ('Mine')"},
        {"a link in a creation cut short", 40,
         "insert into association (assoc_type) values (8)"},
        {"a document in a creation cut short", 8,
         "insert into documents (doctype, title, data) values ('txt', 'a.txt', 'x')"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "velmora_kept_" + std::to_string(n++);
        MakeCutShort(name, c.cut);
        Exec(c.users);
        const Table before = Contents(name);
        EXPECT_EQ(Test(name, true, false, &version), 3);
        EXPECT_EQ(Test(name, true, true, &version), 3);
        EXPECT_EQ(version, kSchemaVersion);
        EXPECT_EQ(Contents(name), before);
    }
}

// The first start of a new data folder cut short leaves the server's own
// files half-made, and the server never starts on them again. A folder
// that holds no database holds nothing of the user's: it is made afresh
// and the repository in it. A folder that holds one is left as it is.
namespace {
class HalfMadeDataFolderTest : public StoreTest {
protected:
    HalfMadeDataFolderTest() : StoreTest(true) {}

    std::filesystem::path DataFolder() const
    {
        return std::filesystem::path(Home()) / "velmora.docs" / "datafiles";
    }
    // A made data folder, with its database or without, and one of the
    // server's files cut to a quarter.
    void MakeHalfMade(bool with_database, const char* file)
    {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(DATA_FOLDER_TEMPLATE))
            if (with_database || !entry.is_directory())
                fs::copy(entry.path(), DataFolder() / entry.path().filename(),
                         fs::copy_options::recursive);
        const fs::path cut = DataFolder() / file;
        fs::resize_file(cut, fs::file_size(cut) / 4);
    }
    // Every file of the data folder with its size.
    std::map<std::string, uintmax_t> Files() const
    {
        std::map<std::string, uintmax_t> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder()))
            files[std::filesystem::relative(entry.path(), DataFolder()).string()] =
                entry.is_regular_file() ? entry.file_size() : 0;
        return files;
    }
};
class HalfMadeServerFileTest : public HalfMadeDataFolderTest,
                               public ::testing::WithParamInterface<const char*> {};
}  // namespace

TEST_P(HalfMadeServerFileTest, WithoutADatabaseTheFolderIsMadeAfreshAndLoggedInto)
{
    MakeHalfMade(false, GetParam());
    std::string version = kSchemaVersion;
    EXPECT_EQ(Test(kDatabase, true, false, &version), 2);
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "in a folder made afresh", "plain", false,
                              FixedNow),
              0);
}

TEST_F(HalfMadeDataFolderTest, WithADatabaseNothingIsRemoved)
{
    MakeHalfMade(true, "ibdata1");
    const auto before = Files();
    std::string version = kSchemaVersion;
    EXPECT_EQ(Test(kDatabase, true, false, &version), 1);
    auto after = Files();
    after.erase("lodestore.lock");
    // What the server's failed start may have added or grown is no loss.
    for (const auto& [name, size] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(name));
        EXPECT_GE(after[name], size);
    }
}

INSTANTIATE_TEST_SUITE_P(CutFile, HalfMadeServerFileTest,
                         ::testing::Values("ibdata1", "ib_logfile0"),
                         [](const auto& info) {
                             return std::string(info.param) == "ibdata1" ? "SystemFile"
                                                                         : "RedoLog";
                         });
