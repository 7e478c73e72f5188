// Documents and notes: bodies, links to topics, renaming, the inheritable
// flag, a topic's note and the note templates of its classes.
#include "documents.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "access.h"
#include "class_walk.h"
#include "exports.h"
#include "id_list.h"
#include "server.h"

namespace lodestore {

namespace {

// Lenient decimal parse of a column text: 0 for anything else.
int64_t ToInt(std::string_view text)
{
    // from_chars leaves value untouched when no digits lead the text or the number overflows, so
    // "", " 5" and out-of-range text give 0; "42abc" gives 42 and "-3" gives -3.
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The stamp is whatever now writes into a zeroed 32-byte buffer, cut to at most 20 characters;
// with no now it is the empty string.
std::string Timestamp(NowFn* now)
{
    char buffer[32] = {};
    if (now)
        now(buffer);
    return std::string(buffer, strnlen(buffer, 20));
}

// Kept apart from a plain bool so callers can tell a failed read (nothing) from a pair that has no
// link (false).
std::optional<bool> IsLinked(Connection& c, int64_t topic, int64_t doc)
{
    auto links = c.QueryInt("select count(*) from node_doc where id_node = " + Id(topic) +
                            " and id_doc = " + Id(doc));
    if (!links)
        return std::nullopt;
    return *links > 0;
}

// Links an existing document to an existing topic once; linking it anywhere
// else then takes it from the orphans holder. One statement checks both rows
// and adds the link, so two connections linking the same pair still leave
// one row, and a topic or document deleted meanwhile gets none.
bool LinkDocument(Connection& c, int64_t topic, int64_t doc)
{
    const std::string t = Id(topic), d = Id(doc);
    auto added = c.Execute(
        "insert into node_doc (id_node, id_doc) select n.node_id, d.id from node as n, documents "
        "as d where n.node_id = " + t + " and d.id = " + d +
        " and not exists (select 1 from node_doc where id_node = " + t + " and id_doc = " + d +
        ")");
    if (!added)
        return false;
    // No row added means the link already existed or the topic or document is missing; only an
    // existing link counts as success.
    if (*added == 0) {
        auto linked = IsLinked(c, topic, doc);
        if (!linked || !*linked)
            return false;
    }
    // When the target is the orphans holder itself the delete is skipped, or it would take away
    // the link just made.
    return topic == NodeIdOrphans || c.Run("delete from node_doc where id_node = " +
                                           Id(NodeIdOrphans) + " and id_doc = " + d);
}

// An orphaned note becomes a text document holding its plain text, stored
// in the body form the program reads back.
bool NoteToTextDocument(Connection& c, int64_t topic, int64_t doc, const std::string& plain)
{
    // If the topic row is gone the name stays empty and the title becomes "note_from_.txt".
    std::string name;
    if (auto rows = c.Query("select name from node where node_id = " + Id(topic));
        rows && rows->Next())
        name = rows->Text(0);
    // Example: plain text "it's" escapes to the 5 bytes it\'s, so size is stored as 6.
    const std::string body = EscapeBody(plain);
    // Uploads store the escaped length plus one as the size; so does this.
    return c.Run("update documents set doctype = 'txt', title = " +
                 Quoted(c, "note_from_" + name + ".txt") + ", data = " + Quoted(c, body) +
                 ", size = " + std::to_string(body.size() + 1) + " where id = " + Id(doc));
}

}  // namespace

// A count rather than a row fetch, so a missing document reads as 0 and a failed read also yields
// false.
bool HasDocument(Connection& c, int64_t doc)
{
    auto rows = c.QueryInt("select count(*) from documents where id = " + Id(doc));
    return rows && *rows > 0;
}

std::optional<TopicNote> NoteOfTopic(Connection& c, int64_t topic, const NoteDraft& draft)
{
    const std::string t = Id(topic);
    // Finding the note and making it when it is missing are one whole: the
    // main connection is shared by the program's threads, and two callers
    // could otherwise both find none and make two.
    Transaction whole(c);
    // With several notes on one topic, ordering by id makes the lowest id the one always returned.
    auto existing =
        c.Query("select t1.id from documents as t1, node_doc as t2 where t1.id = t2.id_doc"
                " and t2.id_node = " + t + " and t1.doctype = 'note' order by t1.id");
    if (!existing)
        return std::nullopt;
    // An existing note is returned as found: the draft's text, scopes and inheritable flag are not
    // applied to it here.
    if (existing->Next())
        return TopicNote{existing->Int(0), false};

    // The topic is checked by the insert itself, so one deleted meanwhile
    // gets no note.
    const std::string stamp = Quoted(c, Timestamp(draft.now));
    // The insert copies from the topic's own node row, so a missing topic inserts nothing and note
    // comes back as zero or less. The title is the topic's id as text, and size is the rich text's
    // byte length.
    const int64_t note = c.Insert(
        "insert into documents (user, group_id, doctype, title, date_cre, date_last_modif, rights,"
        " data, textsearch, size) select " +
        Id(draft.owner) + ", " + Id(draft.group) + ", 'note', '" + t + "', " + stamp + ", " +
        stamp + ", 'www', " + Quoted(c, draft.rich) + ", " + Quoted(c, draft.plain) + ", " +
        std::to_string(draft.rich.size()) + " from node where node_id = " + t);
    if (note <= 0)
        return std::nullopt;
    const std::string n = Id(note);
    std::string scope_rows;
    // Example: note 7 with scopes {3, 5} builds "(7, 3), (7, 5)"; no scopes leave the string empty
    // and the scope insert is skipped.
    for (int64_t scope : draft.scopes)
        scope_rows += (scope_rows.empty() ? "(" : ", (") + n + ", " + Id(scope) + ")";
    auto linked = c.Execute("insert into node_doc (id_node, id_doc, inheritable) select node_id, " +
                            n + ", " + (draft.inheritable ? "1" : "0") +
                            " from node where node_id = " + t);
    // Exactly one link row proves the topic still existed; every step must succeed and commit
    // before the note is reported as made.
    if (linked && *linked == 1 &&
        (scope_rows.empty() ||
         c.Run("insert into doc_scope (doc_id, scope_id) values " + scope_rows)) &&
        whole.Commit())
        return TopicNote{note, true};
    return std::nullopt;
}

// The pointers aim into r, so the lists stay valid only while that record lives.
DocumentLists ListsOf(TopicRecord& r)
{
    return {&r.doc_titles,          &r.doc_ids,
            &r.doc_owner_ids,       &r.doc_owner_names,
            &r.doc_group_ids,       &r.doc_rights,
            &r.doc_sizes,           &r.doc_dates_modified,
            &r.doc_dates_created,   &r.doc_lock_user_ids,
            &r.doc_lock_user_names, &r.doc_lock_timestamps,
            &r.doc_lock_descrs,     &r.doc_inherited_from,
            &r.doc_inheritable,     &r.doc_inherited};
}

// Pushes exactly one entry onto each of the sixteen lists, so entry i of every list describes the
// same document.
void AppendDocument(const DocumentLists& lists, const std::vector<std::string>& row, bool inherited,
                    std::string inherited_from, bool inheritable)
{
    // Indexes past the row's end read as empty text, so a short row gives empty strings and zero
    // ids instead of reading out of bounds.
    auto column = [&row](size_t i) -> const std::string& {
        static const std::string empty;
        return i < row.size() ? row[i] : empty;
    };
    // Column 2, the document type, is not stored in any list.
    const int64_t lock_user = ToInt(column(8));
    lists.titles->push_back(column(0));
    lists.ids->push_back(ToInt(column(1)));
    lists.owner_ids->push_back(ToInt(column(3)));
    lists.owner_names->push_back(column(12));
    lists.group_ids->push_back(ToInt(column(6)));
    lists.rights->push_back(column(7));
    lists.sizes->push_back(ToInt(column(4)));
    lists.dates_modified->push_back(column(5));
    lists.dates_created->push_back(column(11));
    lists.lock_user_ids->push_back(lock_user);
    // A name left in the row for an unlocked document (lock user 0) is dropped, so unlocked
    // entries always have an empty lock holder's name.
    lists.lock_user_names->push_back(lock_user > 0 ? column(13) : std::string());
    lists.lock_timestamps->push_back(column(9));
    lists.lock_descrs->push_back(column(10));
    lists.inherited_from->push_back(std::move(inherited_from));
    lists.inheritable->push_back(inheritable);
    lists.inherited->push_back(inherited);
}

std::string EscapeBody(std::string_view bytes)
{
    std::string out;
    // Reserves one eighth extra for escapes; a body with more special bytes just grows past it.
    out.reserve(bytes.size() + bytes.size() / 8 + 1);
    for (char ch : bytes) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        // Example: the bytes a, ', b, NUL become a\'b\0, with a literal backslash before the quote
        // and before the zero.
        case '\0': out += "\\0"; break;
        default: out += ch;
        }
    }
    return out;
}

}  // namespace lodestore

