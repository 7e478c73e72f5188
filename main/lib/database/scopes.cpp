// The scopes of topics, associations and documents. A topic's notes follow
// the topic's scopes.
#include <algorithm>

#include "exports.h"

using namespace lodestore;

namespace {

// One scope table: its name and the column that names the scoped object.
struct ScopeTable {
    const char* table;
    const char* key;
};
constexpr ScopeTable kTopicScopes{"node_scope", "node_id"};
constexpr ScopeTable kAssocScopes{"assoc_scope", "assoc_id"};
constexpr ScopeTable kDocScopes{"doc_scope", "doc_id"};

// One statement writes every row, in the order of the list.
bool InsertScopes(Connection& c, ScopeTable t, int64_t id, const std::vector<int64_t>& scopes)
{
    if (scopes.empty())
        return true;
    std::string rows;
    for (int64_t scope : scopes)
        rows +=
            (rows.empty() ? "(" : ", (") + std::to_string(id) + ", " + std::to_string(scope) + ")";
    return c.Run(std::string("insert into ") + t.table + " (" + t.key + ", scope_id) values " +
                 rows);
}

bool ReplaceScopes(Connection& c, ScopeTable t, int64_t id, const std::vector<int64_t>& scopes)
{
    return c.Run(std::string("delete from ") + t.table + " where " + t.key + " = " +
                 std::to_string(id)) &&
           InsertScopes(c, t, id, scopes);
}

bool ReadScopes(Connection& c, ScopeTable t, int64_t id, std::vector<int64_t>& out)
{
    auto rows = c.Query(std::string("select scope_id from ") + t.table + " where " + t.key + " = " +
                        std::to_string(id));
    if (!rows)
        return false;
    while (rows->Next())
        out.push_back(rows->Int(0));
    return true;
}

// Adds the scopes of the list that the object lacks; the list keeps only
// those it added (none when the write failed).
bool AddMissingScopes(Connection& c, ScopeTable t, int64_t id, std::vector<int64_t>& scopes)
{
    std::vector<int64_t> present;
    if (!ReadScopes(c, t, id, present)) {
        scopes.clear();
        return false;
    }
    for (int64_t scope : present)
        if (auto it = std::find(scopes.begin(), scopes.end(), scope); it != scopes.end())
            scopes.erase(it);
    if (!InsertScopes(c, t, id, scopes)) {
        scopes.clear();
        return false;
    }
    return true;
}

std::vector<int64_t> NotesOf(Connection& c, int64_t topic)
{
    std::vector<int64_t> notes;
    if (auto rows =
            c.Query("select t1.id_doc from node_doc as t1, documents as t2 where t1.id_node = " +
                    std::to_string(topic) + " and t1.id_doc = t2.id and t2.doctype = 'note'"))
        while (rows->Next())
            notes.push_back(rows->Int(0));
    return notes;
}

}  // namespace

LODESTORE_EXPORT void ReplaceTopicScope(std::vector<int64_t> scopes, int64_t topic_id)
{
    Connection& c = MainConnection();
    ReplaceScopes(c, kTopicScopes, topic_id, scopes);
    for (int64_t note : NotesOf(c, topic_id))
        ReplaceScopes(c, kDocScopes, note, scopes);
}

LODESTORE_EXPORT void UpdateTopicScope(std::vector<int64_t> scopes, int64_t topic_id)
{
    Connection& c = MainConnection();
    std::vector<int64_t> missing = scopes;
    AddMissingScopes(c, kTopicScopes, topic_id, missing);
    for (int64_t note : NotesOf(c, topic_id)) {
        missing = scopes;
        AddMissingScopes(c, kDocScopes, note, missing);
    }
}

LODESTORE_EXPORT void UpdateDocScope(std::vector<int64_t>* scopes, int64_t doc_id)
{
    if (scopes)
        AddMissingScopes(MainConnection(), kDocScopes, doc_id, *scopes);
}

LODESTORE_EXPORT void SaveAssocScope(std::vector<int64_t>* scopes, int64_t assoc_id)
{
    if (scopes)
        ReplaceScopes(MainConnection(), kAssocScopes, assoc_id, *scopes);
}

LODESTORE_EXPORT void SaveDocScope(std::vector<int64_t>* scopes, int64_t doc_id)
{
    if (scopes)
        ReplaceScopes(MainConnection(), kDocScopes, doc_id, *scopes);
}

LODESTORE_EXPORT void GetAssocScope(std::vector<int64_t>* scopes, int64_t assoc_id)
{
    if (scopes)
        ReadScopes(MainConnection(), kAssocScopes, assoc_id, *scopes);
}

LODESTORE_EXPORT void GetDocScope(std::vector<int64_t>* scopes, int64_t doc_id)
{
    if (scopes)
        ReadScopes(MainConnection(), kDocScopes, doc_id, *scopes);
}
