// Reading a topic as the main window shows it: its row, documents, note,
// scopes, own and inherited properties, its classes upwards, and the chain
// of the readable members of its associations.
//
// The chain is read with a fixed number of statements however many
// associations the topic has: all its members, with their associations,
// owners and roles, come in one statement, and their scopes in another.
//
// Any statement that fails ends the read with TopicReadFailed, never with
// a topic shown short of what it holds: the caller must not take a failure
// for a topic that is gone.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "access.h"
#include "checked_sql.h"
#include "class_walk.h"
#include "documents.h"
#include "exports.h"
#include "properties.h"

namespace lodestore {

namespace {

// The columns of a topic row, from the node table t2 and its owner u.
constexpr const char* kTopicRowSelect =
    "t2.node_id, t2.name, t2.group_id, t2.user_id, t2.rights, t2.date_cre, t2.date_upd, u.name";
constexpr unsigned kTopicRowColumns = 8;

// The rows of a read; a failed statement ends the whole read.
Rows Checked(std::optional<Rows> rows)
{
    if (!rows)
        throw StatementFailed{};
    return std::move(*rows);
}

// The same for the readers shared with other exports, which say whether
// their statements ran.
void Check(bool read)
{
    if (!read)
        throw StatementFailed{};
}

// Fills the row fields of a record from kTopicRowSelect starting at column
// first.
void FillTopicRow(TopicRecord& r, const Rows& rows, unsigned first)
{
    r.node_id = rows.Int(first);
    r.name = rows.Text(first + 1);
    r.group_id = rows.Int(first + 2);
    r.user_id = rows.Int(first + 3);
    r.rights = rows.Text(first + 4);
    CopyDate(r.date_cre, rows.View(first + 5));
    CopyDate(r.date_upd, rows.View(first + 6));
    r.owner_name = rows.Text(first + 7);
    r.title_modified = false;
    r.first_link = nullptr;
    r.next_link = nullptr;
}

std::vector<std::string> DocumentRow(const Rows& rows)
{
    std::vector<std::string> row;
    row.reserve(kDocumentRowColumns);
    for (int i = 0; i < kDocumentRowColumns; ++i)
        row.push_back(rows.Text(i));
    return row;
}

// The topic's own readable documents in the order of its links, and its
// note. The note's text is read by itself: a body named in the statement of
// the list would be read for every document listed, however large.
void ReadDocuments(Connection& c, int64_t topic, TopicRecord& record, std::string* note_text,
                   const UserContext& user)
{
    constexpr unsigned kInheritable = kDocumentRowColumns;
    Rows rows = Checked(c.QueryPrepared(
        std::string("select straight_join ") + kDocumentRowSelect +
            ", l.inheritable from node_doc as l join documents as t1 on t1.id = l.id_doc"
            " left join user as owner on owner.user_id = t1.user"
            " left join user as locker on locker.user_id = t1.lock_user"
            " where l.id_node = ?" + DocumentReadFilter(user, "t1"),
        {topic}));
    const DocumentLists lists = ListsOf(record);
    int64_t note = 0;
    while (rows.Next()) {
        const std::vector<std::string> row = DocumentRow(rows);
        const bool inheritable = rows.Int(kInheritable) != 0;
        if (row[2] != "note") {
            AppendDocument(lists, row, false, {}, inheritable);
            continue;
        }
        note = rows.Int(1);
        record.note_lock_descr = row[10];
        record.note_lock_timestamp = row[9];
        if (record.note_lock_timestamp.size() > 2)
            record.note_lock_user_name = row[13];
        record.note_inheritable = inheritable;
    }
    if (!note_text || note == 0)
        return;
    Rows body = Checked(c.QueryPrepared("select data from documents where id = ?", {note}));
    *note_text = body.Next() ? body.Text(0) : std::string();
    if (note_text->empty())
        *note_text = kEmptyNoteText;
}

// What a topic's row says it has; the reads of what it has not are skipped.
struct TopicHas {
    bool documents = true;
    bool properties = true;
    bool memberships = true;
};

// TopicRead or TopicNotFound; a failed statement throws StatementFailed.
// With scopes, the topic's scopes come with its row, one row for each; with
// documents, so does what it has.
int ReadTopic(Connection& c, int64_t topic, TopicRecord& record, std::string* note_text,
              bool with_documents, bool with_scopes, TopicHas& has, const UserContext& user)
{
    {
        constexpr unsigned kHasDocuments = kTopicRowColumns;
        const unsigned scope_id = kTopicRowColumns + (with_documents ? 3 : 0);
        Rows rows = Checked(c.QueryPrepared(
            std::string("select ") + kTopicRowSelect +
                (with_documents
                     ? ", exists(select 1 from node_doc as d where d.id_node = t2.node_id),"
                       " exists(select 1 from properties as p where p.node_id = t2.node_id),"
                       " exists(select 1 from assoc_member as m where m.member_id = t2.node_id)"
                     : "") +
                (with_scopes ? ", s.scope_id, sn.name" : "") +
                " from node as t2 left join user as u on u.user_id = t2.user_id" +
                (with_scopes ? " left join (node_scope as s join node as sn"
                               " on sn.node_id = s.scope_id) on s.node_id = t2.node_id"
                             : "") +
                " where t2.node_id = ?" + ReadFilter(user, "t2"),
            {topic}));
        if (!rows.Next())
            return TopicNotFound;
        FillTopicRow(record, rows, 0);
        if (with_documents)
            has = {rows.Int(kHasDocuments) != 0, rows.Int(kHasDocuments + 1) != 0,
                   rows.Int(kHasDocuments + 2) != 0};
        if (with_scopes) {
            record.scope_ids.clear();
            record.scope_names.clear();
            do {
                if (rows.IsNull(scope_id))
                    continue;
                record.scope_ids.push_back(rows.Int(scope_id));
                record.scope_names.push_back(rows.Text(scope_id + 1));
            } while (rows.Next());
        }
    }
    if (!with_documents)
        return TopicRead;
    if (note_text)
        note_text->clear();
    if (has.documents)
        ReadDocuments(c, topic, record, note_text, user);
    record.properties.clear();
    if (has.properties)
        Check(ReadTopicProperties(c, topic, record.properties));
    return TopicRead;
}

// The role names the caller has cached, found by id, and extended with the
// roles read here.
class RoleCache {
public:
    RoleCache(std::vector<int64_t>* ids, std::vector<std::string>* names)
        : m_ids(ids), m_names(names)
    {
        if (!ids || !names)
            return;
        for (size_t i = 0; i < std::min(ids->size(), names->size()); ++i)
            m_index.emplace((*ids)[i], i);
    }

