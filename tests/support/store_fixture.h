// Store tests load the built Lodestore.so with dlopen, as the program does,
// and run it against the real embedded server in a fresh home folder.
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lodestore.h"
#include "temp_dir.h"

namespace testsupport {

// The plug-in's handle, loaded once per process and never unloaded: the
// embedded server's threads live in it.
void* PluginHandle();

// The export of that name, or null.
void* FindExport(const char* name);

template <typename Fn>
Fn* Export(const char* name)
{
    void* symbol = FindExport(name);
    if (!symbol)
        ADD_FAILURE() << "Lodestore.so does not export " << name;
    return reinterpret_cast<Fn*>(symbol);
}

// STORE(GetStatistics)(...) calls an export through its interface type.
#define STORE(name) ::testsupport::Export<name##Fn>(#name)

// A fixed clock for the exports that take the now callback.
void FixedNow(char* buffer);
inline constexpr const char* kFixedNow = "20261214101500";

// Rows as text; NULL reads as "NULL".
using Table = std::vector<std::vector<std::string>>;

class StoreTest : public ::testing::Test {
protected:
    static constexpr const char* kDatabase = "velmora_test";

    // The home's data folder starts as a copy of one the server made and
    // flushed before, with kDatabase created in it (see tests/CMakeLists.txt),
    // which saves seconds per test; with newDataFolder it starts empty, for
    // the tests of what the server does on a folder of its own making and
    // of a repository's creation.
    explicit StoreTest(bool newDataFolder = false)
        : m_newDataFolder(newDataFolder)
    {
    }

    void SetUp() override;
    void TearDown() override;

    // TestConnection with the arguments the login road passes; the version
    // text is in and out.
    int Test(const std::string& database, bool test_only, bool create, std::string* version,
             const std::string& base_folder = {});
    int TestAs(const std::string& database, const std::string& user, const std::string& password,
               bool test_only, bool create, std::string* version,
               const std::string& base_folder = {});
    // Creates (when missing) and opens the test's database as a login does.
    void OpenRepository(const std::string& database = kDatabase);

    // A connection of the test's own, on the given database, for seeding and
    // inspecting rows.
    MYSQL* Db(const std::string& database = kDatabase);
    void Exec(const std::string& sql);
    Table Select(const std::string& sql);
    int64_t Count(const std::string& sql);

    // Makes one kind of write ("insert", "update", "delete") to a table fail,
    // for every row or for the rows that match condition (with new. or old.),
    // until AllowWrites.
    void RefuseWrites(const std::string& write, const std::string& table,
                      const std::string& condition = {});
    void AllowWrites();
    // Uploads body to the root topic as the program's background upload
    // does: the upload's status (0 stored), and the new document's id in
    // *stored, 0 when it was not stored.
    int UploadToRoot(const std::string& title, const std::string& body,
                     int64_t* stored = nullptr);
    // Every row of the topic map's tables and the users' shortcuts, each
    // named by its table, in a fixed order: what a failed call must leave as
    // it found it.
    Table MapRows();

    std::string Home() const { return m_home.path().string(); }
    static std::string PluginDir() { return LODESTORE_PLUGIN_DIR; }

private:
    bool m_newDataFolder;
    TempDir m_home;
    MYSQL* m_db = nullptr;
    std::string m_dbName;
};

}  // namespace testsupport
