// The store plug-in interface: the one contract between the program and
// Lodestore. Both deliverables are built from this header with the same
// compiler and standard library, so records cross the boundary by value.
//
// Conventions for every export:
// - Narrow strings are UTF-8. A std::string passed by value is the callee's
//   copy; out-parameters are owned by the caller.
// - Ids are int64_t. 0 means "no topic" and, as a scope, "any scope".
// - Failures are reported by the result code or the out-parameters named in
//   each comment; nothing throws across the boundary. A failed statement is a
//   failure, never a success with nothing done.
// - The program binds the exports by name (dlsym) into pointers of the
//   function types below; the plug-in declares its definitions with the same
//   types, so a signature can only change in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Fixed ids shared by both deliverables.

inline constexpr int64_t NodeIdRoot = 1;
inline constexpr int64_t NodeIdHiddenClass = 2;
inline constexpr int64_t NodeIdAssocTypeClass = 3;
inline constexpr int64_t NodeIdRoleClass = 4;
inline constexpr int64_t NodeIdScopeClass = 5;
inline constexpr int64_t NodeIdMetadataScope = 6;
inline constexpr int64_t NodeIdOrphans = 7;
inline constexpr int64_t NodeIdDefaultAssocType = 8;
inline constexpr int64_t NodeIdSubTopicType = 9;
inline constexpr int64_t NodeIdUpperTopicRole = 10;
inline constexpr int64_t NodeIdSubTopicRole = 11;
inline constexpr int64_t NodeIdDefaultRole = 12;
inline constexpr int64_t NodeIdConstraintRole = 13;
inline constexpr int64_t NodeIdClassLinkType = 14;
inline constexpr int64_t NodeIdInstanceRole = 15;
inline constexpr int64_t NodeIdClassRole = 16;
inline constexpr int64_t NodeIdClassRoot = 17;
inline constexpr int64_t NodeIdSubclassRole = 18;
inline constexpr int64_t NodeIdFirstUserTopic = 19;

inline constexpr int64_t AssocIdRootOrphans = 22;

// The schema version this build reads and writes.
inline constexpr const char* kSchemaVersion = "1.0";

// The account every single-user connection logs in as; it has no password.
inline constexpr const char* kSingleUserAccount = "Mhwarirw_Vdkm";

// ---------------------------------------------------------------------------
// Records.

// One named group of a topic's properties. Fields 2 to 5 are parallel.
struct PropertyCategory {
    std::string category;
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<bool> inheritable;
    // Set by the readers; SaveProps stores only the entries where it is clear.
    std::vector<bool> inheritable_loaded;
    // The program's own flag; the plug-in leaves it empty and ignores it.
    std::vector<bool> overrides_inherited;
};

// One topic as the program shows it (the head record), or one member of one
// of its associations (a link record in the head's chain).
//
// Ownership: a record owns its strings and lists, never the records reached
// through first_link and next_link. Copies share the chain. GetNode allocates
// link records with new; the program frees them with FreeTopicTree.
// The sixteen doc_* lists are parallel and always of equal length.
struct TopicRecord {
    TopicRecord* first_link = nullptr;
    int64_t assoc_type = 0;
    int64_t role_id = 0;
    int64_t assoc_id = 0;
    int64_t user_id = 0;
    int64_t group_id = 0;
    std::string assoc_type_name;
    std::string role_name;
    std::string owner_name;
    std::string name;
    std::string rights;
    std::vector<std::string> doc_titles;
    std::vector<int64_t> doc_ids;
    std::vector<int64_t> doc_owner_ids;
    std::vector<std::string> doc_owner_names;
    std::vector<int64_t> doc_group_ids;
    std::vector<std::string> doc_rights;
    std::vector<int64_t> doc_sizes;
    std::vector<std::string> doc_dates_modified;
    std::vector<std::string> doc_dates_created;
    std::vector<int64_t> doc_lock_user_ids;
    std::vector<std::string> doc_lock_user_names;
    std::vector<std::string> doc_lock_timestamps;
    std::vector<std::string> doc_lock_descrs;
    std::vector<std::string> doc_inherited_from;
    std::vector<bool> doc_inheritable;
    std::vector<bool> doc_inherited;
    char date_cre[21] = {};
    char date_upd[21] = {};
    int64_t node_id = 0;
    TopicRecord* next_link = nullptr;
    bool has_superclass = false;
    bool note_inheritable = false;
    std::vector<int64_t> scope_ids;
    std::vector<std::string> scope_names;
    std::vector<PropertyCategory> properties;
    std::vector<PropertyCategory> inherited_properties;
    bool title_modified = false;
    std::string note_lock_timestamp;
    std::string note_lock_descr;
    std::string note_lock_user_name;
    std::vector<int64_t> ancestor_ids;
};