    // The cached name, else the name read with the member (nothing: there
    // is no such role topic), which the cache then keeps.
    std::string Name(int64_t role, const std::optional<std::string>& read)
    {
        auto it = m_index.find(role);
        if (it != m_index.end() && !(*m_names)[it->second].empty())
            return (*m_names)[it->second];
        if (!read)
            return {};
        if (it == m_index.end() && m_ids && m_names) {
            m_index.emplace(role, m_ids->size());
            m_ids->push_back(role);
            m_names->push_back(*read);
        }
        return *read;
    }

private:
    std::vector<int64_t>* m_ids;
    std::vector<std::string>* m_names;
    std::unordered_map<int64_t, size_t> m_index;
};

class TopicReader {
public:
    TopicReader(Connection& c, int64_t topic, TopicRecord& head, const UserContext& user)
        : m_c(c), m_topic(topic), m_head(head), m_user(user), m_seen{topic}
    {
    }

    void ReadChain(int64_t scope_filter, RoleCache& roles);

private:
    bool PassesScopeFilter(int64_t assoc, int64_t scope_filter,
                           const std::unordered_map<int64_t, std::vector<int64_t>>& scopes) const;
    void InheritFromClass(const ClassRef& cls);
    Connection& m_c;
    const int64_t m_topic;
    TopicRecord& m_head;
    const UserContext& m_user;
    // Classes already walked: each passes down its documents and properties
    // once, and a cycle in damaged data ends.
    std::unordered_set<int64_t> m_seen;
};

bool TopicReader::PassesScopeFilter(
    int64_t assoc, int64_t scope_filter,
    const std::unordered_map<int64_t, std::vector<int64_t>>& scopes) const
{
    if (scope_filter == 0)
        return true;
    auto it = scopes.find(assoc);
    return it == scopes.end() ||
           std::find(it->second.begin(), it->second.end(), scope_filter) != it->second.end();
}

void TopicReader::InheritFromClass(const ClassRef& k)
{
    Check(ReadInheritedProperties(m_c, k.id, m_head.inherited_properties));
    m_head.ancestor_ids.push_back(k.id);
    Rows rows = Checked(m_c.QueryPrepared(
        std::string("select ") + kDocumentRowSelect + kDocumentRowFrom +
            " join node_doc as t2 on t2.id_doc = t1.id where t2.id_node = ?"
            " and t2.inheritable = 1" + DocumentReadFilter(m_user, "t1"),
        {k.id}));
    const DocumentLists lists = ListsOf(m_head);
    while (rows.Next())
        if (rows.View(2) != "note")
            AppendDocument(lists, DocumentRow(rows), true, k.name, true);
}

void TopicReader::ReadChain(int64_t scope_filter, RoleCache& roles)
{
    // Scopes of the topic's associations, when the filter needs them.
    std::unordered_map<int64_t, std::vector<int64_t>> scopes;
    if (scope_filter != 0)
        for (Rows rows = Checked(m_c.QueryPrepared(
                 "select straight_join s.assoc_id, s.scope_id from assoc_member as t0"
                 " join assoc_scope as s on s.assoc_id = t0.assoc_id where t0.member_id = ?",
                 {m_topic}));
             rows.Next();)
            scopes[rows.Int(0)].push_back(rows.Int(1));

    // One row per membership of the topic (t0, an association whose type
    // topic exists) and readable member other than the topic (t1, t2). The
    // tables are read in the order written, so the rows of each membership
    // come together, in the order of the memberships: the chain is built in
    // the order of the rows. A topic that plays two roles in one association
    // lists its members once per role.
    constexpr unsigned kAssoc = 0, kType = 1, kTypeName = 2, kRole = 3, kRow = 4,
                       kRoleName = kRow + kTopicRowColumns;
    Rows rows = Checked(m_c.QueryPrepared(
        std::string("select straight_join t0.assoc_id, a.assoc_type, tn.name, t1.role_id, ") +
            kTopicRowSelect +
            ", r.name from assoc_member as t0"
            " join association as a on a.assoc_id = t0.assoc_id"
            " join node as tn on tn.node_id = a.assoc_type"
            " join assoc_member as t1 on t1.assoc_id = t0.assoc_id"
            " join node as t2 on t2.node_id = t1.member_id"
            " left join user as u on u.user_id = t2.user_id"
            " left join node as r on r.node_id = t1.role_id"
            " where t0.member_id = ? and t1.member_id <> ?" + ReadFilter(m_user, "t2"),
        {m_topic, m_topic}));
    TopicRecord* tail = nullptr;
    while (rows.Next()) {
        const int64_t assoc = rows.Int(kAssoc);
        if (!PassesScopeFilter(assoc, scope_filter, scopes))
            continue;
        auto* link = new TopicRecord();
        (tail ? tail->next_link : m_head.first_link) = link;
        tail = link;
        FillTopicRow(*link, rows, kRow);
        link->assoc_id = assoc;
        link->assoc_type = rows.Int(kType);
        link->assoc_type_name = rows.Text(kTypeName);
        link->role_id = rows.Int(kRole);
        if (link->assoc_type == NodeIdClassLinkType && link->role_id == NodeIdClassRole) {
            m_head.ancestor_ids.push_back(m_topic);
            Check(WalkClassesUp(m_c, {link->node_id, link->name}, m_seen,
                                [this](const ClassRef& k) { InheritFromClass(k); }));
        }
        link->role_name =
            roles.Name(link->role_id, rows.IsNull(kRoleName)
                                          ? std::nullopt
                                          : std::optional<std::string>(rows.Text(kRoleName)));
    }
}

}  // namespace

}  // namespace lodestore

