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
// - A call made on the process's first thread runs, whole, on a thread of
//   the plug-in's own while the caller waits (the embedded server serves
//   the first thread slowly); the callbacks handed in are called there.
// - The program binds the exports by name (dlsym) into pointers of the
//   function types below; the plug-in declares its definitions with the same
//   types, so a signature can only change in one place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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

// The note text GetNode gives for a note that exists with empty data: the
// tail of a rich-text note with one empty paragraph, without its XML header.
inline constexpr const char* kEmptyNoteText =
    "<paragraphlayout textcolor=\"#000000\" fontsize=\"13\" fontstyle=\"90\" fontweight=\"90\" "
    "fontunderlined=\"0\" fontface=\"Lucida Grande\" alignment=\"1\" parspacingafter=\"10\" "
    "parspacingbefore=\"0\" linespacing=\"10\"><paragraph><text></text></paragraph>"
    "</paragraphlayout></richtext>          ";

// The longest texts the store keeps. A longer text is never cut: the export
// that would write it fails with its failure value and stores nothing of it.
// Bytes count the UTF-8 bytes (std::string::size); characters count code
// points (wxString::length).
inline constexpr size_t kMaxTopicNameBytes = 65535;
inline constexpr size_t kMaxDocumentTitleBytes = 65535;
inline constexpr size_t kMaxDocumentTypeChars = 255;
inline constexpr size_t kMaxLockDescriptionBytes = 65535;
// Each of a property's category, name and value.
inline constexpr size_t kMaxPropertyTextBytes = 65535;
inline constexpr size_t kMaxUserNameChars = 255;
inline constexpr size_t kMaxGroupNameChars = 255;
inline constexpr size_t kMaxLanguageChars = 64;
// The pane perspective, kept as Perspective="...";
inline constexpr size_t kMaxPerspectiveBytes = 65535 - 15;
// The history and the shortcuts, each as its stored list of ids.
inline constexpr size_t kMaxIdListBytes = 65535;
// The password prefix and the password together: the most the store can
// hash. A longer one is refused with a result code of its own.
inline constexpr size_t kMaxPasswordBytes = 511;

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

// Helpers for records that the plug-in and the program both fill, so that a
// topic read either way comes out the same.

// A date text into a record's fixed field, cut to fit.
inline void CopyDate(char (&out)[21], std::string_view text)
{
    const size_t n = std::min(text.size(), sizeof out - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Empties the sixteen parallel doc_* lists together.
inline void ClearDocuments(TopicRecord& r)
{
    r.doc_titles.clear();
    r.doc_ids.clear();
    r.doc_owner_ids.clear();
    r.doc_owner_names.clear();
    r.doc_group_ids.clear();
    r.doc_rights.clear();
    r.doc_sizes.clear();
    r.doc_dates_modified.clear();
    r.doc_dates_created.clear();
    r.doc_lock_user_ids.clear();
    r.doc_lock_user_names.clear();
    r.doc_lock_timestamps.clear();
    r.doc_lock_descrs.clear();
    r.doc_inherited_from.clear();
    r.doc_inheritable.clear();
    r.doc_inherited.clear();
}

// Empties what a topic read fills, before the read. The caller freed the old
// link chain; nothing may point into it.
inline void ClearTopicReadState(TopicRecord& r)
{
    ClearDocuments(r);
    r.ancestor_ids.clear();
    r.properties.clear();
    r.inherited_properties.clear();
    r.has_superclass = false;
    r.note_lock_timestamp.clear();
    r.note_lock_user_name.clear();
    r.note_lock_descr.clear();
    r.note_inheritable = false;
    r.first_link = nullptr;
    r.next_link = nullptr;
}

// The order of a topic's link chain: by name, case-insensitive over A to Z,
// a name that is a prefix of the other first.
inline bool NameLess(const TopicRecord* a, const TopicRecord* b)
{
    const std::string& x = a->name;
    const std::string& y = b->name;
    auto fold = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch; };
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        const int cx = fold(x[i]), cy = fold(y[i]);
        if (cx != cy)
            return cx < cy;
    }
    return x.size() < y.size();
}

// Sorts the chain by name; links of equal names keep the order in which
// they were attached.
inline void SortChain(TopicRecord& head)
{
    std::vector<TopicRecord*> chain;
    for (TopicRecord* r = head.first_link; r; r = r->next_link)
        chain.push_back(r);
    std::stable_sort(chain.begin(), chain.end(), NameLess);
    head.first_link = chain.empty() ? nullptr : chain.front();
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i]->next_link = i + 1 < chain.size() ? chain[i + 1] : nullptr;
}

// The groups of the user context as Login produces them and the program
// hands them back: "(" ids joined by "," ") "; "() " for a user in no group.
inline std::string FormatGroupsSql(const std::vector<int64_t>& groups)
{
    std::string text = "(";
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(groups[i]);
    }
    return text + ") ";
}

// One search hit: a topic (kind 1) or a document (kind 2). The search exports
// return them in one list sorted by name.
struct SearchRecord {
    int32_t kind = 0;
    int64_t id = 0;
    int64_t lock_user = 0;
    int64_t size = 0;
    std::string name;
    std::string date_cre;
    std::string date_upd;
    std::string lock_descr;
    std::string lock_timestamp;
    int64_t user_id = 0;
    int64_t group_id = 0;
    char rights[4] = {};
};
inline constexpr int32_t SearchKindTopic = 1;
inline constexpr int32_t SearchKindDocument = 2;

// One constraint association: the topic that plays the constraint role and
// the other members with their roles (parallel lists, in the order read).
struct ConstraintRecord {
    int64_t topic_id = 0;
    std::vector<int64_t> member_ids;
    std::vector<int64_t> role_ids;
};

