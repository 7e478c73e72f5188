// Starting and stopping the embedded server, opening the main and worker
// connections, and the small server-level exports.
#include "server.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <thread>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "exports.h"
#include "password.h"
#include "repository_lock.h"
#include "schema_update.h"

namespace lodestore {

namespace {

// mysql_library_init may keep pointers into its argument vector for the life
// of the process, so every vector handed to it stays allocated.
std::deque<std::vector<std::string>> g_ServerArgumentStore;
std::deque<std::vector<char*>> g_ServerArgumentPointers;
const char* g_ServerGroups[] = {"embedded", nullptr};
// Guards the two stores, the start itself, the repository lock and
// g_MarkedFolder.
std::mutex g_ServerStartMutex;
// The data folder this process started the server on while the mark of its
// first start stands; empty otherwise.
std::string g_MarkedFolder;

enum class ServerStart { Running, InUse, NoRoom, Failed };

// The room the server takes on the data folder's disk to start: its
// temporary tablespace, which grows by one step at the start, and recovery
// files (10 MiB measured), and in a new data folder its system file and
// redo log too, with a repository made in them (31 MiB measured).
constexpr uint64_t kStartRoom = 12 << 20;
constexpr uint64_t kNewFolderRoom = 32 << 20;

std::string DataFolder(const std::string& home_folder)
{
    return home_folder + "/velmora.docs/datafiles";
}

// What must be freed on the disk holding folder before a start that takes
// start_room is followed by writes that go through; 0 when it has that room
// or its room cannot be read.
uint64_t RoomToFree(const std::string& folder, uint64_t start_room)
{
    const uint64_t needed = start_room + RoomKeptForWrites();
    const std::optional<uint64_t> free_room = FreeRoomOnDisk(folder);
    return free_room && *free_room < needed ? needed - *free_room : 0;
}

// Beside the lock, the mark of a data folder whose first start is not
// through: the server's files in it may be half-made, and a server never
// starts on those again.
constexpr const char* kLockFile = "lodestore.lock";
constexpr const char* kFirstStartMark = "lodestore.first-start";

// A file or folder of our own on the disk; never one of the server's files
// (see FileSystemSynced).
bool Synced(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool synced = fsync(file) == 0;
    close(file);
    return synced;
}

// The names in the data folder beside the lock and the mark; nothing when
// it cannot be read.
std::optional<std::vector<std::string>> FolderEntries(const std::string& data_folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(data_folder, error), end;
         !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (name != kLockFile && name != kFirstStartMark)
            names.push_back(std::move(name));
    }
    if (error)
        return std::nullopt;
    return names;
}

// Everything written on the folder's file system so far reaches the disk,
// through a descriptor of the folder alone: closing a descriptor of a file
// drops every record lock this process holds on it, and the server's own
// lock on its system file keeps a second server off the live files.
bool FileSystemSynced(const std::string& folder)
{
    const int file = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool synced = syncfs(file) == 0;
    close(file);
    return synced;
}

// A first start makes no folder while its mark stands (the repository is
// made once it has gone): a marked folder holding one holds what the user
// put there, a repository brought back, and nothing in it is half-made.
bool HoldsAFolder(const std::string& data_folder, const std::vector<std::string>& names)
{
    // One that cannot be looked at counts as the user's too.
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        std::error_code error;
        return std::filesystem::is_directory(data_folder + "/" + name, error) || error;
    });
}

// The mark, written through to the disk with its name, so that a start cut
// short at any point afterwards finds it.
bool WriteFirstStartMark(const std::string& data_folder)
{
    const std::string path = data_folder + "/" + kFirstStartMark;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    const bool written = fsync(file) == 0;
    close(file);
    return written && Synced(data_folder);
}

bool RemoveFirstStartMark(const std::string& data_folder)
{
    const std::string path = data_folder + "/" + kFirstStartMark;
    if (unlink(path.c_str()) != 0)
        return errno == ENOENT;
    return Synced(data_folder);
}