using namespace lodestore;

// unused1 is never read. The body comes from the documents row alone, while the title and flag
// need a topic link too.
LODESTORE_EXPORT void DownloadFile(int64_t unused1, int64_t doc_id, char** body, std::string* title,
                                   bool* inheritable, int64_t* length)
{
    LODESTORE_ON_SERVER_THREAD(DownloadFile, unused1, doc_id, body, title, inheritable, length);
    Connection& c = MainConnection();
    const std::string d = Id(doc_id);
    // Title and inheritable come from the first link row found; a document on no topic leaves both
    // outputs as they were.
    if (auto rows = c.Query("select t1.title, t2.inheritable from documents as t1, node_doc as t2"
                            " where t1.id = " +
                            d + " and t1.id = t2.id_doc");
        rows && rows->Next()) {
        if (title)
            *title = rows->Text(0);
        if (inheritable)
            *inheritable = rows->Int(1) != 0;
    }
    auto rows = c.Query("select data from documents where id = " + d);
    // With no such document or no body or length pointer, neither output is written.
    if (!rows || !rows->Next() || !body || !length)
        return;
    std::string_view data = rows->View(0);
    // The body is handed over in a malloc buffer with one extra NUL byte, so the caller owns it
    // and must release it with free; length excludes that NUL.
    char* buffer = static_cast<char*>(std::malloc(data.size() + 1));
    if (!buffer)
        return;
    std::memcpy(buffer, data.data(), data.size());
    buffer[data.size()] = '\0';
    *body = buffer;
    *length = static_cast<int64_t>(data.size());
}