// The rectangle and state of one window; every user has sixteen slots.
struct WindowLayout {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t status = 0;  // 1: the window is open
};
inline constexpr int LayoutMainFrame = 0;
inline constexpr int LayoutShortcuts = 1;
inline constexpr int LayoutScopeEditor = 2;
inline constexpr int LayoutAssociation = 3;
inline constexpr int LayoutSearchFirst = 4;  // slots 4 to 13: the first ten search windows
inline constexpr int LayoutSearchCount = 10;
inline constexpr int LayoutUsers = 14;
inline constexpr int LayoutGroups = 15;
inline constexpr int LayoutSlotCount = 16;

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
// and finds, or creates from base_folder/initMysqldb.sql, the database. The
// start never deletes a file: a new data folder is marked until its first
// start is through, and a marked one (that start cut short) is moved whole
// into a folder beside it and made afresh, unless it holds a folder (a
// repository brought back), which is started as it is; another is never
// changed.
// database must be a plain identifier ([A-Za-z0-9_$-], at most 64); it is
// compared with the existing names byte for byte. Without test_only the call
// is the login itself: user and password_prefix + password must match a
// user of the repository (the built-in single-user account has no password);
// it also brings a repository made by an older build to the engine,
// collation and keys of this one, once. Where two user names are equal under
// the new collation, the later user is renamed with a suffix; the login then
// sets *further to one line per renamed user, the old name, a tab and the
// new name (empty when none was renamed).
// The server address and the root folder are not used.
// Results:
//   0 open and current (closed again when test_only)
//   1 the server cannot be started, or the name is not a safe identifier
//   2 the database does not exist and create_if_missing is false; so too a
//     database without a version table, left by a creation cut short,
//     which create_if_missing drops and makes again
//   3 the version table does not hold exactly one row (connection closed,
//     *expected_version unchanged), or holds another version (connection
//     left open for UpgradeDb, *expected_version = the version found); also,
//     with or without create_if_missing and with nothing written, a
//     database without a version table that holds rows of the user's, and
//     a name under which InnoDB holds a table the server cannot list (its
//     .frm file or the database's folder gone), or when either cannot be
//     read (connection closed, *expected_version unchanged)
//   4 the creation script could not be opened or one of its statements
//     failed; the half-made database is dropped again
//   5 another process has the repository (the data folder under home_folder)
//     open; nothing was started, and a later call succeeds once it is free
//   6 the disk holding the data folder has too little room for the server to
//     start, or for a write that making, bringing up to date or opening the
//     repository needed: *further is the room to free, in bytes, in decimal,
//     for the server to start and take writes. A server not started for
//     lack of room starts on a later call once that room is freed.
// and, without test_only, 1 no such user and 2 wrong password (the
// connection is then closed).
using TestConnectionFn = int(const char* database, const char* server, const char* user,
                             const char* password, std::string* expected_version,
                             std::string* further, bool test_only,
                             const std::string* password_prefix, std::string root_folder,
                             std::string home_folder, bool create_if_missing,
                             std::string base_folder);

// Closes every connection and stops the embedded server. Final for the
// process: afterwards every export fails with its failure value.
using ShutdownEmbeddedServerFn = void();

// 1 when a statement failed because the disk holding the repository was full
// since the last call, else 0: the export that failed answered its own
// failure value, and this tells why. A full disk never makes a call wait
// for space.
using WasDiskFullFn = int();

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
// Common argument groups, named once here:
// - user context: (int64_t user_id, std::string groups_sql, bool is_admin).
//   groups_sql is exactly the text Login produced: "(" ids joined by ","
//   ") "; any other form is refused and the read then finds nothing. An
//   administrator reads without the access-rights filter.
// - caches: the program's lookup lists, refilled in place by the exports
//   that change them: role, scope and association-type ids with their names
//   (parallel vectors), and the class tree (levels, ids, names, note flags).
// - text: unless a comment says otherwise, the plug-in escapes every text it
//   puts into a statement; the caller passes plain text.

// ---------------------------------------------------------------------------
// Login, per-user data.

// Fetches the user's row and everything the program keeps of it: admin flag,
// id, history position, language, readable shortcuts (appended), groups_sql
// and group ids, main group, creation rights on scopes, association types and
// roles (only ever set to true), window layouts (appended), the server's
// packet limit and the pane perspective. Stamps the last login.
// 0 found, 1 no such user (the main connection is then closed).
using LoginFn = int(std::string name, bool* is_admin, int64_t* user_id,
                    int64_t* history_position, std::string* language,
                    std::vector<int64_t>* shortcut_topic_ids,
                    std::vector<int64_t>* shortcut_scope_ids,
                    std::vector<std::string>* shortcut_titles, std::string* groups_sql,
                    std::vector<int64_t>* group_ids, int64_t* main_group,
                    bool* may_create_scopes, bool* may_create_assoc_types,
                    bool* may_create_roles, IsMemberOfGroupFn* is_member_of_group, NowFn* now,
                    std::vector<WindowLayout>* window_layouts, int64_t* packet_limit,
                    std::string* perspective);

// Stores the history position, the sixteen window layouts and the pane
// perspective of a user. 0 stored, 1 the statement failed.
using UpdateUserParmsFn = int(int64_t user_id, int64_t history_position,
                              std::vector<WindowLayout>* layouts, std::string perspective);
// Stores the history pairs and position. 0 stored, 1 the statement failed.
using SaveHistoryFn = int(std::vector<int64_t> topic_ids, std::vector<int64_t> scope_ids,
                          int64_t history_position, int64_t user_id);
// Appends the user's history pairs whose topics the user may read, with titles.
using GetHistoryFn = void(std::vector<int64_t>* topic_ids, std::vector<int64_t>* scope_ids,
                          std::vector<std::string>* titles, int64_t user_id,
                          std::string groups_sql, bool is_admin);