using namespace lodestore;

LODESTORE_EXPORT int recup_node(int64_t topic_id, TopicRecord* record, std::string* note_text,
                                bool with_documents, int64_t user_id, std::string groups_sql,
                                bool is_admin)
{
    LODESTORE_ON_SERVER_THREAD(recup_node, topic_id, record, note_text, with_documents, user_id,
                               groups_sql, is_admin);
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!record || !user)
        return TopicNotFound;
    return OrOnFailure(TopicReadFailed, [&] {
        TopicHas has;
        return ReadTopic(MainConnection(), topic_id, *record, note_text, with_documents, false,
                         has, *user);
    });
}

namespace {

// Frees the link records of a read that did not complete.
void DropChain(TopicRecord& head)
{
    for (TopicRecord* link = head.first_link; link;) {
        TopicRecord* next = link->next_link;
        delete link;
        link = next;
    }
    head.first_link = nullptr;
    head.next_link = nullptr;
}

}  // namespace

LODESTORE_EXPORT int GetNode(int64_t topic_id, TopicRecord* record, int unused3,
                             std::string* note_text,
                             std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                             int64_t user_id, std::string groups_sql, bool is_admin,
                             int64_t scope_filter)
{
    LODESTORE_ON_SERVER_THREAD(GetNode, topic_id, record, unused3, note_text, role_ids, role_names,
                               user_id, groups_sql, is_admin, scope_filter);
    if (!record)
        return TopicNotFound;
    TopicRecord& head = *record;
    ClearTopicReadState(head);

    Connection& c = MainConnection();
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!user)
        return TopicNotFound;
    const int result = OrOnFailure(TopicReadFailed, [&] {
        TopicHas has;
        if (ReadTopic(c, topic_id, head, note_text, true, true, has, *user) != TopicRead)
            return TopicNotFound;
        if (!has.memberships)
            return TopicRead;
        TopicReader reader(c, topic_id, head, *user);
        RoleCache roles(role_ids, role_names);
        reader.ReadChain(scope_filter, roles);
        return TopicRead;
    });
    if (result != TopicRead) {
        DropChain(head);
        return result;
    }
    SortChain(head);
    std::stable_sort(head.properties.begin(), head.properties.end(),
                     [](const PropertyCategory& a, const PropertyCategory& b) {
                         return a.category < b.category;
                     });
    return TopicRead;
}
