#include "connection.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>

#include "statement_kind.h"

namespace lodestore {

namespace {

std::atomic<ServerState> g_ServerState{ServerState::NotStarted};
// Set when a statement failed because the disk was full; taken by the program.
std::atomic<bool> g_DiskFull{false};

std::mutex g_DataFolderMutex;
std::string g_DataFolder;  // guarded by g_DataFolderMutex

std::string DataFolder()
{
    std::lock_guard lock(g_DataFolderMutex);
    return g_DataFolder;
}

// What a write must leave free on the disk: room for the server to grow
// its other files and write its temporary tables.
constexpr uint64_t kReserveBytes = 8 << 20;

// The free room on the disk that a write of about bytes asks for.
uint64_t RoomOnDiskFor(uint64_t bytes) { return kReserveBytes + 2 * bytes; }

// Whether the server's text names the error number of a full disk.
bool NamesNoSpace(const char* text)
{
    for (const char* marker : {"errno: 28", "Errcode: 28"}) {
        const char* found = std::strstr(text, marker);
        if (found && !std::isdigit(static_cast<unsigned char>(found[std::strlen(marker)])))
            return true;
    }
    return false;
}

// Whether the statement sql of about bytes failed for a full disk. A write
// refused for room comes under many codes (a table full, a file that cannot
// change size, ...), which the server also gives for reasons of its own: so
// a failed write counts by the disk's room at that moment. A read that
// fails names its own fault, unless the server calls a table full.
bool IsDiskFullError(MYSQL* handle, std::string_view sql, uint64_t bytes)
{
    constexpr unsigned kDiskFull = 1021, kTableFull = 1114;
    const unsigned code = mysql_errno(handle);
    if (code == kDiskFull || NamesNoSpace(mysql_error(handle)))
        return true;
    if (code != kTableFull && OnlyReads(sql))
        return false;
    const auto room = FreeRoomOnDisk(DataFolder());
    return room ? *room < RoomOnDiskFor(bytes) : code == kTableFull;
}

// The server grows its files this much at a time (innodb_autoextend_increment
// in my.ini); a growth that the room kept past the end of the file cannot
// hold whole fails on a full disk.
constexpr uint64_t kGrowthStep = 8 << 20;
// The server cannot take a failed write back without room in its system
// file: undoing a large body first sets aside one to three free megabyte
// extents, and ends the process when the file cannot grow for them. A body
// may take every free extent there is, and the server may take up to four
// more ahead for it: one growth step holds both. So before a write this
// much, beside the write itself and the step by which its last growth may
// pass it, is kept allocated past the file's end, where the server's growth
// takes it without asking the disk.
constexpr uint64_t kRollbackRoom = kGrowthStep;
// From this size on the free room inside the file counts too, which costs a
// query: a large body then does not grow the file's kept room by its size.
constexpr uint64_t kLargeWrite = 1 << 20;
// One write at a time looks at and adds to the kept room.
std::mutex g_KeptRoomMutex;

// The room in free extents inside the system file, as the server counts it
// (less what it keeps for itself); 0 when it cannot be read.
uint64_t FreeRoomInside(MYSQL* handle)
{
    constexpr std::string_view sql = "select data_free from information_schema.tables where "
                                      "table_schema = database() and table_name = 'documents'";
    if (mysql_real_query(handle, sql.data(), sql.size()) != 0)
        return 0;
    MYSQL_RES* result = mysql_store_result(handle);
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    const uint64_t room = row && row[0] ? std::strtoull(row[0], nullptr, 10) : 0;
    if (result)
        mysql_free_result(result);
    return room;
}

// The system file of the folder, opened once and never closed: closing any
// descriptor of a file drops every record lock the process holds on it, and
// the server's lock on this one keeps a second server off the repository.
// -1 when it cannot be opened. Called under g_KeptRoomMutex.
int SystemFile(const std::string& folder)
{
    static std::string opened_for;
    static int file = -1;
    if (file >= 0 && opened_for == folder)
        return file;
    // The server starts once per process: another folder does not come,
    // and an earlier descriptor would be left open all the same.
    const int opened = open((folder + "/ibdata1").c_str(), O_WRONLY | O_CLOEXEC);
    if (opened >= 0) {
        file = opened;
        opened_for = folder;
    }
    return opened;
}

// Makes sure the system file has room for a write of about bytes and for
// taking it back; false when the disk cannot give it.
bool KeepRoomInSystemFile(MYSQL* handle, const std::string& folder, uint64_t bytes)
{
    std::lock_guard lock(g_KeptRoomMutex);
    const int file = SystemFile(folder);
    if (file < 0)
        return true;
    struct stat status{};
    bool kept = fstat(file, &status) == 0;
    if (kept) {
        const uint64_t size = static_cast<uint64_t>(status.st_size);
        const uint64_t allocated = static_cast<uint64_t>(status.st_blocks) * 512;
        const uint64_t inside = bytes >= kLargeWrite ? FreeRoomInside(handle) : 0;
        const uint64_t wanted =
            kRollbackRoom + kGrowthStep + (bytes > inside ? bytes - inside : 0);
        if (allocated < size + wanted &&
            fallocate(file, FALLOC_FL_KEEP_SIZE, status.st_size, static_cast<off_t>(wanted)) != 0)
            // A file system that cannot allocate ahead leaves the write to
            // the check of the free room alone.
            kept = errno != ENOSPC && errno != EDQUOT;
    }
    return kept;
}

// False, and the disk noted as full, when the data folder's disk has no
// room for a write of about bytes.
bool HasRoomFor(MYSQL* handle, std::string_view sql, size_t bytes)
{
    if (!TakesRoom(sql))
        return true;
    const std::string folder = DataFolder();
    const auto room = FreeRoomOnDisk(folder);
    if (!room)
        return true;
    if (*room >= RoomOnDiskFor(bytes) && KeepRoomInSystemFile(handle, folder, bytes))
        return true;
    g_DiskFull.store(true);
    std::string_view verb = sql.substr(0, sql.find_first_of(" \t("));
    std::fprintf(stderr, "Lodestore: %.*s refused: the disk is full\n",
                 static_cast<int>(verb.size()), verb.data());
    return false;
}

// Says which statement (of about bytes) failed without echoing its values,
// which may hold names or passwords.
void ReportFailure(MYSQL* handle, std::string_view sql, uint64_t bytes)
{
    if (IsDiskFullError(handle, sql, bytes))
        g_DiskFull.store(true);
    std::string_view verb = sql.substr(0, sql.find_first_of(" \t(`"));
    std::fprintf(stderr, "Lodestore: %.*s failed (%u): %s\n", static_cast<int>(verb.size()),
                 verb.data(), mysql_errno(handle), mysql_error(handle));
}

struct ThreadGuard {
    bool initialised = false;
    ~ThreadGuard()
    {
        if (initialised && g_ServerState.load() == ServerState::Running)
            mysql_thread_end();
    }
};
thread_local ThreadGuard t_ThreadGuard;

// The embedded server looks up the stack of the thread behind every
// statement. For the process's first thread the C library finds it by
// reading /proc/self/maps whole: most of a millisecond per statement in a
// program that has the toolkit loaded. Statements from that thread are
// therefore run by a thread of our own, whose stack is known at once.
class StatementThread {
public:
    // Runs work there and returns when it is done.
    void Run(const std::function<void()>& work)
    {
        std::unique_lock lock(m_mutex);
        if (m_owner != getpid())
            Start();
        std::exception_ptr failure;
        std::function<void()> job = [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        };
        m_job = &job;
        m_done = false;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_done; });
        if (failure)
            std::rethrow_exception(failure);
    }