// Stores the shortcut pairs. 0 stored, 1 the statement failed.
using UpdateShortcutsFn = int(std::vector<int64_t> topic_ids, std::vector<int64_t> scope_ids,
                              int64_t user_id);
// Stores the user's language. 0 stored, 1 the statement failed.
using UpdateLanguageFn = int(int64_t user_id, std::string language);

// ---------------------------------------------------------------------------
// Reading a topic.

// Fills the head record (whose old chain the caller has freed) with the
// topic's row, documents (its own in link order, then those its classes pass
// down), note data, scopes, own properties (sorted by category, byte-wise),
// inherited properties and ancestors, and a chain of link records
// (allocated with new) for the readable members other than the topic of its
// associations that pass the scope filter (0: any scope; else associations
// without a scope or with this one), sorted by name ignoring the case of
// A-Z, equal names in the order read. Each class upwards passes its
// inheritable documents and properties down once. note_text receives the
// note (empty without one). The role cache gains the roles it lacked.
// unused is not read. Results below: on TopicNotFound and TopicReadFailed
// both chain pointers are null and no chain is left allocated.
inline constexpr int TopicRead = 0;
inline constexpr int TopicNotFound = 1;  // missing, or the user may not read it
inline constexpr int TopicReadFailed = 2;  // a statement failed: it may well exist
using GetNodeFn = int(int64_t topic_id, TopicRecord* record, int unused, std::string* note_text,
                      std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                      int64_t user_id, std::string groups_sql, bool is_admin,
                      int64_t scope_filter);
// One topic's row, and with_documents also its documents, note and own
// properties. 0 read, 1 not exactly one readable row, 2 a statement failed.
using recup_nodeFn = int(int64_t topic_id, TopicRecord* record, std::string* note_text,
                         bool with_documents, int64_t user_id, std::string groups_sql,
                         bool is_admin);

// ---------------------------------------------------------------------------
// Topics.

// Creates a topic (or, unless always_create, takes a readable topic of that
// name): an instance of class_id when not 0, with the scopes given and a copy
// of the note of note_source_id when not 0. name is escaped by the caller
// (Mysql_Real_Escape); a name that would end its literal early, rights not
// of [wr-]{3}, or a class_id that names no topic make nothing. The new or
// taken id, or 0 on failure, which leaves the repository as it was.
using NewNodeFn = int64_t(int64_t user_id, int64_t group_id, const char* rights,
                          const char* name, int64_t unused_scope, TopicRecord topic,
                          bool always_create, int64_t note_source_id, int64_t class_id,
                          std::vector<int64_t> scopes, std::vector<int64_t>* role_ids,
                          std::vector<std::string>* role_names, std::string groups_sql,
                          bool is_admin, std::vector<int64_t>* scope_ids,
                          std::vector<std::string>* scope_names, std::vector<int64_t>* type_ids,
                          std::vector<std::string>* type_names, NowFn* now);
// Stores the topic's name (plain text) and dates its update. 0 stored; 1 no
// such topic, no clock, or a failed statement.
using ModifTitleFn = int(int64_t* node_id, std::string name, NowFn* now);
// Sets the topic's update date to now and hands the text back. 0 done, 1
// failed or no such topic (*date untouched).
using UpdateTopicDateFn = int(int64_t node_id, NowFn* now, std::string* date);
// The topic's name, unfiltered; unchanged when there is no such topic.
using GetTopicTitleFn = void(int64_t node_id, std::string* name);
// How many topics the user may read are named exactly name (escaped by the
// caller with Mysql_Real_Escape; 0 for a name that is not).
using CheckNodeExistenceByNameFn = int(int64_t user_id, int64_t unused_group, const char* name,
                                       std::string groups_sql, bool is_admin);
// The smallest topic id not below *node_id, or 0.
using GetFirstNodeFn = void(int64_t* node_id);
// Deletes a topic with every association it is in (whole, without tying
// the other members to the orphans holder), its scopes and its document
// links; its documents take its rights and go to the orphans holder when no
// other topic links them. 0 done, 1 a statement failed (the steps before it
// stay done).
using NukeNodeFn = int(int64_t unused_assoc_id, int64_t node_id);

// ---------------------------------------------------------------------------
// Associations and classes.

// Creates an association of two members under the topic-map rules. *role_a
// receives the role actually stored. The new or existing association's id;
// 1 refused (class root as instance or subclass, or a class-link cycle);
// 0 nothing created (a topic linked to itself, a member that does not exist,
// or a failed statement). A refused call writes nothing; a failed statement
// ends the call.
using NewAssocFn = int64_t(int64_t user_id, int64_t assoc_type, int64_t member_a,
                           int64_t* role_a, int64_t member_b, int64_t role_b,
                           std::vector<int64_t> scopes, TopicRecord topic,
                           std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                           std::string groups_sql, bool is_admin,
                           std::vector<int64_t>* scope_ids,
                           std::vector<std::string>* scope_names,
                           std::vector<int64_t>* type_ids, std::vector<std::string>* type_names);
// 1 when candidate is a class of topic, directly or further up (also when
// the walk failed); 0 otherwise. Ends on stored cycles.
using check_circular_inheritanceFn = int(int64_t topic, int64_t candidate);
// Deletes the topic's link to the orphans holder (with its scopes), if it
// has one; never the root's. 0 done, 1 failed.
using UnOrphanFn = int(int64_t topic);
// Reads an association's type and its readable members with roles and the
// user's access character per member ('w', 'r', '-'); *hidden_members counts
// the others. false read, true not found or no readable member.
using GetAssociationFn = bool(int64_t assoc_id, int64_t* type_id, std::string* type_name,
                              std::vector<int64_t>* member_ids,
                              std::vector<std::string>* member_names,
                              std::vector<int64_t>* role_ids,
                              std::vector<std::string>* role_names,
                              std::vector<char>* access_chars, int* hidden_members,
                              int64_t user_id, std::string groups_sql, bool is_admin,
                              IsMemberOfGroupFn* is_member_of_group);