LODESTORE_EXPORT int LinkDoc(int64_t topic_id, int64_t doc_id, void* connection, void* unused4)
{
    LODESTORE_ON_SERVER_THREAD(LinkDoc, topic_id, doc_id, connection, unused4);
    // A caller-supplied connection lets the link join that connection's own open work; without one
    // the shared main connection is used.
    Connection& c = connection ? *static_cast<Connection*>(connection) : MainConnection();
    Transaction whole(c);
    // Returns 0 on success and 1 on any failure, like the other int exports here.
    return LinkDocument(c, topic_id, doc_id) && whole.Commit() ? 0 : 1;
}

LODESTORE_EXPORT int UnlinkDoc(int64_t topic_id, int64_t doc_id)
{
    LODESTORE_ON_SERVER_THREAD(UnlinkDoc, topic_id, doc_id);
    Connection& c = MainConnection();
    const std::string d = Id(doc_id);
    // Taking the link away and handing the document to the orphans holder
    // are one whole: a document is never left on no topic.
    Transaction whole(c);
    if (!HasDocument(c, doc_id))
        return 1;
    auto removed =
        c.Execute("delete from node_doc where id_node = " + Id(topic_id) + " and id_doc = " + d);
    // Removing no link means the pair was never linked, which is reported as failure.
    if (!removed || *removed == 0)
        return 1;
    auto links = c.QueryInt("select count(*) from node_doc where id_doc = " + d);
    if (!links)
        return 1;
    // A document that another topic still holds is never deleted or moved.
    if (*links > 0)
        return whole.Commit() ? 0 : 1;
    // A document unlinked from the orphans holder and left with no link is deleted outright, along
    // with its scope rows.
    if (topic_id == NodeIdOrphans)
        return c.Run("delete from documents where id = " + d) &&
                       c.Run("delete from doc_scope where doc_id = " + d) && whole.Commit()
                   ? 0
                   : 1;
    bool converted = true;
    // A failed read aborts; a missing row or a type other than note is linked to the orphans
    // holder unchanged.
    if (auto rows = c.Query("select doctype, textsearch from documents where id = " + d); !rows)
        converted = false;
    else if (rows->Next() && rows->View(0) == "note")
        converted = NoteToTextDocument(c, topic_id, doc_id, rows->Text(1));
    // Any document that reaches here now has no link, so it is moved under the orphans holder
    // instead of being deleted.
    return converted && LinkDocument(c, NodeIdOrphans, doc_id) && whole.Commit() ? 0 : 1;
}