    bool Started()
    {
        std::lock_guard lock(m_mutex);
        return m_owner == getpid();
    }

    // Lets the thread end and waits for it: at exit, before the leak
    // checker looks at the threads still running.
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_owner != getpid())
                return;
            m_quit = true;
            m_owner = 0;
        }
        m_wake.notify_all();
        pthread_join(m_thread, nullptr);
        std::lock_guard lock(m_mutex);
        m_quit = false;
    }

private:
    // A fork's child has the state but not the thread: it starts its own.
    void Start()
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // Statements run on this stack; room for the sanitizers' frames too.
        pthread_attr_setstacksize(&attributes, 8 << 20);
        const int failed = pthread_create(&m_thread, &attributes, &StatementThread::Main, this);
        pthread_attr_destroy(&attributes);
        if (failed)
            throw std::system_error(failed, std::generic_category(), "statement thread");
        m_owner = getpid();
        static const bool registered = std::atexit(&StopAtExit) == 0;
        (void)registered;
    }

    static void StopAtExit();

    static void* Main(void* self)
    {
        auto* runner = static_cast<StatementThread*>(self);
        {
            std::unique_lock lock(runner->m_mutex);
            for (;;) {
                runner->m_wake.wait(lock, [runner] { return runner->m_job || runner->m_quit; });
                if (!runner->m_job)
                    break;
                (*runner->m_job)();
                runner->m_job = nullptr;
                runner->m_done = true;
                runner->m_wake.notify_all();
            }
        }
        EndThread();
        return nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::function<void()>* m_job = nullptr;
    bool m_done = false;
    bool m_quit = false;
    pid_t m_owner = 0;
    pthread_t m_thread{};
};

