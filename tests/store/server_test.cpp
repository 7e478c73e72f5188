#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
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

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Fingerprint(const std::filesystem::path& file)
{
    const std::string bytes = ReadBytes(file);
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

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

// The server's record locks on its files keep a second server off them for
// as long as this process runs, from a new folder's first start on as from
// any other: a child asks for each lock as another process would.
namespace {
class ServerLockTest : public StoreTest, public ::testing::WithParamInterface<bool> {
protected:
    ServerLockTest() : StoreTest(GetParam()) {}
};
}  // namespace

TEST_P(ServerLockTest, TheServersFilesStayLockedThroughTheLoginAndAWrite)
{
    std::string version = kSchemaVersion;
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "a write", "plain", false, FixedNow), 0);
    const auto folder = std::filesystem::path(Home()) / "velmora.docs" / "datafiles";
    for (const char* name : {"ibdata1", "aria_log_control"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock ask{};
            ask.l_type = F_WRLCK;
            ask.l_whence = SEEK_SET;
            const bool held = file >= 0 && fcntl(file, F_GETLK, &ask) == 0 &&
                              ask.l_type != F_UNLCK && ask.l_pid == getppid();
            std::_Exit(held ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not locked by this process";
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, ServerLockTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "ANewOne" : "AnExistingOne";
});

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
    // A check that cannot read a table counts it as the user's.
    Exec("alter table node drop column rights");
    EXPECT_EQ(Test(kDatabase, true, false, &version), 3);
    EXPECT_EQ(Test(kDatabase, true, true, &version), 3);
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

// A data folder's files, each with its size and a hash of its bytes (a
// folder with neither), but for the names given: what a start must leave as
// it found it.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder,
                                                  const std::set<std::string>& excluded = {})
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (!excluded.count(name))
            contents[name] = entry.is_regular_file() ? Fingerprint(entry.path()) : "folder";
    }
    return contents;
}

// The first start of a new data folder cut short (a kill, a power loss, a
// full disk) leaves the server's own files half-made, and the server never
// starts on them again. The folder is marked until its first start is
// through: a marked one is set aside beside it and made afresh, with the
// repository in it. A folder without the mark is never changed.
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
    // A first start of the new folder in a child, killed once until holds
    // (a minute at most): whether the kill came before the start ended.
    bool KillAFirstStartOnce(const std::function<bool()>& until)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return false;
        if (child == 0) {
            std::string version = kSchemaVersion;
            Test(kDatabase, true, true, &version);
            std::_Exit(0);
        }
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!until() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status);
    }
    // What lies beside the data folder in velmora.docs.
    std::vector<std::filesystem::path> Beside() const
    {
        std::vector<std::filesystem::path> beside;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder().parent_path()))
            if (entry.path() != DataFolder())
                beside.push_back(entry.path());
        return beside;
    }
};
class HalfMadeServerFileTest : public HalfMadeDataFolderTest,
                               public ::testing::WithParamInterface<const char*> {};
class UnmarkedFolderTest : public HalfMadeDataFolderTest,
                           public ::testing::WithParamInterface<bool> {};
}  // namespace

TEST_P(HalfMadeServerFileTest, AMarkedFolderIsSetAsideAndMadeAfreshAndLoggedInto)
{
    MakeHalfMade(false, GetParam());
    std::ofstream(DataFolder() / "lodestore.first-start");
    auto cut = FolderContents(DataFolder());
    cut.erase("lodestore.first-start");
    std::string version = kSchemaVersion;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Test(kDatabase, true, false, &version), 2);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "in a folder made afresh", "plain", false,
                              FixedNow),
              0);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "lodestore.first-start"));
    // Every half-made file beside, whole, in a folder that says what it holds.
    const auto beside = Beside();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside[0].filename().string().starts_with("datafiles.first-start-cut-short-"))
        << beside[0];
    EXPECT_EQ(std::filesystem::status(beside[0]).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(FolderContents(beside[0]), cut);
    // The user is told where the files went.
    EXPECT_NE(log.find(beside[0].string()), std::string::npos) << log;
}

// A system file cut short in a folder without the mark, with its database
// or alone: the server cannot start on it, and every file keeps its bytes
// but those the server writes at each start of its own: its temporary
// tablespace, its cache list, its log of unfinished table changes, its lock,
// and the other engine's log and control file.
TEST_P(UnmarkedFolderTest, NothingIsChanged)
{
    MakeHalfMade(GetParam(), "ibdata1");
    const std::set<std::string> runs = {"ibtmp1",         "ib_buffer_pool",    "ddl_recovery.log",
                                        "lodestore.lock", "aria_log_control", "aria_log.00000001"};
    const auto before = FolderContents(DataFolder(), runs);
    std::string version = kSchemaVersion;
    EXPECT_EQ(Test(kDatabase, true, true, &version), 1);
    STORE(ShutdownEmbeddedServer)();
    EXPECT_EQ(FolderContents(DataFolder(), runs), before);
    EXPECT_TRUE(Beside().empty());
}