// The files of a first start cut short, moved whole into a new folder beside
// the data folder, named for what they are and when: the user may have put
// a file of their own there since, and nothing is ever deleted. False when
// one could not be moved; the rest then stay where they are.
bool SetAsideHalfMadeFiles(const std::string& data_folder,
                           const std::vector<std::string>& names)
{
    if (names.empty())
        return true;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local);
    const std::string name = data_folder + ".first-start-cut-short-" + stamp;
    std::string aside = name;
    for (int n = 2; mkdir(aside.c_str(), 0700) != 0; ++n) {
        if (errno != EEXIST || n > 1000)
            return false;
        aside = name + "-" + std::to_string(n);
    }
    for (const std::string& entry : names)
        if (std::rename((data_folder + "/" + entry).c_str(), (aside + "/" + entry).c_str()) != 0)
            return false;
    std::fprintf(stderr, "Lodestore: the files of a first start cut short were moved to %s\n",
                 aside.c_str());
    return Synced(aside) && Synced(data_folder);
}

MYSQL* ConnectEmbeddedHere();

// A new system file holds its first pages only in the redo log until they
// are flushed, and a crash before that leaves a data folder that never
// starts again; so a new one is written out whole before it is used.
// Whether every page reached the disk.
bool FlushNewDataFolder()
{
    bool flushed = false;
    OnServerThread([&flushed] {
        MYSQL* handle = ConnectEmbeddedHere();
        if (!handle)
            return;
        auto run = [handle](const char* sql) { return mysql_query(handle, sql) == 0; };
        auto dirty_pages = [handle]() -> int64_t {
            if (mysql_query(handle, "show global status like 'Innodb_buffer_pool_pages_dirty'"))
                return -1;
            MYSQL_RES* result = mysql_store_result(handle);
            MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
            const int64_t pages = row && row[1] ? std::strtoll(row[1], nullptr, 10) : -1;
            if (result)
                mysql_free_result(result);
            return pages;
        };
        if (run("set global innodb_max_dirty_pages_pct = 0")) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            int64_t pages;
            while ((pages = dirty_pages()) > 0 && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            flushed = pages == 0;
            if (!run("set global innodb_max_dirty_pages_pct = default"))
                flushed = false;
        }
        mysql_close(handle);
    });
    return flushed;
}

// Ends the first start of the folder the server runs on: its pages flushed
// and its system file and redo log on the disk, then the mark removed.
// False, the mark kept, when any of that fails. Caller holds
// g_ServerStartMutex.
bool EndFirstStart(const std::string& data_folder)
{
    return FlushNewDataFolder() && FileSystemSynced(data_folder) &&
           RemoveFirstStartMark(data_folder);
}

// On NoRoom, *room_to_free tells what the disk lacks.
ServerStart StartServer(const std::string& home_folder, const std::string& base_folder,
                        uint64_t* room_to_free)
{
    std::lock_guard lock(g_ServerStartMutex);
    switch (CurrentServerState()) {
    case ServerState::Running: return ServerStart::Running;
    case ServerState::Ended: return ServerStart::Failed;  // a second start after the end crashes
    case ServerState::NotStarted: break;
    }
    const std::string data_folder = DataFolder(home_folder);
    switch (LockRepository(data_folder)) {
    case RepositoryLock::Held: break;
    case RepositoryLock::InUse: return ServerStart::InUse;
    case RepositoryLock::Failed: return ServerStart::Failed;
    }
    // Only under the lock: another process may be making this folder.
    // A first start cut short is set aside and made again; a folder without
    // the mark, or holding what the user put there, is never changed here.
    std::error_code error;
    const bool marked = std::filesystem::exists(data_folder + "/" + kFirstStartMark, error);
    if (error)
        return ServerStart::Failed;
    std::optional<std::vector<std::string>> entries = FolderEntries(data_folder);
    if (!entries)
        return ServerStart::Failed;
    if (marked && !HoldsAFolder(data_folder, *entries)) {
        if (!SetAsideHalfMadeFiles(data_folder, *entries))
            return ServerStart::Failed;
        entries->clear();
    }
    if (entries->empty() && !marked && !WriteFirstStartMark(data_folder))
        return ServerStart::Failed;
    const bool fresh = !std::filesystem::exists(data_folder + "/ibdata1");
    const uint64_t start_room = fresh ? kNewFolderRoom : kStartRoom;
    // A start that fails cannot be tried again in this process; on a disk
    // that has not the room for it the start is not tried, and a later
    // attempt starts once room is freed. A new data folder is followed at
    // once by the repository's creation, whose writes need their room kept
    // too: without it the creation would be refused half-way.
    const uint64_t gate = fresh ? start_room + RoomKeptForWrites() : start_room;
    if (const std::optional<uint64_t> free_room = FreeRoomOnDisk(data_folder);
        free_room && *free_room < gate) {
        *room_to_free = RoomToFree(data_folder, start_room);
        return ServerStart::NoRoom;
    }
    auto& args = g_ServerArgumentStore.emplace_back(std::vector<std::string>{
        "embedded",
        "--defaults-file=" + base_folder + "/my.ini",
        "--datadir=" + data_folder,
        "--language=" + base_folder,
    });
    auto& argv = g_ServerArgumentPointers.emplace_back();
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (mysql_library_init(static_cast<int>(args.size()), argv.data(),
                           const_cast<char**>(g_ServerGroups)) != 0) {
        *room_to_free = RoomToFree(data_folder, start_room);
        return *room_to_free > 0 ? ServerStart::NoRoom : ServerStart::Failed;
    }
    SetServerState(ServerState::Running);
    SetDataFolder(data_folder);
    // Through: the folder starts again whatever befalls it now. Should its
    // mark stay, the repository's opening tries again or fails.
    g_MarkedFolder = (fresh || marked) && !EndFirstStart(data_folder) ? data_folder : std::string();
    return ServerStart::Running;
}