StatementThread& TheStatementThread()
{
    // Never destroyed: exit handlers may still stop it.
    static auto* runner = new StatementThread;
    return *runner;
}

void StatementThread::StopAtExit() { TheStatementThread().Stop(); }

}  // namespace

bool MustHandOver() { return gettid() == getpid(); }

void OnServerThread(const std::function<void()>& work)
{
    if (MustHandOver()) {
        // The sanitizers' leak checker can misread the first thread's
        // thread-locals at exit when this library's block was never made
        // there (a crash in one exit out of ten); making it avoids that.
        [[maybe_unused]] volatile bool touched = t_ThreadGuard.initialised;
        TheStatementThread().Run(work);
    } else {
        work();
    }
}

void EndServerThread()
{
    if (TheStatementThread().Started())
        TheStatementThread().Run(EndThread);
}

ServerState CurrentServerState() { return g_ServerState.load(); }
bool TakeDiskFull() { return g_DiskFull.exchange(false); }
uint64_t RoomKeptForWrites() { return kReserveBytes + kRollbackRoom + kGrowthStep; }

std::optional<uint64_t> FreeRoomOnDisk(const std::string& folder)
{
    struct statvfs disk{};
    if (folder.empty() || statvfs(folder.c_str(), &disk) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
}

void SetDataFolder(std::string folder)
{
    std::lock_guard lock(g_DataFolderMutex);
    g_DataFolder = std::move(folder);
}
void SetServerState(ServerState state) { g_ServerState.store(state); }

void EnsureThreadInit()
{
    if (!t_ThreadGuard.initialised) {
        mysql_thread_init();
        t_ThreadGuard.initialised = true;
    }
}

void EndThread()
{
    if (t_ThreadGuard.initialised) {
        mysql_thread_end();
        t_ThreadGuard.initialised = false;
    }
}

// ---------------------------------------------------------------------------

Rows::Rows(MYSQL_RES* result) : m_result(result)
{
    if (result)
        m_columns = mysql_num_fields(result);
}

bool Rows::Next()
{
    if (!m_result)
        return false;
    m_row = mysql_fetch_row(m_result.get());
    m_lengths = m_row ? mysql_fetch_lengths(m_result.get()) : nullptr;
    return m_row != nullptr;
}

uint64_t Rows::Count() const { return m_result ? mysql_num_rows(m_result.get()) : 0; }

bool Rows::IsNull(unsigned column) const
{
    return !m_row || column >= m_columns || m_row[column] == nullptr;
}

std::string Rows::Text(unsigned column) const { return std::string(View(column)); }

std::string_view Rows::View(unsigned column) const
{
    if (IsNull(column))
        return {};
    return std::string_view(m_row[column], m_lengths[column]);
}

int64_t Rows::Int(unsigned column) const
{
    if (IsNull(column))
        return 0;
    int64_t value = 0;
    const char* begin = m_row[column];
    std::from_chars(begin, begin + m_lengths[column], value);
    return value;
}

// ---------------------------------------------------------------------------

bool Connection::IsOpen()
{
    std::lock_guard lock(m_mutex);
    return m_handle != nullptr;
}

void Connection::Attach(MYSQL* handle)
{
    std::lock_guard lock(m_mutex);
    if (m_handle && m_handle != handle) {
        OnServerThread([this] { mysql_close(m_handle); });
        ForgetPreparedLocked();
    }
    m_handle = handle;
}

void Connection::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_handle)
        OnServerThread([this] { mysql_close(m_handle); });
    m_handle = nullptr;
    ForgetPreparedLocked();
}

