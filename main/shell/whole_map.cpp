/*
 * Answers per-topic, per-association and per-document reads from tables read once from the store.
 * The constructor builds id indexes, two sorted copies of the member rows, scope lists, link lists
 * and property runs, and every query then finds rows through these rather than scanning the
 * tables. ReadTopic fills a head record with its documents, note and properties, chains one newly
 * allocated link record per readable co-member, and walks class associations upward to add
 * inherited properties and documents. After construction the tables are only read, so every query
 * is const.
 */
#include "shell/whole_map.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <tuple>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace {

// Copies a topic row and nulls both chain pointers without deleting what they pointed to; the
// association fields are left for the caller to set.
void FillTopicRow(TopicRecord& record, const MapTopicRow& row)
{
    record.node_id = row.id;
    record.name = row.name;
    record.group_id = row.group_id;
    record.user_id = row.user_id;
    record.rights = row.rights;
    CopyDate(record.date_cre, row.date_cre);
    CopyDate(record.date_upd, row.date_upd);
    record.owner_name = row.owner_name;
    record.title_modified = false;
    record.first_link = nullptr;
    record.next_link = nullptr;
}

// Pushes one value onto each of the record's parallel document lists, so they keep one length and
// index i names the same document in every list.
void AppendDocument(TopicRecord& r, const MapDocumentRow& doc, bool inherited,
                    const std::string& inheritedFrom, bool inheritable)
{
    r.doc_titles.push_back(doc.title);
    r.doc_ids.push_back(doc.id);
    r.doc_owner_ids.push_back(doc.owner_id);
    r.doc_owner_names.push_back(doc.owner_name);
    r.doc_group_ids.push_back(doc.group_id);
    r.doc_rights.push_back(doc.rights);
    r.doc_sizes.push_back(doc.size);
    r.doc_dates_modified.push_back(doc.date_modified);
    r.doc_dates_created.push_back(doc.date_created);
    r.doc_lock_user_ids.push_back(doc.lock_user_id);
    r.doc_lock_user_names.push_back(doc.lock_user_name);
    r.doc_lock_timestamps.push_back(doc.lock_timestamp);
    r.doc_lock_descrs.push_back(doc.lock_descr);
    r.doc_inherited_from.push_back(inheritedFrom);
    r.doc_inheritable.push_back(inheritable);
    r.doc_inherited.push_back(inherited);
}

// loaded goes to inheritable_loaded apart from the row's own flag: own properties pass the row's
// flag, inherited ones always pass true.
void AppendProperty(PropertyCategory& category, const MapPropertyRow& row, bool loaded)
{
    category.names.push_back(row.name);
    category.values.push_back(row.value);
    category.inheritable.push_back(row.inheritable);
    category.inheritable_loaded.push_back(loaded);
}

// The rows of one key in a sorted member list.
template <typename Key>
std::pair<std::vector<MapMemberRow>::const_iterator, std::vector<MapMemberRow>::const_iterator>
RowsOf(const std::vector<MapMemberRow>& rows, int64_t id, Key key)
{
    // The binary searches need rows sorted by the key given; m_byMember is sorted by member_id
    // first and m_byAssoc by assoc_id first, which is what the callers pass. An absent id gives an
    // empty range.
    auto begin = std::lower_bound(rows.begin(), rows.end(), id,
                                  [key](const MapMemberRow& r, int64_t v) { return key(r) < v; });
    auto end = std::upper_bound(begin, rows.end(), id,
                                [key](int64_t v, const MapMemberRow& r) { return v < key(r); });
    return {begin, end};
}

const std::vector<int64_t>& ListOf(const std::unordered_map<int64_t, std::vector<int64_t>>& lists,
                                   int64_t id)
{
    // A shared empty list, so a missing id still returns a reference that outlives the call.
    static const std::vector<int64_t> none;
    auto it = lists.find(id);
    return it == lists.end() ? none : it->second;
}

// The caller's cached name of the role, else the role topic's, which the
// caches then keep.
std::string RoleName(int64_t role, const MapTopicRow* topic, std::vector<int64_t>* ids,
                     std::vector<std::string>* names)
{
    constexpr size_t npos = static_cast<size_t>(-1);
    // The first cached index whose id matches, scanning only as far as the shorter of the two
    // parallel lists.
    size_t at = npos;
    if (ids && names)
        for (size_t i = 0; i < std::min(ids->size(), names->size()) && at == npos; ++i)
            if ((*ids)[i] == role)
                at = i;
    // A cached but empty name falls through to the role topic's name, and the cache entry stays
    // empty.
    if (at != npos && !(*names)[at].empty())
        return (*names)[at];
    // Without a role topic the name is empty and nothing is cached.
    if (!topic)
        return {};
    // Only a role not cached at all is appended: ids {5} with names {""} and role 5 returns the
    // topic's name and leaves both caches as they were.
    if (at == npos && ids && names) {
        ids->push_back(role);
        names->push_back(topic->name);
    }
    return topic->name;
}

}  // namespace