// Whether the first start of the folder the server runs on is through,
// ending it now if it is not yet.
bool FirstStartEnded()
{
    std::lock_guard lock(g_ServerStartMutex);
    if (g_MarkedFolder.empty())
        return true;
    if (!EndFirstStart(g_MarkedFolder))
        return false;
    g_MarkedFolder.clear();
    return true;
}

// A new client handle connected to the running server, or null; made on
// the calling thread.
MYSQL* ConnectEmbeddedHere()
{
    EnsureThreadInit();
    MYSQL* handle = mysql_init(nullptr);
    if (!handle)
        return nullptr;
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(handle, nullptr, nullptr, nullptr, "information_schema", 0, nullptr,
                            0)) {
        mysql_close(handle);
        return nullptr;
    }
    return handle;
}

// The same on the thread that sends the statements.
MYSQL* ConnectEmbedded()
{
    MYSQL* connected = nullptr;
    OnServerThread([&connected] { connected = ConnectEmbeddedHere(); });
    return connected;
}

// Whether the database is listed, compared byte for byte; nothing when the
// list cannot be read.
std::optional<bool> DatabaseExists(Connection& connection, const std::string& name)
{
    auto rows = connection.Query("SHOW DATABASES;");
    if (!rows)
        return std::nullopt;
    while (rows->Next())
        if (rows->Text(0) == name)
            return true;
    return false;
}

std::string Backquoted(const std::string& name) { return "`" + name + "`"; }

// The tables the server lists in the database, by their .frm files;
// nothing when the list cannot be read. Names that differ in case are
// different databases: the second comparison is byte for byte.
std::optional<std::set<std::string>> ListedTables(Connection& connection, const std::string& name)
{
    const std::string schema = Quoted(connection, name);
    return TableNames(connection, "select table_name from information_schema.tables where "
                                  "table_schema = " + schema + " and binary table_schema = " +
                                  schema);
}

// Whether the database holds a version table, which a repository's
// creation makes last; nothing when that cannot be read.
std::optional<bool> HoldsVersionTable(Connection& connection, const std::string& name)
{
    const std::optional<std::set<std::string>> tables = ListedTables(connection, name);
    if (!tables)
        return std::nullopt;
    return tables->count("version") > 0;
}

// A name as InnoDB's dictionary writes it: every character but a letter,
// a digit and '_' as '@' and four hex digits (database names here are
// ASCII; any other name then matches nothing, and counts as unlisted).
std::string DictionaryName(const std::string& name)
{
    std::string written;
    for (const unsigned char c : name) {
        if (std::isalnum(c) || c == '_') {
            written += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "@%04x", c);
            written += code;
        }
    }
    return written;
}