// Rewrites an association: type and roles given by id, or by name (0 id;
// created when missing, names passed plain); members given; the class tree
// refilled when a class link changed. 0 rewritten; 1 refused, nothing
// written (no such association, a class-link cycle, lists of unequal
// length, a name missing); 2 failed, the repository left as it was and the
// ids handed in given back.
using UpdateAssociationFn = int(
    int64_t user_id, int64_t assoc_id, int64_t* type_id, std::string* type_name,
    std::vector<int64_t>* member_ids, std::vector<int64_t>* roles,
    std::vector<std::string>* role_names_in, std::vector<int64_t> scopes,
    int64_t scope_for_new_topics, TopicRecord topic, std::vector<int64_t>* role_ids,
    std::vector<std::string>* role_names, int64_t main_group, std::string groups_sql,
    bool is_admin, std::vector<int64_t>* scope_ids, std::vector<std::string>* scope_names,
    std::vector<int64_t>* type_ids, std::vector<std::string>* type_names, NowFn* now,
    std::vector<int>* class_levels, std::vector<int64_t>* class_ids,
    std::vector<std::string>* class_names, std::vector<bool>* class_note_inheritable);
// The association of the type whose members are exactly these, each in
// the role at the same place (a pair listed twice is held twice), the
// oldest of them; it gains the scopes (ids, not 0) it lacks. Where
// NewAssoc answers the association of its type that joins two of the
// members, this finds the one that holds them all. *assoc_id 0: the
// repository holds none, nothing written. 0 done; 1 failed (no members,
// lists of unequal length, or a statement failed): nothing written,
// *assoc_id 0.
using FindSameAssocFn = int(int64_t assoc_type, std::vector<int64_t> members,
                            std::vector<int64_t> roles, std::vector<int64_t> scopes,
                            int64_t* assoc_id);
// Removes member_id from an association of three or more, or deletes an
// association of one or two, under the topic-map rules, refilling the
// caches. Deleting an orphan link (type 9, the holder in role 10) deletes
// the orphaned topic instead; the holder and the built-in topics are never
// deleted, and built-in topics are never retired as scopes, roles or types.
// Only topic.node_id is read. 0 done (also for an association without
// members), 1 a statement failed (the steps before it stay done).
using DelAssocFn = int(int64_t assoc_id, int64_t member_id, TopicRecord topic,
                       std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                       int64_t user_id, std::string groups_sql, bool is_admin,
                       std::vector<int64_t>* scope_ids, std::vector<std::string>* scope_names,
                       std::vector<int64_t>* type_ids, std::vector<std::string>* type_names);

// The direct instances and subclasses of a class, sorted by name ignoring
// the case of A to Z. A failed read leaves the lists as they were.
using FillBufferFn = void(int64_t class_id, std::vector<int64_t>* ids,
                          std::vector<std::string>* names, int64_t user_id,
                          std::string groups_sql, bool is_admin);
// The class tree below class_id in pre-order; level 1 starts a new listing
// headed by class_id itself, another level appends. A class with two
// superclasses is listed under each. Non-administrators do not see the
// hidden class. A failed read leaves the lists as they were.
using GetClassesFn = void(std::vector<int>* levels, std::vector<int64_t>* ids,
                          std::vector<std::string>* names, std::vector<bool>* note_inheritable,
                          int level, int64_t class_id, bool is_admin);
// The classes above the topic, breadth-first and each once, then the topic
// itself; empty for a topic without classes.
using GetClassesFromTopicFn = void(int64_t topic, std::vector<int64_t>* classes);
// The direct subclasses of the topic, then the topic itself in ids only:
// names is one shorter than a non-empty ids.
using GetSubClassesFromTopicFn = void(int64_t topic, std::vector<int64_t>* ids,
                                      std::vector<std::string>* names);
// Every constraint association; consecutive ones of one topic share a record.
using LoadConstraintsFn = void(std::vector<ConstraintRecord>* constraints);

// ---------------------------------------------------------------------------
// Properties. No access rights are checked. The topic id as text must be
// decimal digits only; any other text reads nothing and gives 1. Results: 0
// read, 1 refused or failed.

// Appends the topic's own categories; inheritable_loaded copies inheritable.
using GetTopicPropertiesFn = int(const char* topic_id, std::vector<PropertyCategory>* properties);
// Adds the topic's inheritable properties to the first category of the same
// name (or a new one), with inheritable_loaded set.
using GetInheritedPropertiesFn = int(const char* topic_id,
                                     std::vector<PropertyCategory>* inherited);
// Appends the own categories, and the inheritable properties of the topic
// and of its classes upwards, each class once, breadth-first.
using GetPropertiesForReportingFn = int(int64_t topic_id, std::vector<PropertyCategory>* own,
                                        std::vector<PropertyCategory>* inherited);
// Replaces the topic's own properties; entries with inheritable_loaded set,
// and entries whose name and value are both empty, are not stored. Each
// stored property's inheritable flag passes down to the same property of the
// topic's subclasses and instances, as far as each of them holds it. 0
// stored, 1 failed (the repository left as it was).
using SavePropsFn = int(int64_t topic_id, std::vector<PropertyCategory>* categories);
// One topic's property list for SavePropsOfTopics.
struct TopicProperties {
    int64_t topic_id = 0;
    std::vector<PropertyCategory> categories;
};
// Stores each list as SaveProps stores it, in the order given, with the rows
// of all of them written by one statement in one transaction; the texts are
// escaped by the plug-in. 0 stored; 1 nothing stored: no list given, a topic
// given twice or not there, a list SaveProps would refuse, or a failed
// statement (the caller may then save the lists one by one).
using SavePropsOfTopicsFn = int(std::vector<TopicProperties>* topics);