LODESTORE_EXPORT int UpdateDocument(int64_t unused1, int64_t doc_id, int64_t length,
                                    const char* text,
                                    int64_t* limit, int64_t size, NowFn* now)
{
    LODESTORE_ON_SERVER_THREAD(UpdateDocument, unused1, doc_id, length, text, limit, size, now);
    // A negative length or null text is refused before anything is read.
    if (!text || length < 0)
        return 1;
    Connection& c = MainConnection();
    // The program counts the terminating NUL in length; a stored body holds
    // no NUL, so the body ends there.
    const std::string escaped = c.Escape(std::string_view(text, strnlen(text, length)));
    // An unreadable server variable gives a packet limit of 0, so then every body is refused.
    const int64_t packet = ParseId(ReadServerVariable("max_allowed_packet")).value_or(0);
    // Example: packet 4096 and a 3100-byte escaped body need 4124, which exceeds the limit. The
    // call then returns 0 without storing anything, reporting the limit through limit, so callers
    // must check it rather than the return value alone.
    if (static_cast<int64_t>(escaped.size()) + kStatementReserve > packet) {
        if (limit)
            *limit = packet;
        return 0;
    }
    // Nothing changed: the same values again, or no such document.
    auto changed = c.Execute("update documents set data = '" + escaped +
                             "', date_last_modif = " + Quoted(c, Timestamp(now)) +
                             ", size = " + std::to_string(size) + " where id = " + Id(doc_id));
    return changed && (*changed > 0 || HasDocument(c, doc_id)) ? 0 : 1;
}

LODESTORE_EXPORT int RenameDocument(int64_t doc_id, std::string title, std::string* date,
                                    NowFn* now)
{
    LODESTORE_ON_SERVER_THREAD(RenameDocument, doc_id, title, date, now);
    // The type is the text after the last dot; a name whose only dot leads
    // it (".bashrc") has none.
    const size_t dot = title.rfind('.');
    const std::string type = dot != std::string::npos && dot > 0 ? title.substr(dot + 1) : "???";
    Connection& c = MainConnection();
    const std::string stamp = Timestamp(now);
    auto changed = c.Execute("update documents set title = " + Quoted(c, title) +
                             ", date_last_modif = " + Quoted(c, stamp) +
                             ", doctype = " + Quoted(c, type) + " where id = " + Id(doc_id));
    // Zero rows changed counts as success only if the document exists, since the same values again
    // change nothing.
    if (!changed || (*changed == 0 && !HasDocument(c, doc_id)))
        return 1;
    // date is written only on success, with the same stamp that was stored.
    if (date)
        *date = stamp;
    return 0;
}

LODESTORE_EXPORT int InheritDoc(int64_t topic_id, int64_t doc_id, bool inheritable)
{
    LODESTORE_ON_SERVER_THREAD(InheritDoc, topic_id, doc_id, inheritable);
    Connection& c = MainConnection();
    auto changed =
        c.Execute("update node_doc set inheritable = " + std::string(inheritable ? "1" : "0") +
                  " where id_doc = " + Id(doc_id) + " and id_node = " + Id(topic_id));
    if (!changed)
        return 1;
    // Zero rows changed means the flag already held that value or the pair is not linked; only the
    // first is success.
    if (*changed == 0) {
        auto linked = IsLinked(c, topic_id, doc_id);
        if (!linked || !*linked)
            return 1;
    }
    return 0;
}