// Whether InnoDB holds a table under the database name that the server
// cannot list: its .frm file gone, or the database's whole folder. Its rows
// are still there, and a drop or a creation under that name would meet
// them. Nothing when that cannot be read, which the caller must take as so.
std::optional<bool> HoldsUnlistedTables(Connection& connection, const std::string& name)
{
    const std::optional<std::set<std::string>> listed = ListedTables(connection, name);
    if (!listed)
        return std::nullopt;
    std::set<std::string> tables;
    for (const std::string& table : *listed)
        tables.insert(DictionaryName(table));
    const std::string prefix = DictionaryName(name) + "/";
    auto held = connection.Query(
        "select substr(name, " + std::to_string(prefix.size() + 1) +
        ") from information_schema.innodb_sys_tables where left(name, " +
        std::to_string(prefix.size()) + ") = binary " + Quoted(connection, prefix));
    if (!held)
        return std::nullopt;
    while (held->Next()) {
        const std::string table = held->Text(0);
        // A full-text index's own tables, named for its table's id, are
        // never listed; their table is.
        const bool index_table = table.starts_with("FTS_") && table.size() > 21 &&
                                 table[20] == '_' &&
                                 std::all_of(table.begin() + 4, table.begin() + 20,
                                             [](unsigned char c) { return std::isxdigit(c); });
        if (!index_table && !tables.count(table))
            return true;
    }
    return false;
}

// The last association the creation script makes (the class link of
// "Event"); the user's own come after it.
constexpr int64_t kLastScriptAssociation = 23;

// Whether a database without a version table holds anything the creation
// script does not make there: a table of another name, or a row beyond the
// script's own in one of its tables (a creation cut short at any statement
// holds a part of those rows, nothing else). The script's user never logged
// in, and its topics were never changed. Nothing when that cannot be read,
// which the caller must take as the user's.
std::optional<bool> HoldsUsersRows(Connection& connection, const std::string& name)
{
    const std::string topic = " > " + Id(NodeIdFirstUserTopic);
    const std::string assoc = " > " + Id(kLastScriptAssociation);
    // The rows of each script table that are not the script's.
    const std::pair<const char*, std::string> beyond_script[] = {
        // A cut creation's next topic or link takes a built-in id: the
        // script's own are told apart by what they hold too.
        {"node", "node_id" + topic + " or user_id <> 1 or group_id <> 1 or rights <> 'wrr' or "
                 "date_cre = '' or date_upd <> date_cre"},
        {"association", "assoc_id" + assoc + " or assoc_type not in (" +
                            Id(NodeIdSubTopicType) + ", " + Id(NodeIdClassLinkType) + ")"},
        {"assoc_member", "assoc_id" + assoc + " or member_id" + topic + " or role_id" + topic},
        {"assoc_scope", "assoc_id" + assoc + " or scope_id" + topic},
        {"node_scope", "node_id" + topic + " or scope_id" + topic},
        {"doc_scope", "true"},
        {"documents", "true"},
        {"node_doc", "true"},
        {"properties", "true"},
        {"user", "user_id <> 1 or lastlogin is not null"},
        {"groups", "group_id <> 1"},
        {"user_group", "user_id <> 1 or group_id <> 1"},
        {"calendar", "true"},
        {"event_calendar", "true"},
        {"recurrence", "true"},
    };
    const std::optional<std::set<std::string>> tables = ListedTables(connection, name);
    if (!tables)
        return std::nullopt;
    for (const std::string& table : *tables) {
        const auto known = std::find_if(std::begin(beyond_script), std::end(beyond_script),
                                        [&table](const auto& t) { return table == t.first; });
        if (known == std::end(beyond_script))
            return true;
        const auto rows = connection.QueryInt("select exists (select 1 from " + Backquoted(name) +
                                              "." + Backquoted(table) + " where " +
                                              known->second + ")");
        if (!rows || *rows != 0)
            return rows ? std::optional<bool>(true) : std::nullopt;
    }
    return false;
}

// Runs the creation script one line at a time. Blank lines and comment lines
// are skipped; any other line that fails ends the run.
enum class ScriptOutcome { Done, Missing, Failed };
ScriptOutcome RunCreationScript(Connection& connection, const std::string& path)
{
    std::ifstream script(path, std::ios::binary);
    if (!script)
        return ScriptOutcome::Missing;
    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0 || line[first] == '#')
            continue;
        if (!connection.Run(line))
            return ScriptOutcome::Failed;
    }
    return ScriptOutcome::Done;
}