INSTANTIATE_TEST_SUITE_P(CutFile, HalfMadeServerFileTest,
                         ::testing::Values("ibdata1", "ib_logfile0"),
                         [](const auto& info) {
                             return std::string(info.param) == "ibdata1" ? "SystemFile"
                                                                         : "RedoLog";
                         });
INSTANTIATE_TEST_SUITE_P(CutSystemFile, UnmarkedFolderTest, ::testing::Bool(),
                         [](const auto& info) {
                             return info.param ? "WithADatabase" : "Alone";
                         });

// Rows the server still holds in its system file, though it cannot list
// their database or its tables (the folder moved away by the user, or not
// yet back from a copy): no start deletes or changes them, nothing is
// dropped or made over them even when the user agrees to "Create", and once
// the files are back every row is there. Each start runs in a child of its
// own, as the server starts once per process. The one whose answers are
// checked ends as a killed program would: a clean stop writes the server's
// own bookkeeping into the system file, and its bytes then show only what
// the start and its answers wrote.
namespace {
class MovedAwayTest : public HalfMadeDataFolderTest {
protected:
    // The template again, with a topic of the user's in the repository of
    // that name, made there when it is not the template's.
    int MakeRepositoryWithATopic(const std::string& database = kDatabase)
    {
        std::filesystem::remove_all(DataFolder());
        std::filesystem::copy(DATA_FOLDER_TEMPLATE, DataFolder(),
                              std::filesystem::copy_options::recursive);
        return InChild([this, database] {
            std::string version = kSchemaVersion;
            return (database == kDatabase || Test(database, true, true, &version) == 0) &&
                   Test(database, false, false, &version) == 0 &&
                   mysql_query(Db(database), "insert into node (name, date_cre, date_upd) values "
                                             "('My topic', '20260101000000', '20260101000000')") == 0;
        });
    }
    // The steps in a child process, which starts the server this one never
    // does, and stops it or ends as a killed program would: 0 when they held.
    int InChild(const std::function<bool()>& steps, bool stop = true)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const bool held = steps();
            if (stop)
                TearDown();  // the test's connection closed first
            std::_Exit(held ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};
}  // namespace

TEST_F(MovedAwayTest, NoStartDeletesOrDropsTheRowsTheServerStillHolds)
{
    namespace fs = std::filesystem;
    const fs::path outside = fs::path(Home()) / "moved";
    // Names with characters the server writes otherwise in its file names
    // and its dictionary, and one in upper case, go the first road.
    const struct {
        const char* label;
        std::string database, folder;  // the folder the server keeps it in
        fs::path to;
        std::string file_kind;  // each file of that kind; the folder itself when empty
    } cases[] = {
        {"the folder moved out of the data folder", kDatabase, kDatabase, outside, ""},
        {"the folder renamed in the data folder", kDatabase, kDatabase,
         DataFolder() / "velmora_renamed", ""},
        {"its table files moved away", kDatabase, kDatabase, outside, ".frm"},
        {"a name with '-' moved out", "my-db", "my@002ddb", outside, ""},
        {"a name with '$' moved out", "a$b", "a@0024b", outside, ""},
        {"a name in upper case moved out", "UPPER", "UPPER", outside, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(MakeRepositoryWithATopic(c.database), 0);
        const fs::path repository = DataFolder() / c.folder;
        ASSERT_TRUE(fs::is_directory(repository));
        std::vector<std::pair<fs::path, fs::path>> moved;
        if (c.file_kind.empty()) {
            moved.emplace_back(repository, c.to);
        } else {
            fs::create_directory(c.to);
            for (const auto& entry : fs::directory_iterator(repository))
                if (entry.path().extension() == c.file_kind)
                    moved.emplace_back(entry.path(), c.to / entry.path().filename());
        }
        for (const auto& [from, to] : moved)
            fs::rename(from, to);
        const std::string system_file = Fingerprint(DataFolder() / "ibdata1");
        const std::string database = c.database;
        EXPECT_EQ(InChild([this, database] {
                      std::string version = kSchemaVersion;
                      const int refused = Test(database, true, false, &version);
                      const int created = Test(database, true, true, &version);
                      const bool kept = refused == 3 && created == 3 && version == kSchemaVersion;
                      if (!kept)  // the child's answer is one bit: say which
                          std::fprintf(stderr, "answers %d and %d\n", refused, created);
                      return kept;
                  }, false),
                  0);
        EXPECT_EQ(Fingerprint(DataFolder() / "ibdata1"), system_file);
        EXPECT_TRUE(Beside().empty());
        for (const auto& [from, to] : moved) {
            EXPECT_FALSE(fs::exists(from)) << "made over: " << from;
            fs::remove_all(from);
            fs::rename(to, from);
        }
        EXPECT_EQ(InChild([this, database] {
                      std::string version = kSchemaVersion;
                      return Test(database, false, false, &version) == 0 &&
                             Db(database) &&
                             Count("select count(*) from node where name = 'My topic'") == 1;
                  }),
                  0);
        fs::remove_all(outside);
    }
}

// A user's own files at the top of the data folder, whose names the
// server's files begin with, keep their bytes through a start, with a
// repository made there or opened.
TEST_F(MovedAwayTest, TheUsersOwnFilesInTheDataFolderAreKept)
{
    namespace fs = std::filesystem;
    for (const bool with_database : {true, false}) {
        SCOPED_TRACE(with_database ? "with a database" : "without one");
        ASSERT_EQ(MakeRepositoryWithATopic(), 0);
        if (!with_database)
            fs::remove_all(DataFolder() / kDatabase);
        std::ofstream(DataFolder() / "ib_logfile0.bak") << "the user's copy of a log";
        std::ofstream(DataFolder() / "undo-list.txt") << "the user's list";
        const std::set<std::string> theirs = {"ib_logfile0.bak", "undo-list.txt"};
        std::map<std::string, std::string> before;
        for (const std::string& name : theirs)
            before[name] = ReadBytes(DataFolder() / name);
        const std::string database = with_database ? kDatabase : "velmora_other";
        EXPECT_EQ(InChild([this, database] {
                      std::string version = kSchemaVersion;
                      const int found = Test(database, true, false, &version);
                      return (found == 0 || (found == 2 && Test(database, true, true, &version) == 0)) &&
                             Test(database, false, false, &version) == 0;
                  }),
                  0);
        for (const std::string& name : theirs)
            EXPECT_EQ(ReadBytes(DataFolder() / name), before[name]) << name;
    }
}

// A first start killed as soon as the server's system file appears leaves
// it half-made: the next start sets the half-made files aside beside the
// data folder and makes it afresh, with a repository the user logs into.
TEST_F(HalfMadeDataFolderTest, AFirstStartKilledIsMadeAtTheNextStart)
{
    ASSERT_TRUE(KillAFirstStartOnce([this] {
        return std::filesystem::exists(DataFolder() / "ibdata1");
    })) << "the first start ended before the kill";

    std::string version = kSchemaVersion;
    EXPECT_EQ(Test(kDatabase, true, false, &version), 2);
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "after a kill", "plain", false, FixedNow), 0);
    const auto beside = Beside();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside[0].filename().string().starts_with("datafiles.first-start-cut-short-"));
    EXPECT_TRUE(std::filesystem::exists(beside[0] / "ibdata1"));
}

