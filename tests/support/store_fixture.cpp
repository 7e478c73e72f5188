/*
 * Loads the store plug-in once per process, finds its exports by name, and gives store tests a
 * fresh home folder, logins as the program makes them, and a MySQL connection of the test's own
 * for seeding and reading rows. SetUp must run before any export is called, and OpenRepository
 * before Db: the plug-in starts the embedded server, and the test's connection joins it. TearDown
 * closes that connection before it shuts the server down, and records the shutdown so that a later
 * test in the same process stops at once. Helpers make writes fail through a trigger and snapshot
 * the map's tables for before-and-after comparisons.
 */
#include "store_fixture.h"

#include "built_as_program.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

void* PluginHandle()
{
    // A function-local static is set up once, so a failed load is reported once, in the first test
    // that asks; later calls return the null handle without a new failure.
    static void* handle = [] {
        std::string path = std::string(LODESTORE_PLUGIN_DIR) + "/Lodestore.so";
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!h)
            ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        return h;
    }();
    return handle;
}

void* FindExport(const char* name)
{
    void* handle = PluginHandle();
    // Null without a dlsym call when the plug-in did not load, so the STORE macro reports the
    // export as missing instead of crashing.
    return handle ? dlsym(handle, name) : nullptr;
}

// The buffer must hold the 14 characters of kFixedNow and its terminator, 15 bytes.
void FixedNow(char* buffer) { std::strcpy(buffer, kFixedNow); }

namespace {

// Set once a test has shut the embedded server down: it cannot start again
// in this process.
bool g_ServerShutDown = false;

}  // namespace

void StoreTest::SetUp()
{
    // Thrown, not failed: the fixtures built on this one would go on with
    // their own set-up, and their first statement would crash the process.
    if (g_ServerShutDown)
        throw std::runtime_error(
            "an earlier test of this process shut the embedded server down, and it cannot start "
            "again: run each store test in its own process (ctest does; by hand, give "
            "--gtest_filter one test)");
    // An ASSERT here ends only SetUp; the test body still runs, but every export it asks for is
    // null and reported.
    ASSERT_NE(PluginHandle(), nullptr);
    const std::filesystem::path data = m_home.path() / "velmora.docs" / "datafiles";
    std::filesystem::create_directories(data);
    // Without the template (a test binary built on its own) the server
    // makes the folder, only slower. Fixtures that set up twice copy once.
    if (!m_newDataFolder && std::filesystem::is_directory(DATA_FOLDER_TEMPLATE) &&
        std::filesystem::is_empty(data))
        std::filesystem::copy(DATA_FOLDER_TEMPLATE, data, std::filesystem::copy_options::recursive);
}

void StoreTest::TearDown()
{
    if (m_db)
        mysql_close(m_db);
    // Reset even when already null, so a second TearDown or a later Db call cannot reuse a closed
    // handle.
    m_db = nullptr;
    if (auto* shutdown = STORE(ShutdownEmbeddedServer)) {
        shutdown();
        // Set only when the export was found and called; a missing export is reported by STORE and
        // leaves the flag false.
        g_ServerShutDown = true;
    }
}

int StoreTest::Test(const std::string& database, bool test_only, bool create, std::string* version,
                    const std::string& base_folder)
{
    // The login road tests with the test account first and logs in last;
    // single-user connections log in as the built-in account.
    std::string user = test_only ? "quandrilpox" : "mhwarirw_vdkm";
    std::string password = test_only ? "quandrilpox" : kSingleUserAccount;
    return TestAs(database, user, password, test_only, create, version, base_folder);
}

int StoreTest::TestAs(const std::string& database, const std::string& user,
                      const std::string& password, bool test_only, bool create,
                      std::string* version, const std::string& base_folder)
{
    std::string further;
    std::string prefix;
    // further and prefix are outputs the tests do not read; an empty base_folder falls back to the
    // plug-in's folder.
    return STORE(TestConnection)(database.c_str(), "", user.c_str(), password.c_str(), version,
                                 &further, test_only, &prefix, "/", Home(), create,
                                 base_folder.empty() ? PluginDir() : base_folder);
}

void StoreTest::OpenRepository(const std::string& database)
{
    std::string version = kSchemaVersion;
    // A first test-only probe; a status of 2 is taken as the database being absent, and the probe
    // is repeated with create on.
    int first = Test(database, true, false, &version);
    if (first == 2)
        ASSERT_EQ(Test(database, true, true, &version), 0);
    else
        ASSERT_EQ(first, 0);
    // The version is in and out, so it is reset before the real login; otherwise the value the
    // last call returned would be passed in.
    version = kSchemaVersion;
    ASSERT_EQ(Test(database, false, false, &version), 0);
}

