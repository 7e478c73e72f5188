// The one way the plug-in talks to the embedded server: a connection with
// the mutex that serialises its statements, and the result rows it returns.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// Every export is compiled into the plug-in's interface with this mark; all
// else stays hidden.
#define LODESTORE_EXPORT extern "C" __attribute__((visibility("default")))

namespace lodestore {

// A stored result set. Rows are read after the connection's lock has been
// released; the result lives on the client side. NULL columns read as empty.
class Rows {
public:
    Rows() = default;
    explicit Rows(MYSQL_RES* result);

    // Moves to the next row; false after the last one.
    bool Next();
    uint64_t Count() const;

    bool IsNull(unsigned column) const;
    std::string Text(unsigned column) const;
    // The same bytes without a copy, valid until the next Next().
    std::string_view View(unsigned column) const;
    // The column parsed as a decimal integer; 0 for NULL or text that is not
    // a number.
    int64_t Int(unsigned column) const;

private:
    struct Free {
        void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
    };
    std::unique_ptr<MYSQL_RES, Free> m_result;
    MYSQL_ROW m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    unsigned m_columns = 0;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool IsOpen();
    // Takes over a connected handle, closing the one held before.
    void Attach(MYSQL* handle);
    // Closes and forgets the handle; later statements fail cleanly.
    void Close();

    // A statement that returns no rows: its affected rows, or nothing when it
    // failed or there is no connection.
    std::optional<uint64_t> Execute(std::string_view sql);
    bool Run(std::string_view sql) { return Execute(sql).has_value(); }
    // An insert into a table with an auto-increment key: the new row's id,
    // taken under the same lock, or 0 when it failed.
    int64_t Insert(std::string_view sql);
    // The same for a statement with one "?", which takes blob as it stands:
    // the bytes are bound, never escaped into the statement or parsed.
    int64_t InsertWithBlob(std::string_view sql, std::string_view blob);
    // A read: its rows, or nothing when it failed.
    std::optional<Rows> Query(std::string_view sql);
    // The first column of the first row as an integer, or nothing when the
    // read failed or gave no row.
    std::optional<int64_t> QueryInt(std::string_view sql);
    // A read whose text has one "?" for each of values, in order. The text
    // is parsed once per connection; later calls send only the values.
    // The rows are those Query gives for the text with the values in it.
    std::optional<Rows> QueryPrepared(std::string_view sql, std::initializer_list<int64_t> values);

    // The text escaped for use between single quotes.
    std::string Escape(std::string_view text);

private:
    friend class Transaction;

    // Sends one statement; the caller holds m_mutex. A failure is judged
    // (a full disk or not) as a failure of judged_as when given: the
    // statement a prepare or execute stands for.
    bool SendLocked(std::string_view sql, std::string_view judged_as = {});
    // Sends sql, prepared once, with values bound; the caller holds m_mutex.
    bool SendPreparedLocked(std::string_view sql, std::initializer_list<int64_t> values);
    // The rows of the read just sent; the caller holds m_mutex.
    std::optional<Rows> StoredRowsLocked(std::string_view sql);
    // Forgets the prepared statements, which die with the handle; the
    // caller holds m_mutex.
    void ForgetPreparedLocked();
    int64_t InsertWithBlobLocked(std::string_view sql, std::string_view blob);

    // Held by the thread whose transaction is open, for its whole length, so
    // that no other thread's statement lands inside it; taken before m_mutex.
    std::recursive_mutex m_whole;
    int m_depth = 0;  // open Transaction scopes; guarded by m_whole
    // The outermost scope holds a batch of exports; guarded by m_whole.
    bool m_batch = false;
    // A scope inside the batch could not be taken back alone, so the batch
    // may hold half of an export; guarded by m_whole.
    bool m_batchBroken = false;
    std::mutex m_mutex;  // guards m_handle and every statement sent on it
    MYSQL* m_handle = nullptr;
    // The server's name of each prepared text; guarded by m_mutex.
    std::unordered_map<std::string, std::string> m_prepared;
    uint64_t m_preparedCount = 0;  // names handed out; guarded by m_mutex
};

// Marks the scope that holds the writes of many exports (a batch).
struct ExportBatch {};

// Makes the statements of one export one whole: they run in one transaction,
// which a crash or a failure takes back entirely, and no other thread's
// statement on the connection runs in between. A scope opened inside another
// joins it, and the outermost one decides. Rolled back unless committed.
// Inside a batch, each export's own scope (the one right under the batch)
// stays a whole of its own: a failure takes back its writes alone, and the
// batch commits what the others kept.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    // The batch: the outermost scope, or none when another is open already
    // (HoldsBatch then says so).
    Transaction(Connection& connection, ExportBatch);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits when this is the outermost scope; false when that failed, and
    // nothing of the whole is kept then.
    // For the batch: false when a scope inside it could not be taken back
    // alone, and nothing of the batch is kept then.
    bool Commit();
    bool HoldsBatch() const { return m_holdsBatch; }

private:
    Connection& m_connection;
    bool m_committed = false;
    bool m_savepoint = false;  // an export's scope inside a batch
    bool m_holdsBatch = false;
};