LODESTORE_EXPORT int64_t SaveNote(int64_t owner, int64_t group_id, int64_t topic_id,
                                  std::vector<int64_t> scopes, const char* rich_text,
                                  const char* plain_text, bool inheritable, NowFn* now)
{
    LODESTORE_ON_SERVER_THREAD(SaveNote, owner, group_id, topic_id, scopes, rich_text, plain_text,
                               inheritable, now);
    Connection& c = MainConnection();
    Transaction whole(c);
    // Null texts become empty strings, so a note can be made or saved with no body.
    NoteDraft draft{owner,   group_id, std::move(scopes), rich_text ? rich_text : "",
                    plain_text ? plain_text : "", inheritable, now};
    auto note = NoteOfTopic(c, topic_id, draft);
    if (!note)
        return 0;
    // A note just made already holds the draft's text and flag, so it only needs committing.
    if (note->made)
        return whole.Commit() ? note->id : 0;

    const std::string n = Id(note->id);
    // An existing note gets its body, search text and size replaced, and its inheritable flag is
    // set on this topic's link only; any failure returns 0.
    if (!c.Run("update documents set date_last_modif = " + Quoted(c, Timestamp(now)) +
               ", size = " + std::to_string(draft.rich.size()) +
               ", data = " + Quoted(c, draft.rich) + ", textsearch = " + Quoted(c, draft.plain) +
               " where id = " + n) ||
        !c.Run("update node_doc set inheritable = " + std::string(inheritable ? "1" : "0") +
               " where id_node = " + Id(topic_id) + " and id_doc = " + n) ||
        !whole.Commit())
        return 0;
    return note->id;
}

LODESTORE_EXPORT void GetNoteTemplates(int64_t topic_id, std::vector<std::string>* texts,
                                       std::vector<std::string>* class_names)
{
    LODESTORE_ON_SERVER_THREAD(GetNoteTemplates, topic_id, texts, class_names);
    // Results are appended to both vectors, index for index: each template's text sits beside the
    // name of the class it came from.
    if (!texts || !class_names)
        return;
    Connection& c = MainConnection();
    // The nearest classes with an inheritable note on every path upwards;
    // the work list is taken from its end.
    std::vector<int64_t> work{topic_id};
    // seen holds the topic too, so a class loop leading back to it or to a visited class is never
    // walked twice.
    std::unordered_set<int64_t> seen{topic_id};
    while (!work.empty()) {
        // current is fixed before any class is pushed, so the erase below removes the entry just
        // processed and not one added by this pass.
        const size_t current = work.size() - 1;
        // When a topic's classes cannot be read, that branch ends and yields no template.
        if (auto classes = ClassesOf(c, work[current])) {
            for (const ClassRef& k : *classes) {
                if (!seen.insert(k.id).second)
                    continue;
                const std::string id = Id(k.id);
                auto rows = c.Query(
                    "select t2.data, t3.name from node_doc as t1, documents as t2, node as t3"
                    " where t1.id_node = " +
                    id +
                    " and t1.inheritable = 1 and t1.id_doc = t2.id"
                    " and t2.doctype = 'note' and t3.node_id = " +
                    id);
                // Only a class with exactly one inheritable note supplies a template; a class with
                // none, or with several, is searched further up instead.
                if (rows && rows->Count() == 1 && rows->Next()) {
                    texts->push_back(rows->Text(0));
                    class_names->push_back(rows->Text(1));
                } else {
                    // Example: classes A (one note) and B (none) with B's class C having a note
                    // give the templates of A and then C.
                    work.push_back(k.id);
                }
            }
        }
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(current));
    }
}