std::optional<WholeMap> WholeMap::ReadForCurrentUser(bool withBodies)
{
    if (!store::ReadWholeMap)
        return std::nullopt;
    MapTables tables;
    // A nonzero result counts as failure; the read applies the current user's id, group SQL and
    // admin flag.
    if (store::ReadWholeMap(&tables, withBodies, g_CurrentUserId, g_GroupsSql, g_IsAdmin) != 0)
        return std::nullopt;
    return WholeMap(std::move(tables));
}

WholeMap::WholeMap(MapTables tables) : m_tables(std::move(tables))
{
    // emplace keeps the first row of a duplicated id, so later duplicates are never found.
    for (size_t i = 0; i < m_tables.topics.size(); ++i)
        m_topicIndex.emplace(m_tables.topics[i].id, i);
    for (size_t i = 0; i < m_tables.documents.size(); ++i)
        m_documentIndex.emplace(m_tables.documents[i].id, i);
    for (const MapAssociationRow& a : m_tables.associations)
        m_assocTypes.emplace(a.id, a.type);
    // Copied before the move below empties m_tables.members; stable_sort keeps rows with equal
    // keys in table order.
    m_byMember = m_tables.members;
    std::stable_sort(m_byMember.begin(), m_byMember.end(), [](const auto& a, const auto& b) {
        return std::tie(a.member_id, a.assoc_id, a.role_id) <
               std::tie(b.member_id, b.assoc_id, b.role_id);
    });
    m_byAssoc = std::move(m_tables.members);
    std::stable_sort(m_byAssoc.begin(), m_byAssoc.end(), [](const auto& a, const auto& b) {
        return std::tie(a.assoc_id, a.member_id, a.role_id) <
               std::tie(b.assoc_id, b.member_id, b.role_id);
    });
    // Each object's scopes are listed in table order.
    for (const MapScopeRow& s : m_tables.topic_scopes)
        m_topicScopes[s.object_id].push_back(s.scope_id);
    for (const MapScopeRow& s : m_tables.assoc_scopes)
        m_assocScopes[s.object_id].push_back(s.scope_id);
    for (const MapScopeRow& s : m_tables.doc_scopes)
        m_docScopes[s.object_id].push_back(s.scope_id);
    // Link indexes per topic keep table order, which AppendDocuments and InheritFromClass follow.
    for (size_t i = 0; i < m_tables.doc_links.size(); ++i) {
        m_linksByTopic[m_tables.doc_links[i].topic_id].push_back(i);
        m_linkedDocs.insert(m_tables.doc_links[i].doc_id);
    }
    // Properties are taken as runs of equal topic_id, so each topic's rows must be contiguous in
    // the table; a topic in two separate runs keeps only the later run, as the assignment
    // overwrites. Topic ids 3,3,7 give 3 as [0,2) and 7 as [2,3).
    for (size_t i = 0; i < m_tables.properties.size();) {
        const int64_t topic = m_tables.properties[i].topic_id;
        Range range{i, i};
        while (range.end < m_tables.properties.size() &&
               m_tables.properties[range.end].topic_id == topic)
            ++range.end;
        m_propertiesOf[topic] = range;
        i = range.end;
    }
}

const MapTopicRow* WholeMap::Topic(int64_t id) const
{
    auto it = m_topicIndex.find(id);
    return it == m_topicIndex.end() ? nullptr : &m_tables.topics[it->second];
}

const MapDocumentRow* WholeMap::Document(int64_t id) const
{
    auto it = m_documentIndex.find(id);
    return it == m_documentIndex.end() ? nullptr : &m_tables.documents[it->second];
}

std::vector<int64_t> WholeMap::DocumentScopes(int64_t docId) const
{
    // Returns a copy; an unknown id gives an empty list.
    return ListOf(m_docScopes, docId);
}

std::vector<int64_t> WholeMap::AssociationScopes(int64_t assocId) const
{
    return ListOf(m_assocScopes, assocId);
}

const std::string* WholeMap::DocumentBody(int64_t docId, std::string* title) const
{
    const MapDocumentRow* doc = Document(docId);
    if (!doc)
        return nullptr;
    // The title is written only for a document with a link; the returned body lives as long as
    // this map.
    if (m_linkedDocs.contains(docId))
        *title = doc->title;
    return &doc->body;
}