Connection& MainConnection();
Connection& WorkerConnection();

// Whether the calling thread holds the batch of exports (BeginWriteBatch)
// open on the main connection.
bool WriteBatchOnThisThread();

// An id as it stands in a statement: always formatted from the integer.
inline std::string Id(int64_t id) { return std::to_string(id); }
// Ids joined by ", ", for an "in (...)" list; never empty callers' business.
inline std::string Ids(const std::vector<int64_t>& ids)
{
    std::string text;
    for (int64_t id : ids)
        text += (text.empty() ? "" : ", ") + Id(id);
    return text;
}

// Whether the table has a row whose key column holds id; false when it has
// none or the read failed.
bool RowExists(Connection& connection, std::string_view table, std::string_view key, int64_t id);

// Escapes without a server handle; the same rules as the client library for
// UTF-8 text (backslash before \, ', ", NUL, newline, return and ^Z).
std::string EscapeText(std::string_view text);

// A string literal for SQL: the text escaped and put between single quotes.
std::string Quoted(Connection& connection, std::string_view text);

// The texts of the first column of the rows the query gives (table names,
// as the callers use it); nothing when it failed.
std::optional<std::set<std::string>> TableNames(Connection& connection, const std::string& sql);

// The client library needs every thread that uses a connection to announce
// itself first; these do it once per thread, and end it at thread exit.
void EnsureThreadInit();
void EndThread();

// Runs work, which talks to the server, on a thread that may do so cheaply:
// a thread of the plug-in's own when called from the process's first
// thread, else the calling thread. Returns when work is done. Work run
// there that calls this again runs at once, so nesting cannot deadlock.
void OnServerThread(const std::function<void()>& work);

// Whether OnServerThread hands work over from the calling thread.
bool MustHandOver();

// What work returns, computed by OnServerThread.
template <typename Work>
auto OnServer(Work&& work) -> decltype(work())
{
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        OnServerThread(work);
    } else {
        std::optional<Result> result;
        OnServerThread([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Calls fn with the arguments, moved over, through OnServer: for an export
// that calls itself again there, after which it no longer touches them.
template <typename R, typename... P, typename... A>
R CallOnServerThread(R (*fn)(P...), A&... args)
{
    return OnServer([&]() -> R { return fn(std::move(args)...); });
}
// Ends the client library's state on that thread of our own, if it ran;
// before the server stops.
void EndServerThread();

// Whether a statement failed because the disk holding the repository was
// full since the last call.
bool TakeDiskFull();

// The free room a write may need on the disk beyond its own size: the
// reserve it leaves and the room the system file keeps for its next growth
// and for taking the write back.
uint64_t RoomKeptForWrites();

// The free room of the disk that holds folder; nothing when it cannot be read.
std::optional<uint64_t> FreeRoomOnDisk(const std::string& folder);

// The folder the server writes its files to. A write is refused, as on a
// full disk, while that disk has less room than the write plus a reserve,
// or cannot give the server's system file room ahead for the write and for
// taking it back: the server dies when it cannot take a failed write back.
// Statements that delete rows or drop tables or databases are never refused
// so: they give room back.
void SetDataFolder(std::string folder);

// The embedded server's life: it can start once and stop once per process.
enum class ServerState { NotStarted, Running, Ended };
ServerState CurrentServerState();
void SetServerState(ServerState state);

}  // namespace lodestore