// A repository the user brings back into a folder whose first start was
// cut short (refused for room, or killed) is the user's, not the half-made
// files of that start: a first start makes no database folder while its
// mark stands. It opens with its topics, nothing set aside, and the mark
// goes once the start is through.
TEST_F(MovedAwayTest, ARepositoryRestoredIntoAMarkedFolderOpensWithItsTopics)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(MakeRepositoryWithATopic(), 0);
    const fs::path backup = fs::path(Home()) / "backup";
    fs::copy(DataFolder(), backup, fs::copy_options::recursive);
    fs::remove(backup / "lodestore.lock");
    fs::remove_all(DataFolder());
    fs::create_directory(DataFolder());
    std::ofstream(DataFolder() / "lodestore.first-start");
    fs::copy(backup, DataFolder(), fs::copy_options::recursive);

    std::string version = kSchemaVersion;
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    Db(kDatabase);
    EXPECT_EQ(Count("select count(*) from node where name = 'My topic'"), 1);
    EXPECT_FALSE(fs::exists(DataFolder() / "lodestore.first-start"));
    EXPECT_TRUE(Beside().empty());
}

// A first start killed just after its mark goes leaves a folder that starts
// again: the mark goes only once the new folder is whole on the disk.
TEST_F(HalfMadeDataFolderTest, AFirstStartKilledJustAfterItsMarkGoesStartsAgain)
{
    const auto mark = DataFolder() / "lodestore.first-start";
    // The mark is written before the server makes its system file.
    bool marked_first = false;
    bool seen = false;
    ASSERT_TRUE(KillAFirstStartOnce([&] {
        const bool mark_there = std::filesystem::exists(mark);
        if (!seen && std::filesystem::exists(DataFolder() / "ibdata1")) {
            seen = true;
            marked_first = mark_there;
        }
        return seen && !mark_there;
    })) << "the first start ended before the kill";
    EXPECT_TRUE(marked_first);

    // The kill may have come inside the repository's creation: then it is
    // made again.
    std::string version = kSchemaVersion;
    const int found = Test(kDatabase, true, false, &version);
    EXPECT_TRUE(found == 0 || found == 2) << found;
    if (found == 2) {
        EXPECT_EQ(Test(kDatabase, true, true, &version), 0);
    }
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "after a kill", "plain", false, FixedNow), 0);
    EXPECT_TRUE(Beside().empty());
}