LODESTORE_EXPORT void GetTopicsFromDocument(int64_t doc_id, int64_t user_id, std::string groups_sql,
                                            bool is_admin, std::vector<int64_t>* topic_ids,
                                            std::vector<std::string>* names,
                                            std::vector<int64_t>* owner_ids,
                                            std::vector<int64_t>* group_ids,
                                            std::vector<std::string>* rights)
{
    LODESTORE_ON_SERVER_THREAD(GetTopicsFromDocument, doc_id, user_id, groups_sql, is_admin,
                               topic_ids, names, owner_ids, group_ids, rights);
    // The output vectors are appended to, not cleared.
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!user || !topic_ids || !names || !owner_ids || !group_ids || !rights)
        return;
    // ReadFilter limits the result to topics the user may read, so a document linked to hidden
    // topics lists only the visible ones, sorted by name.
    auto rows = MainConnection().Query(
        "select t1.node_id, t1.name, t1.user_id, t1.group_id, t1.rights from node as t1, node_doc "
        "as t2"
        " where t1.node_id = t2.id_node and t2.id_doc = " +
        Id(doc_id) + ReadFilter(*user, "t1") + " order by t1.name asc");
    if (!rows)
        return;
    while (rows->Next()) {
        topic_ids->push_back(rows->Int(0));
        names->push_back(rows->Text(1));
        owner_ids->push_back(rows->Int(2));
        group_ids->push_back(rows->Int(3));
        rights->push_back(rows->Text(4));
    }
}

// row must hold at least thirteen entries in the column order of documents.h; the lock holder's
// name is looked up here, not read from row.
LODESTORE_EXPORT void InsertDocumentIntoVEctor(
    char** row, bool inherited, std::string inherited_from, bool inheritable,
    std::vector<std::string>* doc_titles, std::vector<int64_t>* doc_ids,
    std::vector<int64_t>* doc_owner_ids, std::vector<std::string>* doc_owner_names,
    std::vector<int64_t>* doc_group_ids, std::vector<std::string>* doc_rights,
    std::vector<int64_t>* doc_sizes, std::vector<std::string>* doc_dates_modified,
    std::vector<std::string>* doc_dates_created, std::vector<int64_t>* doc_lock_user_ids,
    std::vector<std::string>* doc_lock_user_names, std::vector<std::string>* doc_lock_timestamps,
    std::vector<std::string>* doc_lock_descrs, std::vector<std::string>* doc_inherited_from,
    std::vector<bool>* doc_inheritable, std::vector<bool>* doc_inherited)
{
    // The lists are only gathered here; none is used before the null checks below.
    const DocumentLists lists{doc_titles,          doc_ids,
                              doc_owner_ids,       doc_owner_names,
                              doc_group_ids,       doc_rights,
                              doc_sizes,           doc_dates_modified,
                              doc_dates_created,   doc_lock_user_ids,
                              doc_lock_user_names, doc_lock_timestamps,
                              doc_lock_descrs,     doc_inherited_from,
                              doc_inheritable,     doc_inherited};
    if (!row || !doc_titles || !doc_ids || !doc_owner_ids || !doc_owner_names || !doc_group_ids ||
        !doc_rights || !doc_sizes || !doc_dates_modified || !doc_dates_created ||
        !doc_lock_user_ids || !doc_lock_user_names || !doc_lock_timestamps || !doc_lock_descrs ||
        !doc_inherited_from || !doc_inheritable || !doc_inherited)
        return;
    // Null column values become empty strings, so ToInt reads them as 0.
    std::vector<std::string> columns;
    for (int i = 0; i < kDocumentRowColumns - 1; ++i)
        columns.push_back(row[i] ? row[i] : "");
    std::string lock_user_name;
    // The name stays empty when no one holds the lock or the user's row is gone.
    if (const int64_t lock_user = ToInt(columns[8]); lock_user > 0) {
        if (auto rows =
                MainConnection().Query("select name from user where user_id = " + Id(lock_user));
            rows && rows->Next())
            lock_user_name = rows->Text(0);
    }
    // Appended as the fourteenth column, the lock user's name that AppendDocument reads at index
    // 13.
    columns.push_back(std::move(lock_user_name));
    AppendDocument(lists, columns, inherited, std::move(inherited_from), inheritable);
}
