// The three searches over titles, notes, document names and properties, and
// the routines that turn their rows into hits.
//
// Every list costs one statement for its rows and at most one more for the
// scopes of its hits, whatever the number of hits.
#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "access.h"
#include "boolean_query.h"
#include "exports.h"
#include "search_order.h"

using namespace lodestore;

namespace {

enum class SearchMode { FullText, Wildcard, Exact };

// Columns of a topic hit, in the order TopicHit reads them.
std::string NodeColumns(const std::string& alias)
{
    const std::string p = alias + ".";
    return p + "node_id, " + p + "name, " + p + "group_id, " + p + "user_id, " + p + "rights, " +
           p + "date_cre, " + p + "date_upd";
}
// Columns of a document hit, in the order DocumentHit reads them.
const char* const kDocumentColumns =
    "t1.id, t1.title, t1.user, t1.group_id, t1.rights, t1.size, t1.date_last_modif, "
    "t1.date_cre, t1.lock_descr, t1.lock_user, t1.lock_timestamp";

void CopyRights(SearchRecord& hit, const std::string& rights)
{
    std::fill(std::begin(hit.rights), std::end(hit.rights), '\0');
    rights.copy(hit.rights, sizeof hit.rights - 1);
}

SearchRecord TopicHit(const Rows& row)
{
    SearchRecord hit;
    hit.kind = SearchKindTopic;
    hit.id = row.Int(0);
    hit.name = row.Text(1);
    hit.group_id = row.Int(2);
    hit.user_id = row.Int(3);
    CopyRights(hit, row.Text(4));
    hit.date_cre = row.Text(5);
    hit.date_upd = row.Text(6);
    return hit;
}

SearchRecord DocumentHit(const Rows& row)
{
    SearchRecord hit;
    hit.kind = SearchKindDocument;
    hit.id = row.Int(0);
    hit.name = row.Text(1);
    hit.user_id = row.Int(2);
    hit.group_id = row.Int(3);
    CopyRights(hit, row.Text(4));
    hit.size = row.Int(5);
    hit.date_upd = row.Text(6);
    hit.date_cre = row.Text(7);
    hit.lock_descr = row.Text(8);
    hit.lock_user = row.Int(9);
    hit.lock_timestamp = row.Text(10);
    return hit;
}

// The hits of a stored result that the exports hand over as opaque rows.
std::vector<SearchRecord> HitsOf(void* rows, SearchRecord (*make_hit)(const Rows&))
{
    std::vector<SearchRecord> hits;
    if (auto* r = static_cast<Rows*>(rows))
        while (r->Next())
            hits.push_back(make_hit(*r));
    return hits;
}

std::string IdList(const std::vector<int64_t>& ids)
{
    std::string text;
    for (int64_t id : ids) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    return text;
}

constexpr size_t kIdsLookedUpById = 1000;

// Which of a list's objects lie in the scope asked for (any scope when 0)
// and, unless metadata is included, which lie in the metadata scope.
struct ScopeMembers {
    int64_t scope_id = 0;
    bool include_metadata = true;
    std::unordered_set<int64_t> in_scope;
    std::unordered_set<int64_t> in_metadata;