// ---------------------------------------------------------------------------
// Documents and notes. Document bodies are stored as the program escaped them
// with its EscapeSqlText; the plug-in escapes them once more for the statement.

// The body (malloc'd, length + 1 bytes with a NUL after the stored bytes,
// freed by the caller with free), title and inheritable flag of its first
// topic link, and length of a document. Outputs whose row is missing are not
// written.
using DownloadFileFn = void(int64_t unused_user, int64_t doc_id, char** body, std::string* title,
                            bool* inheritable, int64_t* length);
// Links a document to a topic once, and takes it from the orphans holder
// unless topic_id is 7. connection null: the main connection; otherwise it
// points at a lodestore::Connection (the upload worker passes its own).
// mutex is not used: every connection serialises its statements itself.
// 0 linked, 1 failed or no such topic or document (nothing changed).
using LinkDocFn = int(int64_t topic_id, int64_t doc_id, void* connection, void* mutex);
// Removes one link. A document left without links moves to the orphans
// holder (a note first becomes "note_from_<topic>.txt" holding its plain
// text as a body); unlinked from the orphans holder it is deleted with its
// scopes. A document another topic still links is never deleted. 0 done,
// 1 failed, or no such document or link (nothing changed).
using UnlinkDocFn = int(int64_t topic_id, int64_t doc_id);
// Writes a new body: the first length bytes of text, up to a NUL (the
// program counts the terminator). When the body escaped for the statement
// leaves less than 1 KiB of the server's packet limit, nothing is written
// and *limit receives the limit (the caller sets it to 0 first). 0 written
// or refused for its size, 1 the statement failed or no such document.
using UpdateDocumentFn = int(int64_t unused_user, int64_t doc_id, int64_t length,
                             const char* text, int64_t* limit, int64_t size, NowFn* now);
// Stores the title, the type (the text after the last dot not at the start,
// "???" without one) and the date, handed back in *date. 0 done, 1 failed
// or no such document.
using RenameDocumentFn = int(int64_t doc_id, std::string title, std::string* date, NowFn* now);
// Sets the inheritable flag of one link. 0 done, 1 failed or no such link.
using InheritDocFn = int(int64_t topic_id, int64_t doc_id, bool inheritable);
// Updates the topic's note (scopes untouched), or creates it with rights
// "www" and the scopes given; a topic has at most one note, whatever the
// timing of its callers. The note's id, or 0 when nothing was stored or the
// topic does not exist.
using SaveNoteFn = int64_t(int64_t owner, int64_t group_id, int64_t topic_id,
                           std::vector<int64_t> scopes, const char* rich_text,
                           const char* plain_text, bool inheritable, NowFn* now);
// The notes of the nearest classes upwards that have one inheritable note,
// with the classes' names; each class at most once.
using GetNoteTemplatesFn = void(int64_t topic_id, std::vector<std::string>* texts,
                                std::vector<std::string>* class_names);
// Appends the topics the document is linked to that the user may read,
// ordered by name.
using GetTopicsFromDocumentFn = void(int64_t doc_id, int64_t user_id, std::string groups_sql,
                                     bool is_admin, std::vector<int64_t>* topic_ids,
                                     std::vector<std::string>* names,
                                     std::vector<int64_t>* owner_ids,
                                     std::vector<int64_t>* group_ids,
                                     std::vector<std::string>* rights);
// Appends one document to the sixteen parallel lists, from a row of thirteen
// column texts: title, id, type, owner, size, last change, group, rights,
// lock user, lock date, lock description, creation date, owner's name.
using InsertDocumentIntoVEctorFn = void(
    char** row, bool inherited, std::string inherited_from, bool inheritable,
    std::vector<std::string>* doc_titles, std::vector<int64_t>* doc_ids,
    std::vector<int64_t>* doc_owner_ids, std::vector<std::string>* doc_owner_names,
    std::vector<int64_t>* doc_group_ids, std::vector<std::string>* doc_rights,
    std::vector<int64_t>* doc_sizes, std::vector<std::string>* doc_dates_modified,
    std::vector<std::string>* doc_dates_created, std::vector<int64_t>* doc_lock_user_ids,
    std::vector<std::string>* doc_lock_user_names,
    std::vector<std::string>* doc_lock_timestamps, std::vector<std::string>* doc_lock_descrs,
    std::vector<std::string>* doc_inherited_from, std::vector<bool>* doc_inheritable,
    std::vector<bool>* doc_inherited);

// ---------------------------------------------------------------------------
// Locks and background upload.

// Takes (or, with release, drops) the check-out lock of a document, or of a
// topic's note (created when missing). Taking it again renews its date and
// description; releasing frees it whoever holds it. description is plain
// text. 0 done, 1 locked by another user (nothing changed), 2 failed or no
// such document or topic (no note is made for a missing topic), 3 taken
// again by the user who already held it (renewed).
using lock_documentFn = int(bool is_document, int64_t id, std::string* lock_date, bool release,
                            std::string description, TopicRecord topic, int64_t user_id,
                            int64_t group_id, NowFn* now);