MYSQL* StoreTest::Db(const std::string& database)
{
    if (m_db && m_dbName == database)
        return m_db;
    // One connection at a time: asking for another database closes the open one first.
    if (m_db)
        mysql_close(m_db);
    // Only ever after the plug-in has started the server: mysql_init would
    // otherwise start it with the library's defaults.
    m_db = mysql_init(nullptr);
    if (!m_db) {
        ADD_FAILURE() << "the embedded server is not running";
        return nullptr;
    }
    // utf8mb4, so names and bodies holding any Unicode characters reach the tables byte for byte.
    mysql_options(m_db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m_db, nullptr, nullptr, nullptr, database.c_str(), 0, nullptr, 0)) {
        ADD_FAILURE() << "test connection: " << mysql_error(m_db);
        mysql_close(m_db);
        // Left null on failure, so the next Db call tries to connect again instead of using a
        // half-opened handle.
        m_db = nullptr;
        return nullptr;
    }
    m_dbName = database;
    return m_db;
}

void StoreTest::Exec(const std::string& sql)
{
    MYSQL* db = Db(m_dbName.empty() ? kDatabase : m_dbName);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(mysql_real_query(db, sql.data(), sql.size()), 0) << sql << ": " << mysql_error(db);
    // Any result is read and freed so the next query on this connection does not fail as out of
    // sync.
    if (MYSQL_RES* r = mysql_store_result(db))
        mysql_free_result(r);
}

Table StoreTest::Select(const std::string& sql)
{
    Table table;
    MYSQL* db = Db(m_dbName.empty() ? kDatabase : m_dbName);
    if (!db)
        return table;
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) {
        ADD_FAILURE() << sql << ": " << mysql_error(db);
        return table;
    }
    MYSQL_RES* r = mysql_store_result(db);
    // A statement that returns no rows, such as an update, gives an empty table, not a failure.
    if (!r)
        return table;
    unsigned columns = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* lengths = mysql_fetch_lengths(r);
        auto& out = table.emplace_back();
        for (unsigned i = 0; i < columns; ++i)
            out.push_back(row[i] ? std::string(row[i], lengths[i]) : "NULL");
    }
    mysql_free_result(r);
    return table;
}

int64_t StoreTest::Count(const std::string& sql)
{
    Table t = Select(sql);
    if (t.empty() || t[0].empty()) {
        ADD_FAILURE() << "no count from " << sql;
        return -1;
    }
    // Only the first column of the first row is read; -1 marks a query that returned no row.
    return std::stoll(t[0][0]);
}

void StoreTest::RefuseWrites(const std::string& write, const std::string& table,
                             const std::string& condition)
{
    const std::string refuse = "signal sqlstate '45000' set message_text = 'refused'";
    // The trigger always has one name, so only one refusal can stand at a time. For example, write
    // delete, table node and condition old.node_id = 5 give a before-delete trigger that signals
    // SQLSTATE 45000 only for that row.
    Exec("create trigger refuse_writes before " + write + " on " + table + " for each row " +
         (condition.empty() ? refuse : "if " + condition + " then " + refuse + "; end if"));
}

// Dropped with if exists, so it also works when no refusal was set.
void StoreTest::AllowWrites() { Exec("drop trigger if exists refuse_writes"); }

int StoreTest::UploadToRoot(const std::string& title, const std::string& body, int64_t* stored)
{
    std::string rights, date;
    int status = -1;
    int64_t id = 0, group = 0, size = 0, limit = 0;
    // Uploads as the built-in account with rights wr-, a size limit of 256 << 20 = 268435456
    // bytes, and FixedNow as the clock, so the stored dates are the same in every run; the other
    // outputs are discarded.
    STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                           256 << 20, NodeIdRoot, body.c_str(), static_cast<int64_t>(body.size()),
                           "txt", title, static_cast<int64_t>(body.size()), &status, false, 0,
                           TopicRecord{}, FixedNow, "(1) ", false, &rights, &id, &group, &size,
                           &date, &limit);
    if (stored)
        *stored = status == 0 ? id : 0;
    return status;
}

Table StoreTest::MapRows()
{
    const std::pair<const char*, const char*> tables[] = {
        {"node", "node_id, name, group_id, user_id, rights, date_cre, date_upd"},
        {"association", "assoc_id, assoc_type"},
        {"assoc_member", "assoc_id, member_id, role_id"},
        {"assoc_scope", "assoc_id, scope_id"},
        {"node_scope", "node_id, scope_id"},
        {"documents", "id, user, group_id, rights, doctype, title, textsearch, date_last_modif"},
        {"node_doc", "id_node, id_doc, inheritable"},
        {"doc_scope", "doc_id, scope_id"},
        {"properties", "node_id, category, name, value, inheritable"},
        {"user", "user_id, shortcuts"},
    };
    Table rows;
    for (const auto& [table, columns] : tables)
        for (auto& row : Select(std::string("select '") + table + "', " + columns + " from " +
                                table + " order by " + columns))
            rows.push_back(std::move(row));
    return rows;
}

}  // namespace testsupport