    bool Passes(int64_t id) const
    {
        return (scope_id == 0 || in_scope.count(id)) &&
               (include_metadata || !in_metadata.count(id));
    }
};

// One statement for the whole list. Nothing when it fails, so that a failure
// never lets metadata through.
std::optional<ScopeMembers> ReadScopeMembers(const std::vector<int64_t>& ids, int64_t scope_id,
                                             bool include_metadata, int32_t kind)
{
    ScopeMembers members{scope_id, include_metadata, {}, {}};
    if (scope_id == 0 && include_metadata)
        return members;
    const bool topic = kind == SearchKindTopic;
    const char* table = topic ? "node_scope" : "doc_scope";
    const char* column = topic ? "node_id" : "doc_id";
    std::string scopes;
    if (scope_id != 0)
        scopes = std::to_string(scope_id);
    if (!include_metadata)
        scopes += (scopes.empty() ? "" : ",") + std::to_string(NodeIdMetadataScope);
    // A short list is looked up by its ids; a long one by the scopes, whose
    // rows do not grow with the hits.
    std::string sql = std::string("select ") + column + ", scope_id from " + table +
                      " where scope_id in (" + scopes + ")";
    if (ids.size() <= kIdsLookedUpById)
        sql += std::string(" and ") + column + " in (" + IdList(ids) + ")";
    auto rows = MainConnection().Query(sql);
    if (!rows)
        return std::nullopt;
    while (rows->Next()) {
        if (rows->Int(1) == NodeIdMetadataScope)
            members.in_metadata.insert(rows->Int(0));
        if (rows->Int(1) == scope_id)
            members.in_scope.insert(rows->Int(0));
    }
    return members;
}

// Inserts the hits that lie in the scope.
void InsertInScope(std::vector<SearchRecord>* results, std::vector<SearchRecord> hits,
                   bool include_metadata, int64_t scope_id)
{
    if (!results || hits.empty())
        return;
    std::vector<int64_t> ids;
    ids.reserve(hits.size());
    for (const auto& hit : hits)
        ids.push_back(hit.id);
    auto members = ReadScopeMembers(ids, scope_id, include_metadata, hits.front().kind);
    if (!members)
        return;
    std::erase_if(hits, [&](const SearchRecord& hit) { return !members->Passes(hit.id); });
    InsertHits(*results, std::move(hits));
}

// The fall-back's and the exact search's condition on one column, with the
// text escaped once.
std::string Matches(SearchMode mode, const std::string& column, const std::string& escaped)
{
    if (mode == SearchMode::Wildcard)
        return "match (" + column + ") against ('" + escaped + "')";
    return column + " = '" + escaped + "'";
}

// A typed text as the full-text search asks for it, every text in it
// escaped once.
TextQuery EscapedQuery(TextQuery query, Connection& c)
{
    query.words = c.Escape(query.words);
    query.excluded_words = c.Escape(query.excluded_words);
    for (auto* patterns : {&query.required, &query.excluded, &query.any})
        for (std::string& pattern : *patterns)
            pattern = c.Escape(pattern);
    return query;
}

// The full-text search's condition on one column. Its words are looked up
// in the column's index, and its patterns read on the rows they find; a
// text whose words cannot match alone reads the patterns on every row.
std::string BooleanCondition(const TextQuery& escaped, const std::string& column)
{
    std::vector<std::string> parts;
    if (!escaped.words.empty())
        parts.push_back("match (" + column + ") against ('" + escaped.words + "' in boolean mode)");
    if (!escaped.excluded_words.empty())
        parts.push_back("not match (" + column + ") against ('" + escaped.excluded_words +
                        "' in boolean mode)");
    for (const std::string& pattern : escaped.required)
        parts.push_back(column + " like '" + pattern + "'");
    for (const std::string& pattern : escaped.excluded)
        parts.push_back(column + " not like '" + pattern + "'");
    std::string any;
    for (const std::string& pattern : escaped.any)
        any += (any.empty() ? "" : " or ") + column + " like '" + pattern + "'";
    if (!any.empty())
        parts.push_back("(" + any + ")");
    if (parts.size() == 1)
        return parts.front();
    std::string all;
    for (const std::string& part : parts)
        all += (all.empty() ? "(" : " and ") + part;
    return all + ")";
}

// " where a and b ..." of the conditions that are not empty.
std::string Where(std::initializer_list<std::string> conditions)
{
    std::string text;
    for (const auto& c : conditions)
        if (!c.empty())
            text += (text.empty() ? " where " : " and ") + c;
    return text;
}

struct SearchRequest {
    bool titles = false;
    bool notes = false;
    bool document_names = false;
    bool property_names = false;
    bool property_values = false;
    bool include_metadata = false;
    int64_t scope_id = 0;
};

void RunSearch(SearchMode mode, std::vector<SearchRecord>* results, const std::string& text,
               const SearchRequest& request, int64_t user_id, const std::string& groups_sql,
               bool is_admin)
{
    if (!results)
        return;
    results->clear();
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!user)
        return;