// Stores one file on a worker connection on a thread of its own, waiting for
// it (inside a batch of writes, on the batch's thread, as part of the
// batch), and links it to the topic with the topic's scopes (use_topic_scopes)
// or the one scope given. body is the program's escaped text of the file;
// title, type and rights are plain. The password is not used or kept; one
// upload runs at a time. *status: 0 stored (the other outputs written),
// 1 a document (not a note) has the title, 2 failed or no such topic, 3 out
// of memory, more than 3 too large: the escaped body leaves less than 1 KiB
// of packet_limit, or the statement would not fit in it (the escaped length;
// *limit_or_code := packet_limit). On any status but 0 nothing is left
// stored or linked.
// Always returns 0.
using Threaded_UploadFn = int64_t(
    const char* database, const char* server, const char* user, const char* password,
    std::string password_prefix, std::string root_folder, std::string home_folder,
    int64_t user_id, int64_t group_id, const char* rights, int64_t packet_limit,
    int64_t topic_id, const char* body, int64_t body_length, std::string doc_type,
    std::string title, int64_t size, int* status, bool use_topic_scopes, int64_t scope_id,
    TopicRecord topic, NowFn* now, std::string groups_sql, bool is_admin,
    std::string* rights_out, int64_t* new_id, int64_t* group_out, int64_t* size_out,
    std::string* date_out, int64_t* limit_or_code);

// ---------------------------------------------------------------------------
// Searches. The three share one signature; arguments 9 to 16 are not used.
// results is emptied and filled sorted by name; scope_id 0 is any scope; the
// metadata scope is left out unless include_metadata. Search reads text as a
// boolean full-text query, leaving out the operators that apply to nothing
// (boolean_query.h); every text is searched, none fails the search. A word
// with a "*" before it is a pattern, its letters anywhere in that order:
// with "+" or "-" it is required or excluded as a word is; with neither it
// is left out beside words, and a text of such patterns alone finds
// nothing, which WildcardSearch answers. WildcardSearch of a text with a
// "*" lists the topic titles and document names that hold it as a pattern,
// "*" standing for any run of characters and "%" and "_" for themselves;
// of any other text, those that hold a word of it, looked up in the
// full-text indexes; in both, the notes and properties that hold a word of
// it. An empty text finds nothing.

using SearchFn = void(std::vector<SearchRecord>* results, std::string text, bool search_titles,
                      bool search_notes, bool search_document_names, bool search_property_names,
                      bool search_property_values, bool include_metadata, int64_t unused9,
                      int64_t unused10, int64_t unused11, int64_t unused12,
                      std::string unused13, std::string unused14, std::string unused15,
                      std::string unused16, int64_t scope_id, int64_t user_id,
                      std::string groups_sql, bool is_admin);
using WildcardSearchFn = SearchFn;
using ExactSearchFn = SearchFn;
// rows is the plug-in's own stored result; the program never calls these.
using ProcessTopicSearchResultFn = void(std::vector<SearchRecord>* results, void* rows,
                                        bool include_metadata, int64_t scope_id, int64_t user_id,
                                        std::string groups_sql, bool is_admin);
using ProcessDocumentSearchResultFn = void(std::vector<SearchRecord>* results, void* rows,
                                           bool include_metadata, int64_t scope_id);
using ProcessPropertySearchResultFn = void(std::vector<SearchRecord>* results, void* rows,
                                           bool include_metadata, int64_t scope_id);
// Inserts the record at its place by name (a topic before a document of the
// same name); *position receives the place.
using DichotomicSearchAndInsertFn = int(size_t* position, std::vector<SearchRecord>* results,
                                        SearchRecord record);

// ---------------------------------------------------------------------------
// Scopes.

// A scope list is written in its order; no access rights are checked. The
// writers give 0 when done and 1 when they failed, which leaves every
// object's scopes as they were.

// The topic and each of its notes get exactly the listed scopes.
using ReplaceTopicScopeFn = int(std::vector<int64_t> scopes, int64_t topic_id);
// The topic and each of its notes gain the listed scopes they lack.
using UpdateTopicScopeFn = int(std::vector<int64_t> scopes, int64_t topic_id);
// The readers append to the list as they find it.
using GetAssocScopeFn = void(std::vector<int64_t>* scopes, int64_t assoc_id);
using GetDocScopeFn = void(std::vector<int64_t>* scopes, int64_t doc_id);
// The object gets exactly the listed scopes.
using SaveAssocScopeFn = int(std::vector<int64_t>* scopes, int64_t assoc_id);
using SaveDocScopeFn = int(std::vector<int64_t>* scopes, int64_t doc_id);
// Adds the missing scopes; the list keeps only the scopes it added (none
// when the write failed).
using UpdateDocScopeFn = int(std::vector<int64_t>* scopes, int64_t doc_id);

// ---------------------------------------------------------------------------
// Users, groups and rights. Passwords are kept only as salted hashes; rights
// strings must match [wr-]{3}.

// The new user's id, in main_group; -1 when the name is empty or taken or a
// statement failed, -2 when the password with its prefix is longer than
// kMaxPasswordBytes. On failure nothing is left stored.
using AddUserFn = int64_t(std::string name, std::string password, bool admin, int64_t main_group,
                          const char* database, std::string password_prefix);
// Renames the user, sets the admin flag and, unless password is empty, the
// password; main_group becomes the only main group, the other memberships
// stay. 0 done; 1 no such user, an empty or taken name, or a failed
// statement; 2 the password with its prefix is longer than
// kMaxPasswordBytes. On failure the rows are left as they were.
using UpdateUserFn = int(int64_t user_id, std::string name, std::string password, bool admin,
                         int64_t main_group, const char* database, std::string password_prefix);