// The rest of a TestConnection on the running server.
int OpenRepository(const std::string& name, const char* user, const char* password,
                   std::string* expected_version, std::string* further, bool test_only,
                   const std::string* password_prefix, bool create_if_missing,
                   const std::string& base_folder)
{
    Connection& connection = MainConnection();
    MYSQL* handle = ConnectEmbedded();
    if (!handle) {
        connection.Close();
        return 1;
    }
    connection.Attach(handle);

    auto exists = DatabaseExists(connection, name);
    if (!exists) {
        connection.Close();
        return 1;
    }
    // A creation cut short (a full disk, a kill) leaves a database without
    // a version table: no repository, which is made again like a missing
    // one. A database without one that holds the user's rows is never
    // dropped: it is a repository that cannot be opened.
    bool half_made = false;
    if (*exists) {
        const auto made = HoldsVersionTable(connection, name);
        if (!made) {
            connection.Close();
            return 1;
        }
        if (!*made) {
            const auto users = HoldsUsersRows(connection, name);
            if (!users || *users) {
                connection.Close();
                return 3;
            }
            half_made = true;
        }
    }
    if (!*exists || half_made) {
        // Tables InnoDB still holds under the name are the user's rows,
        // whatever the server lists: nothing is dropped or made over them.
        const auto unlisted = HoldsUnlistedTables(connection, name);
        if (!unlisted || *unlisted) {
            connection.Close();
            return 3;
        }
        if (!create_if_missing)
            return 2;
        if ((half_made && !connection.Run("drop database " + Backquoted(name) + ";")) ||
            !connection.Run("create database " + Backquoted(name) +
                            " character set utf8mb4 collate " + kCollation + ";") ||
            !connection.Run("use " + Backquoted(name) + ";")) {
            connection.Close();
            return 1;
        }
        if (RunCreationScript(connection, base_folder + "/initMysqldb.sql") != ScriptOutcome::Done) {
            // A half-made repository would later pass for an old one; drop it
            // so that the next attempt starts clean.
            connection.Run("drop database " + Backquoted(name) + ";");
            connection.Run("use information_schema;");
            return 4;
        }
    } else if (!connection.Run("use " + Backquoted(name) + ";")) {
        connection.Close();
        return 1;
    }

    auto rows = connection.Query("select * from version");
    if (!rows || rows->Count() != 1) {
        connection.Close();
        return 3;
    }
    rows->Next();
    std::string found = rows->Text(0);
    if (found != *expected_version) {
        *expected_version = found;
        return 3;
    }
    if (test_only) {
        connection.Close();
        return 0;
    }
    // The last call of a login: the account must be ours.
    int64_t user_id = 0;
    std::string secret = (password_prefix ? *password_prefix : std::string()) + (password ? password : "");
    int account = AuthenticateUser(connection, user ? user : "", secret, &user_id);
    explicit_bzero(secret.data(), secret.size());
    if (account != 0) {
        connection.Close();
        return account;
    }
    const std::vector<RenamedUser> renamed = UpdateSchemaOnOpen(connection);
    if (further) {
        further->clear();
        for (const RenamedUser& user : renamed)
            *further += user.before + "\t" + user.after + "\n";
    }
    SetLoggedInUser(user_id);
    return 0;
}

}  // namespace

bool IsSafeDatabaseName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '$' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string ReadServerVariable(const std::string& name)
{
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return name;
    auto rows = MainConnection().Query("select @@" + name);
    if (!rows || !rows->Next())
        return name;
    return rows->Text(0);
}

}  // namespace lodestore

using namespace lodestore;

LODESTORE_EXPORT int TestConnection(const char* database, const char*, const char* user,
                                    const char* password,
                                    std::string* expected_version, std::string* further,
                                    bool test_only,
                                    const std::string* password_prefix, std::string,
                                    std::string home_folder,
                                    bool create_if_missing, std::string base_folder)
{
    const std::string name = database ? database : "";
    if (!IsSafeDatabaseName(name) || !expected_version)
        return 1;
    uint64_t room_to_free = 0;
    const auto no_room = [further, &room_to_free] {
        if (further)
            *further = std::to_string(room_to_free);
        return 6;
    };
    switch (StartServer(home_folder, base_folder, &room_to_free)) {
    case ServerStart::Running: break;
    case ServerStart::InUse: return 5;
    case ServerStart::NoRoom: return no_room();
    case ServerStart::Failed: return 1;
    }

    // The server starts on the calling thread; the rest is one hand-over.
    const int result = OnServer([&] {
        // No repository is made or written under the mark, which a later
        // start would take for a first start cut short.
        if (!FirstStartEnded())
            return 1;
        return OpenRepository(name, user, password, expected_version, further, test_only,
                              password_prefix, create_if_missing, base_folder);
    });
    // A repository that could not be made, brought up to date or opened
    // because a write found the disk full.
    if (result != 0 && result != 2 && TakeDiskFull()) {
        room_to_free = RoomToFree(DataFolder(home_folder),
                                  create_if_missing ? kNewFolderRoom : kStartRoom);
        if (room_to_free > 0)
            return no_room();
    }
    return result;
}