// out is appended to, not cleared. When no member is readable the result is false but out->type
// has already been written.
bool WholeMap::ReadAssociation(int64_t assocId, Association* out) const
{
    auto type = m_assocTypes.find(assocId);
    if (type == m_assocTypes.end() || !Topic(type->second))
        return false;
    out->type = type->second;
    auto [begin, end] = RowsOf(m_byAssoc, assocId, [](const MapMemberRow& r) { return r.assoc_id; });
    for (auto it = begin; it != end; ++it) {
        const MapTopicRow* member = Topic(it->member_id);
        // A row is skipped when its member topic is missing or unreadable or its role topic is
        // missing.
        if (!member || !member->readable || !Topic(it->role_id))
            continue;
        out->members.push_back(it->member_id);
        out->roles.push_back(it->role_id);
    }
    if (out->members.empty())
        return false;
    // Counts every skipped row alike: 4 rows with 1 skipped give hidden 1.
    out->hidden = static_cast<int>(end - begin) - static_cast<int>(out->members.size());
    return true;
}

void WholeMap::OwnProperties(int64_t topicId, std::vector<PropertyCategory>& out) const
{
    auto range = m_propertiesOf.find(topicId);
    if (range == m_propertiesOf.end())
        return;
    for (size_t i = range->second.begin; i < range->second.end; ++i) {
        const MapPropertyRow& row = m_tables.properties[i];
        // A new entry starts whenever the category differs from the last entry's, so a category
        // split by another in the table gets two entries.
        if (out.empty() || out.back().category != row.category)
            out.emplace_back().category = row.category;
        AppendProperty(out.back(), row, row.inheritable);
    }
}

void WholeMap::InheritableProperties(int64_t topicId, std::vector<PropertyCategory>& out) const
{
    auto range = m_propertiesOf.find(topicId);
    if (range == m_propertiesOf.end())
        return;
    for (size_t i = range->second.begin; i < range->second.end; ++i) {
        const MapPropertyRow& row = m_tables.properties[i];
        if (!row.inheritable)
            continue;
        // Merges into any existing entry of the same category, found by a linear search, so
        // several classes contribute to one entry per category.
        auto it = std::find_if(out.begin(), out.end(), [&row](const PropertyCategory& p) {
            return p.category == row.category;
        });
        if (it == out.end()) {
            out.emplace_back().category = row.category;
            it = out.end() - 1;
        }
        AppendProperty(*it, row, true);
    }
}

void WholeMap::AppendDocuments(int64_t topicId, TopicRecord& record, std::string* note) const
{
    auto links = m_linksByTopic.find(topicId);
    if (links == m_linksByTopic.end())
        return;
    for (const size_t l : links->second) {
        const MapDocLinkRow& link = m_tables.doc_links[l];
        const MapDocumentRow* doc = Document(link.doc_id);
        // A link to a document absent from the map is skipped.
        if (!doc)
            continue;
        if (doc->type != "note") {
            AppendDocument(record, *doc, false, {}, link.inheritable);
            continue;
        }
        // A note is not listed as a document: its body, or kEmptyNoteText when the body is empty,
        // goes to note, and its lock and inheritable values go to the record; with several notes
        // the last one's values remain.
        if (note)
            *note = doc->body.empty() ? kEmptyNoteText : doc->body;
        record.note_lock_descr = doc->lock_descr;
        record.note_lock_timestamp = doc->lock_timestamp;
        // The lock user name is copied only when the lock timestamp is longer than two characters.
        if (record.note_lock_timestamp.size() > 2)
            record.note_lock_user_name = doc->lock_user_name;
        record.note_inheritable = link.inheritable;
    }
}

void WholeMap::InheritFromClass(int64_t classId, const std::string& className,
                                TopicRecord& head) const
{
    InheritableProperties(classId, head.inherited_properties);
    // The class counts as an ancestor even when it has no links.
    head.ancestor_ids.push_back(classId);
    auto links = m_linksByTopic.find(classId);
    if (links == m_linksByTopic.end())
        return;
    for (const size_t l : links->second) {
        const MapDocLinkRow& link = m_tables.doc_links[l];
        // Only inheritable links are followed; their non-note documents are added as inherited
        // from className.
        const MapDocumentRow* doc = link.inheritable ? Document(link.doc_id) : nullptr;
        if (doc && doc->type != "note")
            AppendDocument(head, *doc, true, className, true);
    }
}

std::vector<int64_t> WholeMap::ClassesOf(int64_t topicId) const
{
    std::vector<int64_t> classes;
    auto [begin, end] =
        RowsOf(m_byMember, topicId, [](const MapMemberRow& r) { return r.member_id; });
    for (auto m = begin; m != end; ++m) {
        // Only memberships where the topic plays the instance or subclass role lead to classes.
        if (m->role_id != NodeIdInstanceRole && m->role_id != NodeIdSubclassRole)
            continue;
        auto [first, last] =
            RowsOf(m_byAssoc, m->assoc_id, [](const MapMemberRow& r) { return r.assoc_id; });
        // A class reached through several associations is listed once per association; the seen
        // set in WalkClassesUp drops the repeats.
        for (auto c = first; c != last; ++c)
            if (c->role_id == NodeIdClassRole && Topic(c->member_id))
                classes.push_back(c->member_id);
    }
    return classes;
}

