// The scopes of topics, associations and documents. A topic's notes follow
// the topic's scopes.
#include <algorithm>

#include "exports.h"
#include "row_replace.h"

using namespace lodestore;

namespace {

// Each scope table has the object's id as key and one other column, scope_id.
constexpr RowTable kTopicScopes{"node_scope", "node_id", "scope_id", 1};
constexpr RowTable kAssocScopes{"assoc_scope", "assoc_id", "scope_id", 1};
constexpr RowTable kDocScopes{"doc_scope", "doc_id", "scope_id", 1};

// Each scope becomes one row, in the list's order and with any repeats kept. An empty list gives
// an object with no rows, which ReplaceRows turns into removing all of its scopes.
ObjectRows ScopeRows(int64_t id, const std::vector<int64_t>& scopes)
{
    ObjectRows object{id, {}};
    for (int64_t scope : scopes)
        object.rows.push_back(Id(scope));
    return object;
}

// Ids are joined with ", " for an in list.
std::string JoinedIds(const std::vector<int64_t>& ids)
{
    std::string text;
    for (int64_t id : ids)
        text += (text.empty() ? "" : ", ") + Id(id);
    return text;
}

// Appends to out without clearing it, in no set order; on a failed query out is left as it was.
bool ReadScopes(Connection& c, RowTable t, int64_t id, std::vector<int64_t>& out)
{
    auto rows = c.Query(std::string("select scope_id from ") + t.table + " where " + t.key + " = " +
                        Id(id));
    if (!rows)
        return false;
    while (rows->Next())
        out.push_back(rows->Int(0));
    return true;
}

// Adds the scopes of the list that the object lacks; the list keeps only
// those it added (none when the write failed, which leaves none of them).
bool AddMissingScopes(Connection& c, RowTable t, int64_t id, std::vector<int64_t>& scopes)
{
    std::vector<int64_t> present;
    if (!ReadScopes(c, t, id, present)) {
        scopes.clear();
        return false;
    }
    // Each scope already present removes one matching entry from the list. With scopes 2 and 3
    // present and the list 3, 4, 7, the list becomes 4, 7 and those two rows are inserted.
    for (int64_t scope : present)
        if (auto it = std::find(scopes.begin(), scopes.end(), scope); it != scopes.end())
            scopes.erase(it);
    if (scopes.empty())
        return true;
    std::string rows;
    for (int64_t scope : scopes)
        rows += (rows.empty() ? "(" : ", (") + Id(id) + ", " + Id(scope) + ")";
    // The object lacked every scope of the list, so removing them all takes
    // back exactly what this wrote, even in part.
    const std::string remove = std::string("delete from ") + t.table + " where " + t.key + " = " +
                               Id(id) + " and scope_id in (" + JoinedIds(scopes) + ")";
    if (!c.Run(std::string("insert into ") + t.table + " (" + t.key + ", scope_id) values " +
               rows)) {
        // The clean-up's own result is not checked; the list is emptied either way, so a caller
        // reads it as nothing added.
        c.Run(remove);
        scopes.clear();
        return false;
    }
    return true;
}

std::optional<std::vector<int64_t>> NotesOf(Connection& c, int64_t topic)
{
    // Notes are the documents linked to the topic through node_doc whose doctype is note.
    auto rows = c.Query("select t1.id_doc from node_doc as t1, documents as t2 where t1.id_node = " +
                        Id(topic) + " and t1.id_doc = t2.id and t2.doctype = 'note'");
    if (!rows)
        return std::nullopt;
    std::vector<int64_t> notes;
    while (rows->Next())
        notes.push_back(rows->Int(0));
    // A note linked twice is still one object.
    std::sort(notes.begin(), notes.end());
    // The list is sorted first because unique drops only neighbours, so 8, 3, 8 becomes 3, 8.
    // ReplaceRows needs distinct ids.
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

// Returns 0 for success and 1 for failure, the convention every export here follows.
int Result(bool done) { return done ? 0 : 1; }

// The objects whose scopes these exports write, by the table that holds them.
bool TopicExists(Connection& c, int64_t id) { return RowExists(c, "node", "node_id", id); }
bool DocumentExists(Connection& c, int64_t id) { return RowExists(c, "documents", "id", id); }
bool AssociationExists(Connection& c, int64_t id)
{
    return RowExists(c, "association", "assoc_id", id);
}

}  // namespace

LODESTORE_EXPORT int ReplaceTopicScope(std::vector<int64_t> scopes, int64_t topic_id)
{
    LODESTORE_ON_SERVER_THREAD(ReplaceTopicScope, scopes, topic_id);
    Connection& c = MainConnection();
    Transaction whole(c);
    // The notes are read before the topic is checked, and a missing topic returns 1 before any
    // write. With no notes, note_rows is empty and the second replacement does nothing and
    // succeeds.
    auto notes = NotesOf(c, topic_id);
    if (!notes || !TopicExists(c, topic_id))
        return 1;
    std::vector<ObjectRows> note_rows;
    for (int64_t note : *notes)
        note_rows.push_back(ScopeRows(note, scopes));
    // The topic and each of its notes get exactly the given scopes. The transaction is committed
    // only when both replacements succeed.
    return Result(ReplaceRows(c, kTopicScopes, {ScopeRows(topic_id, scopes)}) &&
                  ReplaceRows(c, kDocScopes, note_rows) && whole.Commit());
}

LODESTORE_EXPORT int UpdateTopicScope(std::vector<int64_t> scopes, int64_t topic_id)
{
    LODESTORE_ON_SERVER_THREAD(UpdateTopicScope, scopes, topic_id);
    Connection& c = MainConnection();
    Transaction whole(c);
    auto notes = NotesOf(c, topic_id);
    if (!notes || !TopicExists(c, topic_id))
        return 1;
    // AddMissingScopes trims the list in place, so each object starts again from a fresh copy of
    // scopes.
    std::vector<int64_t> missing = scopes;
    bool done = AddMissingScopes(c, kTopicScopes, topic_id, missing);
    // The first failure stops the loop, and the transaction is then not committed.
    for (size_t i = 0; done && i < notes->size(); ++i) {
        missing = scopes;
        done = AddMissingScopes(c, kDocScopes, (*notes)[i], missing);
    }
    return Result(done && whole.Commit());
}

// The list is both input and output: on return it holds only the scopes that were added, and none
// on failure.
LODESTORE_EXPORT int UpdateDocScope(std::vector<int64_t>* scopes, int64_t doc_id)
{
    LODESTORE_ON_SERVER_THREAD(UpdateDocScope, scopes, doc_id);
    if (!scopes)
        return 1;
    Connection& c = MainConnection();
    Transaction whole(c);
    if (!DocumentExists(c, doc_id)) {
        // Clearing the list here keeps that rule when the document is missing.
        scopes->clear();
        return 1;
    }
    return Result(AddMissingScopes(c, kDocScopes, doc_id, *scopes) && whole.Commit());
}

LODESTORE_EXPORT int SaveAssocScope(std::vector<int64_t>* scopes, int64_t assoc_id)
{
    LODESTORE_ON_SERVER_THREAD(SaveAssocScope, scopes, assoc_id);
    Connection& c = MainConnection();
    Transaction whole(c);
    // Unlike UpdateDocScope, the list is left as given. A null list or a missing association
    // returns 1 before any write.
    return Result(scopes && AssociationExists(c, assoc_id) &&
                  ReplaceRows(c, kAssocScopes, {ScopeRows(assoc_id, *scopes)}) && whole.Commit());
}

LODESTORE_EXPORT int SaveDocScope(std::vector<int64_t>* scopes, int64_t doc_id)
{
    LODESTORE_ON_SERVER_THREAD(SaveDocScope, scopes, doc_id);
    Connection& c = MainConnection();
    Transaction whole(c);
    return Result(scopes && DocumentExists(c, doc_id) &&
                  ReplaceRows(c, kDocScopes, {ScopeRows(doc_id, *scopes)}) && whole.Commit());
}

LODESTORE_EXPORT void GetAssocScope(std::vector<int64_t>* scopes, int64_t assoc_id)
{
    LODESTORE_ON_SERVER_THREAD(GetAssocScope, scopes, assoc_id);
    // Appends to the caller's vector. A read failure is not reported and leaves the vector as it
    // was.
    if (scopes)
        ReadScopes(MainConnection(), kAssocScopes, assoc_id, *scopes);
}

LODESTORE_EXPORT void GetDocScope(std::vector<int64_t>* scopes, int64_t doc_id)
{
    LODESTORE_ON_SERVER_THREAD(GetDocScope, scopes, doc_id);
    if (scopes)
        ReadScopes(MainConnection(), kDocScopes, doc_id, *scopes);
}