    // "*" is the users' wildcard; the exact search compares literally.
    std::string prepared = text;
    if (mode == SearchMode::Wildcard) {
        if (text.empty())
            return;  // nothing to look for
        std::replace(prepared.begin(), prepared.end(), '*', '%');
        prepared = "%" + prepared + "%";
    }
    Connection& c = MainConnection();
    const std::string escaped = c.Escape(prepared);
    // The full-text index holds whole words, found at most by their start: a
    // "*" makes the text a pattern on names and titles, which no index
    // serves. Any other text keeps to the indexes: the search window runs
    // this search after a miss, where a scan would hold it.
    const bool as_pattern = mode == SearchMode::Wildcard && text.find('*') != std::string::npos;
    const std::string pattern = as_pattern ? c.Escape(ContainingPattern(text)) : std::string();
    const bool match_all = mode != SearchMode::Exact && escaped == "%";
    TextQuery query;
    if (mode == SearchMode::FullText && !match_all) {
        // The server refuses an operator that applies to nothing, and the
        // whole statement with it.
        query = BooleanQuery(text);
        if (query.FindsNothing())
            return;  // nothing to look for
        query = EscapedQuery(std::move(query), c);
    }
    auto condition = [&](const std::string& column) {
        if (match_all)
            return std::string();
        return mode == SearchMode::FullText ? BooleanCondition(query, column)
                                            : Matches(mode, column, escaped);
    };
    auto name_condition = [&](const std::string& column) {
        return as_pattern ? column + " like '" + pattern + "'" : condition(column);
    };
    const std::string topic_filter = ReadFilter(*user, "t2", "user_id", FilterJoin::First);
    const std::string document_filter = DocumentReadFilter(*user, "t1", FilterJoin::First);
    const bool include_metadata = request.include_metadata;
    const int64_t scope_id = request.scope_id;

    if (request.titles) {
        if (auto rows = c.Query("select " + NodeColumns("t2") + " from node as t2" +
                                Where({name_condition("t2.name"), topic_filter}) + " order by t2.name;"))
            ProcessTopicSearchResult(results, &*rows, include_metadata, scope_id, user_id,
                                     groups_sql, is_admin);
    }

    if (request.property_names || request.property_values) {
        // The text may stand in the name, the category or the value asked
        // for. One select per column lets each use its own full-text index; a
        // row that matches an earlier column is left to that select, so each
        // property row counts once.
        std::vector<std::string> columns;
        if (request.property_names)
            columns = {"t1.name", "t1.category"};
        if (request.property_values)
            columns.push_back("t1.value");
        std::string sql;
        for (size_t i = 0; i < (match_all ? 1 : columns.size()); ++i) {
            std::string match;
            if (!match_all) {
                match = condition(columns[i]);
                // A pattern on an empty column is neither true nor false.
                for (size_t earlier = 0; earlier < i; ++earlier)
                    match += " and (" + condition(columns[earlier]) + ") is not true";
            }
            sql += std::string(sql.empty() ? "" : " union all ") + "select " + NodeColumns("t2") +
                   " from properties as t1, node as t2" +
                   Where({"t1.node_id = t2.node_id", match, topic_filter});
        }
        // Each row already holds its topic: no look-up per row.
        if (auto rows = c.Query(sql + ";"))
            ProcessTopicSearchResult(results, &*rows, include_metadata, scope_id, user_id,
                                     groups_sql, is_admin);
    }

    if (request.document_names) {
        if (auto rows = c.Query(std::string("select ") + kDocumentColumns + " from documents as t1" +
                                Where({"t1.doctype <> 'note'", name_condition("t1.title"),
                                       document_filter}) +
                                ";"))
            ProcessDocumentSearchResult(results, &*rows, include_metadata, scope_id);
    }

    if (request.notes) {
        // A note is listed only when its topic may be read too. The full-text
        // search lists the topic; the other two list the note itself.
        const std::string from =
            " from documents as t1, node_doc as t3, node as t2" +
            Where({"t1.doctype = 'note'", "t3.id_doc = t1.id", "t2.node_id = t3.id_node",
                   "t1.title = t2.node_id", condition("t1.textsearch"), document_filter,
                   topic_filter}) +
            ";";
        if (mode == SearchMode::FullText) {
            if (auto rows = c.Query("select " + NodeColumns("t2") + from))
                ProcessTopicSearchResult(results, &*rows, include_metadata, scope_id, user_id,
                                         groups_sql, is_admin);
        } else if (auto rows = c.Query(std::string("select ") + kDocumentColumns + from)) {
            ProcessDocumentSearchResult(results, &*rows, include_metadata, scope_id);
        }
    }
}

}  // namespace