namespace {
// While set, every syncfs of this process fails as a failing disk's would.
// The plug-in alone calls it (the server syncs file by file), and its calls
// into the C library land here first: -Bsymbolic binds only its own names.
std::atomic<bool> g_RefuseSyncs{false};
std::atomic<int> g_SyncsRefused{0};
}  // namespace

extern "C" int syncfs(int file)
{
    if (g_RefuseSyncs) {
        ++g_SyncsRefused;
        errno = EIO;
        return -1;
    }
    // The call itself: no look-up of the C library's, which a child forked
    // while another thread held the loader's lock could wait for forever.
    return static_cast<int>(syscall(SYS_syncfs, file));
}

// A new folder whose sync fails keeps its mark while the server runs on it,
// and no login makes a repository there, with "Create" or without: the next
// start would take a marked folder holding one for the user's, never for a
// first start cut short. Once the sync goes through, the next login ends
// the first start first, then the repository is made.
TEST_F(HalfMadeDataFolderTest, NoRepositoryIsMadeWhileTheNewFolderCannotBeSynced)
{
    namespace fs = std::filesystem;
    const fs::path mark = DataFolder() / "lodestore.first-start";
    const fs::path repository = DataFolder() / kDatabase;
    std::string version = kSchemaVersion;
    g_RefuseSyncs = true;
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "with Create" : "without");
        EXPECT_EQ(Test(kDatabase, true, create, &version), 1);
        EXPECT_TRUE(fs::exists(mark));
        EXPECT_FALSE(fs::exists(repository)) << "made under the mark";
    }
    g_RefuseSyncs = false;
    ASSERT_GT(g_SyncsRefused, 0) << "the plug-in's sync did not come to this syncfs";

    EXPECT_EQ(Test(kDatabase, true, false, &version), 2);
    EXPECT_FALSE(fs::exists(mark));
    ASSERT_EQ(Test(kDatabase, true, true, &version), 0);
    ASSERT_EQ(Test(kDatabase, false, false, &version), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "once synced", "plain", false, FixedNow), 0);
}

// Another process making the folder holds its lock: a start answers at
// once that the repository is open elsewhere and changes nothing, neither
// marking a new folder nor setting aside a marked one.
TEST_F(HalfMadeDataFolderTest, AFirstStartOfAnotherProcessIsLeftAlone)
{
    namespace fs = std::filesystem;
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "its server's files made, the mark standing" : "a new folder");
        fs::remove_all(DataFolder());
        fs::create_directory(DataFolder());
        if (marked) {
            for (const auto& entry : fs::directory_iterator(DATA_FOLDER_TEMPLATE))
                if (!entry.is_directory())
                    fs::copy(entry.path(), DataFolder() / entry.path().filename());
            std::ofstream(DataFolder() / "lodestore.first-start");
        }
        int ready[2], release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        std::fflush(nullptr);
        const pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            close(ready[0]);
            close(release[1]);
            const int lock = open((DataFolder() / "lodestore.lock").c_str(), O_RDWR | O_CREAT, 0600);
            const char held = lock >= 0 && flock(lock, LOCK_EX) == 0 ? 'y' : 'n';
            char byte;
            if (write(ready[1], &held, 1) == 1)
                while (read(release[0], &byte, 1) > 0) {
                }
            std::_Exit(0);
        }
        close(ready[1]);
        close(release[0]);
        char held = 0;
        EXPECT_EQ(read(ready[0], &held, 1), 1);
        EXPECT_EQ(held, 'y');
        const auto before = FolderContents(DataFolder());
        std::string version = kSchemaVersion;
        EXPECT_EQ(Test(kDatabase, true, false, &version), 5);
        EXPECT_EQ(Test(kDatabase, true, true, &version), 5);
        EXPECT_EQ(FolderContents(DataFolder()), before);
        EXPECT_TRUE(Beside().empty());
        close(release[1]);
        close(ready[0]);
        waitpid(holder, nullptr, 0);
    }
}