void Connection::ForgetPreparedLocked() { m_prepared.clear(); }

bool Connection::SendLocked(std::string_view sql, std::string_view judged_as)
{
    if (!m_handle || CurrentServerState() != ServerState::Running)
        return false;
    EnsureThreadInit();
    if (!HasRoomFor(m_handle, sql, sql.size()))
        return false;
    if (mysql_real_query(m_handle, sql.data(), sql.size()) != 0) {
        ReportFailure(m_handle, judged_as.empty() ? sql : judged_as, sql.size());
        return false;
    }
    return true;
}

bool Connection::SendPreparedLocked(std::string_view sql, std::initializer_list<int64_t> values)
{
    if (!m_handle || CurrentServerState() != ServerState::Running)
        return false;
    EnsureThreadInit();
    if (!HasRoomFor(m_handle, sql, sql.size()))
        return false;
    auto found = m_prepared.find(std::string(sql));
    if (found == m_prepared.end()) {
        // The texts multiply only by the rights filters of the users who
        // read, so few are kept; past the bound all are let go, and a name
        // the server failed to let go of is never used again either.
        constexpr size_t kMostPrepared = 256;
        if (m_prepared.size() >= kMostPrepared) {
            for (const auto& entry : m_prepared)
                SendLocked("deallocate prepare " + entry.second);
            m_prepared.clear();
        }
        const std::string name = "lodestore_" + std::to_string(++m_preparedCount);
        std::string text(sql.size() * 2 + 1, '\0');
        text.resize(mysql_real_escape_string(m_handle, text.data(), sql.data(), sql.size()));
        if (!SendLocked("prepare " + name + " from '" + text + "'", sql))
            return false;
        found = m_prepared.emplace(std::string(sql), name).first;
    }
    std::string execute = "execute " + found->second;
    const char* separator = " using ";
    for (int64_t value : values) {
        execute += separator + Id(value);
        separator = ", ";
    }
    return SendLocked(execute, sql);
}

std::optional<uint64_t> Connection::Execute(std::string_view sql)
{
    std::lock_guard whole(m_whole);
    std::lock_guard lock(m_mutex);
    return OnServer([&]() -> std::optional<uint64_t> {
        if (!SendLocked(sql))
            return std::nullopt;
        // A statement that unexpectedly returns rows must not leave them pending.
        if (MYSQL_RES* result = mysql_store_result(m_handle))
            mysql_free_result(result);
        return static_cast<uint64_t>(mysql_affected_rows(m_handle));
    });
}

int64_t Connection::Insert(std::string_view sql)
{
    std::lock_guard whole(m_whole);
    std::lock_guard lock(m_mutex);
    return OnServer([&]() -> int64_t {
        if (!SendLocked(sql))
            return 0;
        return static_cast<int64_t>(mysql_insert_id(m_handle));
    });
}

int64_t Connection::InsertWithBlob(std::string_view sql, std::string_view blob)
{
    std::lock_guard whole(m_whole);
    std::lock_guard lock(m_mutex);
    return OnServer([&] { return InsertWithBlobLocked(sql, blob); });
}

int64_t Connection::InsertWithBlobLocked(std::string_view sql, std::string_view blob)
{
    if (!m_handle || CurrentServerState() != ServerState::Running)
        return 0;
    EnsureThreadInit();
    if (!HasRoomFor(m_handle, sql, sql.size() + blob.size()))
        return 0;
    struct Close {
        void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
    };
    std::unique_ptr<MYSQL_STMT, Close> statement(mysql_stmt_init(m_handle));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) != 0 ||
        mysql_stmt_param_count(statement.get()) != 1) {
        ReportFailure(m_handle, sql, sql.size() + blob.size());
        return 0;
    }
    MYSQL_BIND parameter{};
    unsigned long length = static_cast<unsigned long>(blob.size());
    parameter.buffer_type = MYSQL_TYPE_LONG_BLOB;
    parameter.buffer = const_cast<char*>(blob.data());
    parameter.buffer_length = length;
    parameter.length = &length;
    if (mysql_stmt_bind_param(statement.get(), &parameter) != 0 ||
        mysql_stmt_execute(statement.get()) != 0) {
        ReportFailure(m_handle, sql, sql.size() + blob.size());
        return 0;
    }
    return static_cast<int64_t>(mysql_stmt_insert_id(statement.get()));
}