// The three searches differ only in how they compare the text.
#define LODESTORE_SEARCH_EXPORT(name, mode)                                                      \
    LODESTORE_EXPORT void name(                                                                  \
        std::vector<SearchRecord>* results, std::string text, bool titles, bool notes,           \
        bool document_names, bool property_names, bool property_values, bool include_metadata,   \
        int64_t, int64_t, int64_t, int64_t, std::string, std::string, std::string, std::string,  \
        int64_t scope_id, int64_t user_id, std::string groups_sql, bool is_admin)                \
    {                                                                                            \
        try {                                                                                    \
            OnServer([&] {                                                                       \
                RunSearch(mode, results, text,                                                   \
                          {titles, notes, document_names, property_names, property_values,       \
                           include_metadata, scope_id},                                          \
                          user_id, groups_sql, is_admin);                                        \
            });                                                                                  \
        } catch (const std::bad_alloc&) {                                                        \
            /* nothing may leave an export; a list too large for memory is none */               \
            if (results)                                                                         \
                results->clear();                                                                \
        }                                                                                        \
    }
LODESTORE_SEARCH_EXPORT(Search, SearchMode::FullText)
LODESTORE_SEARCH_EXPORT(WildcardSearch, SearchMode::Wildcard)
LODESTORE_SEARCH_EXPORT(ExactSearch, SearchMode::Exact)
#undef LODESTORE_SEARCH_EXPORT

// rows: a lodestore::Rows of topic columns in NodeColumns order.
LODESTORE_EXPORT void ProcessTopicSearchResult(std::vector<SearchRecord>* results, void* rows,
                                               bool include_metadata, int64_t scope_id, int64_t,
                                               std::string, bool)
{
    InsertInScope(results, HitsOf(rows, TopicHit), include_metadata, scope_id);
}

// rows: a lodestore::Rows of documents columns in kDocumentColumns order.
LODESTORE_EXPORT void ProcessDocumentSearchResult(std::vector<SearchRecord>* results, void* rows,
                                                  bool include_metadata, int64_t scope_id)
{
    InsertInScope(results, HitsOf(rows, DocumentHit), include_metadata, scope_id);
}

// rows: a lodestore::Rows of properties whose first column is the topic id.
// Each row is a hit on its topic, looked up for all rows at once.
LODESTORE_EXPORT void ProcessPropertySearchResult(std::vector<SearchRecord>* results, void* rows,
                                                  bool include_metadata, int64_t scope_id)
{
    auto* r = static_cast<Rows*>(rows);
    if (!r)
        return;
    std::vector<int64_t> topic_ids;
    while (r->Next())
        topic_ids.push_back(r->Int(0));
    if (topic_ids.empty())
        return;
    std::vector<int64_t> distinct = topic_ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    auto topics = MainConnection().Query("select " + NodeColumns("t2") +
                                         " from node as t2 where t2.node_id in (" +
                                         IdList(distinct) + ");");
    if (!topics)
        return;
    std::unordered_map<int64_t, SearchRecord> by_id;
    while (topics->Next()) {
        SearchRecord hit = TopicHit(*topics);
        by_id.emplace(hit.id, std::move(hit));
    }
    std::vector<SearchRecord> hits;
    for (int64_t id : topic_ids)
        if (auto it = by_id.find(id); it != by_id.end())
            hits.push_back(it->second);
    InsertInScope(results, std::move(hits), include_metadata, scope_id);
}

LODESTORE_EXPORT int DichotomicSearchAndInsert(size_t* position,
                                               std::vector<SearchRecord>* results,
                                               SearchRecord record)
{
    if (!results)
        return 0;
    size_t place = InsertHit(*results, std::move(record));
    if (position)
        *position = place;
    return 0;
}