// Deletes a user; what the user owned passes to new_owner and new_group.
// 0 done; 1 a statement failed (what was handed over stays so; a user whose
// row could not be deleted keeps his memberships).
using DelUserFn = int(int64_t user_id, int64_t new_owner, int64_t new_group, std::string name);
// The new group's id, or -1 (empty or taken name, or a failed statement:
// nothing is then left stored).
using AddGroupFn = int64_t(std::string name, std::vector<int64_t> members);
// Renames the group; its members become the listed users, besides those
// whose main group it is. 0 done; 1 no such group, an empty name, another
// group's name, or a failed statement (the rows then as they were).
using UpdateGroupFn = int(int64_t group_id, std::string name, std::vector<int64_t> members);
// Hands the group's topics, documents and members to the replacement and
// deletes it. 0 done, 1 the same group or a failed statement (the group
// then stays).
using DelGroupFn = int(int64_t group_id, int64_t replacement_group);
using GetGroupsFn = void(std::vector<std::string>* names, std::vector<int64_t>* ids);
using GetUserFn = void(int64_t user_id, std::string* name, bool* admin, int64_t* main_group,
                       std::vector<int64_t>* group_ids);
using GetUsersFn = void(std::vector<std::string>* names, std::vector<int64_t>* ids,
                        std::vector<bool>* admin_flags);
using GetUsersFromGroupFn = void(int64_t group_id, std::vector<int64_t>* user_ids,
                                 std::vector<bool>* main_flags);
// 0 found, 1 not found (the name is then "Unknown").
using GetGroupNameFn = int(int64_t group_id, std::string* name);
using GetTheUserNameFn = int(int64_t user_id, std::string* name);
using Get_UserNameFn = void(int64_t user_id, std::string* name);
// Changes the logged-in user's password. 0 changed; 1 not changed (no
// logged-in user, the built-in account, or a failed statement); 2 the
// password with its prefix is longer than kMaxPasswordBytes.
using ModifPasswordFn = int(const char* new_password, std::string password_prefix);
// Stores the owner, group and rights of a topic or a document. 0 stored; 1
// malformed rights, no such topic or document, or a failed statement.
using SaveTopicRightsFn = int(int64_t topic_id, int64_t owner, int64_t group_id,
                              const char* rights);
using SaveDocumentRightsFn = int(int64_t doc_id, int64_t owner, int64_t group_id,
                                 const char* rights);

// ---------------------------------------------------------------------------
// Lists for export.

// Appends the ids, ascending and unique, of all topics or of those of one
// scope (with their roles and types), readable by the user. 0 read; 1
// failed (a statement failed, no list was given, or the user's context was
// refused, as for a group list that is no list): the list may then hold
// part of the ids and is no list of the map.
using GetAllTopicsFn = int(std::vector<int64_t>* topics, int64_t scope_id, int64_t user_id,
                           std::string groups_sql, bool is_admin);
// The same for the associations, all or those of one scope.
using GetAllAssocsFn = int(std::vector<int64_t>* assocs, int64_t scope_id);
// Merges the sorted src into the sorted dest; src's length.
using MergeVectorsFn = int(std::vector<int64_t>* dest, std::vector<int64_t>* src);

// ---------------------------------------------------------------------------
// The whole map at once, for the readers that walk all of it (the XTM export,
// reports over many topics): one statement per table instead of one call per
// topic. Optional: the program falls back to the per-object exports when the
// plug-in lacks it.

// A topic. One the user may not read comes with its id and name only, and
// readable false: reads name roles, association types, scopes and classes
// whatever their rights.
struct MapTopicRow {
    int64_t id = 0;
    std::string name;
    bool readable = false;
    int64_t group_id = 0;
    int64_t user_id = 0;
    std::string rights;
    std::string date_cre;
    std::string date_upd;
    std::string owner_name;  // empty when the owner's row is gone
};
struct MapAssociationRow {
    int64_t id = 0;
    int64_t type = 0;
};
struct MapMemberRow {
    int64_t assoc_id = 0;
    int64_t member_id = 0;
    int64_t role_id = 0;
};
// A row of the scopes of topics, associations or documents.
struct MapScopeRow {
    int64_t object_id = 0;
    int64_t scope_id = 0;
};
// A document the user may read. body is its stored (escaped) body: always
// for a note, for other documents only when the read asked for bodies.
struct MapDocumentRow {
    int64_t id = 0;
    std::string title;
    std::string type;
    int64_t owner_id = 0;
    std::string owner_name;
    int64_t group_id = 0;
    std::string rights;
    int64_t size = 0;
    std::string date_modified;
    std::string date_created;
    int64_t lock_user_id = 0;
    std::string lock_user_name;  // empty without a lock
    std::string lock_timestamp;
    std::string lock_descr;
    std::string body;
};
struct MapDocLinkRow {
    int64_t topic_id = 0;
    int64_t doc_id = 0;
    bool inheritable = false;
};
struct MapPropertyRow {
    int64_t topic_id = 0;
    std::string category;
    std::string name;
    std::string value;
    bool inheritable = false;
};
// The nine tables of a map. Topics, associations and documents ascend by id;
// properties come by topic, then as the property readers order a topic's;
// every other list in the order its table holds its rows, which is the
// order the per-object reads give for one object.
struct MapTables {
    std::vector<MapTopicRow> topics;
    std::vector<MapAssociationRow> associations;
    std::vector<MapMemberRow> members;
    std::vector<MapScopeRow> topic_scopes;
    std::vector<MapScopeRow> assoc_scopes;
    std::vector<MapScopeRow> doc_scopes;
    std::vector<MapDocumentRow> documents;
    std::vector<MapDocLinkRow> doc_links;
    std::vector<MapPropertyRow> properties;
};

// Empties *map and fills it with one statement per table, all in one
// consistent reading, under the user context (topics and documents as
// described above). 0 read; 1 failed (no map given, the user's context
// refused, or a statement failed): *map is then emptied.
using ReadWholeMapFn = int(MapTables* map, bool with_bodies, int64_t user_id,
                           std::string groups_sql, bool is_admin);