std::optional<Rows> Connection::Query(std::string_view sql)
{
    std::lock_guard whole(m_whole);
    std::lock_guard lock(m_mutex);
    return OnServer([&]() -> std::optional<Rows> {
        if (!SendLocked(sql))
            return std::nullopt;
        return StoredRowsLocked(sql);
    });
}

std::optional<Rows> Connection::StoredRowsLocked(std::string_view sql)
{
    MYSQL_RES* result = mysql_store_result(m_handle);
    if (!result && mysql_field_count(m_handle) != 0) {
        ReportFailure(m_handle, sql, sql.size());
        return std::nullopt;
    }
    return Rows(result);
}

std::optional<Rows> Connection::QueryPrepared(std::string_view sql,
                                              std::initializer_list<int64_t> values)
{
    std::lock_guard whole(m_whole);
    std::lock_guard lock(m_mutex);
    return OnServer([&]() -> std::optional<Rows> {
        if (!SendPreparedLocked(sql, values))
            return std::nullopt;
        return StoredRowsLocked(sql);
    });
}

std::optional<int64_t> Connection::QueryInt(std::string_view sql)
{
    auto rows = Query(sql);
    if (!rows || !rows->Next() || rows->IsNull(0))
        return std::nullopt;
    return rows->Int(0);
}

std::string Connection::Escape(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return EscapeText(text);
    std::string out(text.size() * 2 + 1, '\0');
    unsigned long n = mysql_real_escape_string(m_handle, out.data(), text.data(), text.size());
    out.resize(n);
    return out;
}

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\032': out += "\\Z"; break;
        default: out += c;
        }
    }
    return out;
}

bool RowExists(Connection& connection, std::string_view table, std::string_view key, int64_t id)
{
    auto found = connection.QueryInt("select count(*) from " + std::string(table) + " where " +
                                     std::string(key) + " = " + Id(id));
    return found && *found > 0;
}

std::string Quoted(Connection& connection, std::string_view text)
{
    return "'" + connection.Escape(text) + "'";
}

std::optional<std::set<std::string>> TableNames(Connection& connection, const std::string& sql)
{
    auto rows = connection.Query(sql);
    if (!rows)
        return std::nullopt;
    std::set<std::string> names;
    while (rows->Next())
        names.insert(rows->Text(0));
    return names;
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.m_whole.lock();
    const int depth = ++m_connection.m_depth;
    if (depth == 1) {
        m_connection.Run("start transaction");
    } else if (depth == 2 && m_connection.m_batch) {
        m_savepoint = m_connection.Run("savepoint export_scope");
        if (!m_savepoint)
            m_connection.m_batchBroken = true;
    }
}

Transaction::Transaction(Connection& connection, ExportBatch) : Transaction(connection)
{
    if (m_connection.m_depth == 1) {
        m_connection.m_batch = m_holdsBatch = true;
        m_connection.m_batchBroken = false;
    }
}

Transaction::~Transaction()
{
    if (!m_committed && m_connection.m_depth == 1)
        m_connection.Run("rollback");
    else if (!m_committed && m_savepoint && !m_connection.Run("rollback to savepoint export_scope"))
        m_connection.m_batchBroken = true;
    if (m_holdsBatch)
        m_connection.m_batch = m_connection.m_batchBroken = false;
    --m_connection.m_depth;
    m_connection.m_whole.unlock();
}

bool Transaction::Commit()
{
    if (m_connection.m_depth > 1) {
        m_committed = true;
        return true;
    }
    if (m_holdsBatch && m_connection.m_batchBroken)
        return false;
    m_committed = m_connection.Run("commit");
    return m_committed;
}

Connection& MainConnection()
{
    static Connection connection;
    return connection;
}

Connection& WorkerConnection()
{
    static Connection connection;
    return connection;
}

}  // namespace lodestore