void WholeMap::WalkClassesUp(int64_t start, std::unordered_set<int64_t>& seen,
                             TopicRecord& head) const
{
    std::deque<int64_t> queue;
    // A start already seen is not walked again, and each class is queued at most once, so a cycle
    // in the class graph ends.
    if (seen.insert(start).second)
        queue.push_back(start);
    for (; !queue.empty(); queue.pop_front()) {
        const MapTopicRow* cls = Topic(queue.front());
        // A class with no topic row still inherits, with an empty name.
        InheritFromClass(queue.front(), cls ? cls->name : std::string(), head);
        for (const int64_t c : ClassesOf(queue.front()))
            if (seen.insert(c).second)
                queue.push_back(c);
    }
}

int WholeMap::ReadTopic(int64_t topicId, TopicRecord* record, std::string* note,
                        std::vector<int64_t>* roleIds, std::vector<std::string>* roleNames,
                        int64_t scopeFilter) const
{
    // A null record returns before anything is reset.
    if (!record)
        return TopicNotFound;
    TopicRecord& head = *record;
    // Reset before the lookup, so a missing or unreadable topic still leaves the record reset.
    ClearTopicReadState(head);

    const MapTopicRow* row = Topic(topicId);
    if (!row || !row->readable)
        return TopicNotFound;
    FillTopicRow(head, *row);
    if (note)
        note->clear();
    AppendDocuments(topicId, head, note);
    OwnProperties(topicId, head.properties);

    // One link per membership of the topic (its association and type topic
    // there) and readable member other than the topic, in the order of the
    // store's keys.
    std::unordered_set<int64_t> seen{topicId};
    // The first link goes to head.first_link and each later one to the previous link's next_link,
    // keeping the chain in loop order.
    TopicRecord* tail = nullptr;
    auto [begin, end] =
        RowsOf(m_byMember, topicId, [](const MapMemberRow& r) { return r.member_id; });
    for (auto m = begin; m != end; ++m) {
        auto type = m_assocTypes.find(m->assoc_id);
        const MapTopicRow* typeTopic = type == m_assocTypes.end() ? nullptr : Topic(type->second);
        // A membership whose association or type topic is missing gives no links.
        if (!typeTopic)
            continue;
        // With a filter, an association without scopes always passes; a scoped one passes only
        // when the filter is among its scopes.
        if (scopeFilter != 0) {
            const std::vector<int64_t>& scopes = ListOf(m_assocScopes, m->assoc_id);
            if (!scopes.empty() &&
                std::find(scopes.begin(), scopes.end(), scopeFilter) == scopes.end())
                continue;
        }
        auto [first, last] =
            RowsOf(m_byAssoc, m->assoc_id, [](const MapMemberRow& r) { return r.assoc_id; });
        for (auto o = first; o != last; ++o) {
            // Only the topic's own member rows are skipped, by id; another topic appearing twice
            // in an association gives two links.
            const MapTopicRow* member = o->member_id == topicId ? nullptr : Topic(o->member_id);
            if (!member || !member->readable)
                continue;
            auto* link = new TopicRecord();
            (tail ? tail->next_link : head.first_link) = link;
            tail = link;
            FillTopicRow(*link, *member);
            link->assoc_id = m->assoc_id;
            link->assoc_type = type->second;
            link->assoc_type_name = typeTopic->name;
            link->role_id = o->role_id;
            // Each class link pushes topicId onto ancestor_ids again before walking that class and
            // its classes upward.
            if (link->assoc_type == NodeIdClassLinkType && link->role_id == NodeIdClassRole) {
                head.ancestor_ids.push_back(topicId);
                WalkClassesUp(link->node_id, seen, head);
            }
            link->role_name = RoleName(o->role_id, Topic(o->role_id), roleIds, roleNames);
        }
    }

    head.scope_ids.clear();
    head.scope_names.clear();
    // Scopes whose topic is missing are dropped, keeping scope_ids and scope_names the same
    // length.
    for (const int64_t scope : ListOf(m_topicScopes, topicId))
        if (const MapTopicRow* s = Topic(scope)) {
            head.scope_ids.push_back(scope);
            head.scope_names.push_back(s->name);
        }

    SortChain(head);
    // A stable sort, so entries of one category keep the order in which they were added.
    std::stable_sort(head.properties.begin(), head.properties.end(),
                     [](const PropertyCategory& a, const PropertyCategory& b) {
                         return a.category < b.category;
                     });
    return TopicRead;
}