// ---------------------------------------------------------------------------
// A batch of writes: the exports called between BeginWriteBatch and
// EndWriteBatch, on the thread that began it, are committed together. Each
// of them still stores whole or not at all, and answers as it would alone;
// other threads' calls wait until the batch ends.
// 0 begun; 1 failed (no connection, or a batch is open already).
using BeginWriteBatchFn = int();
// Commits every write of the batch (keep) or takes them all back. 0 done;
// 1 no batch open on this thread, or the commit failed: nothing of the
// batch is kept then.
using EndWriteBatchFn = int(bool keep);

// ---------------------------------------------------------------------------
// Every export of the plug-in, by name: X(name) is expanded once per export,
// whose function type is name##Fn.
#define LODESTORE_EXPORTS(X)                                                                      \
    X(TestConnection) X(ShutdownEmbeddedServer) X(KeepAlive) X(Mysql_Real_Escape)                 \
    X(GetStatistics) X(NewThreadedDbConnection) X(CloseThreadedDbConnection) X(UpgradeDb)         \
    X(Login) X(UpdateUserParms) X(SaveHistory) X(GetHistory) X(UpdateShortcuts)                   \
    X(UpdateLanguage) X(GetNode) X(recup_node) X(NewNode) X(ModifTitle) X(UpdateTopicDate)        \
    X(GetTopicTitle) X(CheckNodeExistenceByName) X(GetFirstNode) X(NukeNode) X(NewAssoc)          \
    X(check_circular_inheritance) X(UnOrphan) X(GetAssociation) X(UpdateAssociation)              \
    X(DelAssoc) X(FillBuffer) X(GetClasses) X(GetClassesFromTopic) X(GetSubClassesFromTopic)      \
    X(LoadConstraints) X(GetTopicProperties) X(GetInheritedProperties)                            \
    X(GetPropertiesForReporting) X(SaveProps) X(DownloadFile) X(LinkDoc) X(UnlinkDoc)             \
    X(UpdateDocument) X(RenameDocument) X(InheritDoc) X(SaveNote) X(GetNoteTemplates)             \
    X(GetTopicsFromDocument) X(InsertDocumentIntoVEctor) X(lock_document) X(Threaded_Upload)      \
    X(Search) X(WildcardSearch) X(ExactSearch) X(ProcessTopicSearchResult)                        \
    X(ProcessDocumentSearchResult) X(ProcessPropertySearchResult) X(DichotomicSearchAndInsert)    \
    X(ReplaceTopicScope) X(UpdateTopicScope) X(GetAssocScope) X(GetDocScope) X(SaveAssocScope)    \
    X(SaveDocScope) X(UpdateDocScope) X(AddUser) X(UpdateUser) X(DelUser) X(AddGroup)             \
    X(UpdateGroup) X(DelGroup) X(GetGroups) X(GetUser) X(GetUsers) X(GetUsersFromGroup)           \
    X(GetGroupName) X(GetTheUserName) X(Get_UserName) X(ModifPassword) X(SaveTopicRights)         \
    X(SaveDocumentRights) X(GetAllTopics) X(GetAllAssocs) X(MergeVectors) X(WasDiskFull)           \
    X(ReadWholeMap) X(SavePropsOfTopics) X(BeginWriteBatch) X(EndWriteBatch) X(FindSameAssoc)

// The 69 exports the program binds, in the order it looks them up.
#define LODESTORE_BOUND_EXPORTS(X)                                                                \
    X(TestConnection) X(Login) X(GetNode) X(NewNode) X(NewAssoc) X(UpdateUserParms)               \
    X(GetUsersFromGroup) X(DelGroup) X(AddGroup) X(UpdateGroup) X(AddUser) X(DelUser)             \
    X(UpdateUser) X(SaveNote) X(Threaded_Upload) X(LinkDoc) X(UnlinkDoc) X(SaveTopicRights)       \
    X(SaveDocumentRights) X(DownloadFile) X(GetUsers) X(GetUser) X(GetTheUserName) X(GetGroups)   \
    X(GetGroupName) X(Search) X(WildcardSearch) X(ExactSearch) X(DelAssoc) X(FillBuffer)          \
    X(GetAssociation) X(UpdateAssociation) X(ReplaceTopicScope) X(UpdateTopicScope)               \
    X(GetAssocScope) X(GetDocScope) X(SaveAssocScope) X(SaveDocScope) X(UpdateDocScope)           \
    X(GetFirstNode) X(NukeNode) X(SaveProps) X(ModifTitle) X(SaveHistory) X(GetHistory)           \
    X(RenameDocument) X(UpdateShortcuts) X(GetAllTopics) X(GetAllAssocs) X(lock_document)         \
    X(UpdateDocument) X(GetStatistics) X(InheritDoc) X(GetNoteTemplates) X(GetClasses)            \
    X(LoadConstraints) X(GetClassesFromTopic) X(GetSubClassesFromTopic)                           \
    X(CheckNodeExistenceByName) X(UpdateTopicDate) X(ModifPassword) X(ShutdownEmbeddedServer)     \
    X(GetPropertiesForReporting) X(GetTopicTitle) X(KeepAlive) X(GetTopicsFromDocument)           \
    X(UpdateLanguage) X(Mysql_Real_Escape) X(UpgradeDb)

// Exports the program binds when the plug-in has them and does without
// when it has not, so that a plug-in made before them still serves.
#define LODESTORE_OPTIONAL_EXPORTS(X)                                                             \
    X(WasDiskFull) X(ReadWholeMap) X(SavePropsOfTopics) X(BeginWriteBatch) X(EndWriteBatch)     \
    X(FindSameAssoc)