// ---------------------------------------------------------------------------
// Callbacks the program hands in.

// Writes the current local time as 14 digits and a NUL into a buffer of at
// least 15 bytes. Must be callable from any thread.
using NowFn = void(char* buffer);
// 1 when the logged-in user belongs to the group, else 0.
using IsMemberOfGroupFn = int(int64_t group_id);

// ---------------------------------------------------------------------------
// Server and connection.

// Starts the embedded server (once per process), opens the main connection
// and finds, or creates from base_folder/initMysqldb.sql, the database.
// database must be a plain identifier ([A-Za-z0-9_$-], at most 64); it is
// compared with the existing names byte for byte. Arguments 2 to 4, 6, 8 and
// 9 are not used by this plug-in. Results:
//   0 open and current (closed again when test_only)
//   1 the server cannot be started, or the name is not a safe identifier
//   2 the database does not exist and create_if_missing is false
//   3 the version table does not hold exactly one row (connection closed,
//     *expected_version unchanged), or holds another version (connection
//     left open for UpgradeDb, *expected_version = the version found)
//   4 the creation script could not be opened or one of its statements
//     failed; the half-made database is dropped again
using TestConnectionFn = int(const char* database, const char* server, const char* user,
                             const char* password, std::string* expected_version,
                             std::string* further, bool test_only,
                             const std::string* password_prefix, std::string root_folder,
                             std::string home_folder, bool create_if_missing,
                             std::string base_folder);

// Closes every connection and stops the embedded server. Final for the
// process: afterwards every export fails with its failure value.
using ShutdownEmbeddedServerFn = void();

// Stores the server's wait_timeout (seconds) through the pointer; the call
// itself keeps the connection alive. 0 on success, 1 without a connection
// (the value is then 0).
using KeepAliveFn = int(int64_t* wait_timeout);

// Escapes the first length bytes of text in place for use inside a
// single-quoted SQL literal. The buffer must hold 2 * length + 1 bytes.
using Mysql_Real_EscapeFn = void(char* text, int length);

// Ten counts for the About box: users, memberships, administrators, topics,
// documents that are not notes, associations, scopes, roles, association
// types, class-role memberships. An output stays untouched when its
// statement fails.
using GetStatisticsFn = void(int64_t* users, int64_t* memberships, int64_t* admins,
                             int64_t* topics, int64_t* documents, int64_t* associations,
                             int64_t* scopes, int64_t* roles, int64_t* assoc_types,
                             int64_t* class_memberships);

// Opens the worker connection for the calling thread on the running server.
// 0 opened, 1 the server is not running or the connection failed, 2 no such
// database. Only the database name is used.
using NewThreadedDbConnectionFn = int(const char* database, const char* server,
                                      const char* user, const char* password,
                                      std::string password_prefix, std::string root_folder,
                                      std::string home_folder);

// Closes the worker connection and ends the calling thread's use of the
// client library. Always 0.
using CloseThreadedDbConnectionFn = int();

// Upgrades the database left open by TestConnection result 3 to the current
// schema. 0 upgraded (or already current); 1 no open connection, a version
// this build does not know, or a step that failed (the version row is then
// left as it was and the steps before it stay done).
using UpgradeDbFn = int();

// ---------------------------------------------------------------------------
// Every export of the plug-in, by name. X(name) is expanded once per export;
// each has the function type name##Fn above.
#define LODESTORE_EXPORTS(X)      \
    X(TestConnection)             \
    X(ShutdownEmbeddedServer)     \
    X(KeepAlive)                  \
    X(Mysql_Real_Escape)          \
    X(GetStatistics)              \
    X(NewThreadedDbConnection)    \
    X(CloseThreadedDbConnection)  \
    X(UpgradeDb)