LODESTORE_EXPORT void ShutdownEmbeddedServer()
{
    WorkerConnection().Close();
    MainConnection().Close();
    std::lock_guard lock(g_ServerStartMutex);
    if (CurrentServerState() == ServerState::Running) {
        EndServerThread();
        mysql_library_end();
        SetServerState(ServerState::Ended);
    }
}

LODESTORE_EXPORT int WasDiskFull() { return TakeDiskFull() ? 1 : 0; }

LODESTORE_EXPORT int KeepAlive(int64_t* wait_timeout)
{
    LODESTORE_ON_SERVER_THREAD(KeepAlive, wait_timeout);
    int64_t value = 0;
    int result = 1;
    if (MainConnection().IsOpen()) {
        std::string text = ReadServerVariable("wait_timeout");
        if (text != "wait_timeout") {
            value = std::strtoll(text.c_str(), nullptr, 10);
            result = 0;
        }
    }
    if (wait_timeout)
        *wait_timeout = value;
    return result;
}

LODESTORE_EXPORT void Mysql_Real_Escape(char* text, int length)
{
    if (!text || length < 0)
        return;
    std::string escaped = MainConnection().Escape(std::string_view(text, length));
    std::memcpy(text, escaped.c_str(), escaped.size() + 1);
}

LODESTORE_EXPORT void GetStatistics(int64_t* users, int64_t* memberships, int64_t* admins,
                                    int64_t* topics, int64_t* documents, int64_t* associations,
                                    int64_t* scopes, int64_t* roles, int64_t* assoc_types,
                                    int64_t* class_memberships)
{
    LODESTORE_ON_SERVER_THREAD(GetStatistics, users, memberships, admins, topics, documents,
                               associations, scopes, roles, assoc_types, class_memberships);
    Connection& c = MainConnection();
    auto count = [&c](int64_t* out, const std::string& sql) {
        if (!out)
            return;
        if (auto value = c.QueryInt(sql))
            *out = *value;
    };
    auto subclassesOf = [](int64_t cls) {
        return "select count(*) from association as t1 , assoc_member as t2 where t2.member_id = " +
               std::to_string(cls) + " and t2.role_id = " + std::to_string(NodeIdClassRole) +
               " and t1.assoc_id = t2.assoc_id and t1.assoc_type = " +
               std::to_string(NodeIdClassLinkType);
    };
    count(users, "select count(*) from user");
    count(memberships, "select count(*) from user_group");
    count(admins, "select count(*) from user where admin=1");
    count(topics, "select count(*) from node");
    count(documents, "select count(*) from documents where doctype != 'note'");
    count(associations, "select count(*) from association");
    count(scopes, subclassesOf(NodeIdScopeClass));
    count(roles, subclassesOf(NodeIdRoleClass));
    count(assoc_types, subclassesOf(NodeIdAssocTypeClass));
    count(class_memberships,
          "select count(*) from assoc_member as t1, association as t2 where t1.role_id = " +
              std::to_string(NodeIdClassRole) +
              " and t1.assoc_id = t2.assoc_id and t2.assoc_type = " +
              std::to_string(NodeIdClassLinkType));
}

LODESTORE_EXPORT int NewThreadedDbConnection(const char* database, const char*, const char*,
                                             const char*, std::string, std::string, std::string)
{
    const std::string name = database ? database : "";
    if (CurrentServerState() != ServerState::Running)
        return 1;
    if (!IsSafeDatabaseName(name))
        return 2;
    Connection& connection = WorkerConnection();
    MYSQL* handle = ConnectEmbedded();
    if (!handle)
        return 1;
    connection.Attach(handle);
    auto exists = DatabaseExists(connection, name);
    if (!exists || !*exists) {
        connection.Close();
        return exists ? 2 : 1;
    }
    if (!connection.Run("use " + Backquoted(name) + ";")) {
        connection.Close();
        return 1;
    }
    return 0;
}

LODESTORE_EXPORT int CloseThreadedDbConnection()
{
    WorkerConnection().Close();
    EndThread();
    return 0;
}
