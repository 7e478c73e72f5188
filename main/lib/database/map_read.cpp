// The whole map in one statement per table, and one for the notes' bodies,
// for the readers that would otherwise read it one topic at a time.
#include <algorithm>

#include "access.h"
#include "checked_sql.h"
#include "exports.h"

using namespace lodestore;

namespace {

// The rights filter as a column: 1 where the row is readable.
std::string Readable(const UserContext& user, std::string_view alias, std::string_view owner)
{
    // For an administrator the column is the constant 1, so every row counts as readable;
    // otherwise the rights filter is wrapped in parentheses so it stands as one expression in the
    // select list.
    return user.is_admin ? std::string("1")
                         : "(" + ReadFilter(user, alias, owner, FilterJoin::First) + ")";
}

void ReadTopics(const UserContext& user, std::vector<MapTopicRow>& out)
{
    // Every topic comes back, readable or not, in id order, and column 2 holds the filter's result
    // for the row. The left join keeps topics whose owner has no user row.
    Rows rows = Read("select t.node_id, t.name, " + Readable(user, "t", "user_id") +
                     ", t.group_id, t.user_id, t.rights, t.date_cre, t.date_upd, u.name"
                     " from node as t left join user as u on u.user_id = t.user_id"
                     " order by t.node_id");
    out.reserve(rows.Count());
    while (rows.Next()) {
        MapTopicRow& topic = out.emplace_back();
        topic.id = rows.Int(0);
        topic.name = rows.Text(1);
        topic.readable = rows.Int(2) != 0;
        // An unreadable topic keeps only its id, its name and the false flag; its other fields
        // stay as emplace_back made them.
        if (!topic.readable)
            continue;
        topic.group_id = rows.Int(3);
        topic.user_id = rows.Int(4);
        topic.rights = rows.Text(5);
        topic.date_cre = rows.Text(6);
        topic.date_upd = rows.Text(7);
        topic.owner_name = rows.Text(8);
    }
}

void ReadScopeRows(const char* table, const char* key, std::vector<MapScopeRow>& out)
{
    // Reads every pair in the table, in no set order and without the rights filter. The table and
    // key are pasted into the statement as they are.
    Rows rows = Read(std::string("select ") + key + ", scope_id from " + table);
    out.reserve(rows.Count());
    while (rows.Next())
        out.push_back({rows.Int(0), rows.Int(1)});
}

// The notes' bodies, found through their ids alone: the scan for notes
// reads no body, and only the notes' rows are read whole.
void ReadNoteBodies(const UserContext& user, std::vector<MapDocumentRow>& documents)
{
    // The straight_join makes the server read k first, narrowed to notes, and then look up each n
    // by id, so only the notes' rows are read whole; the rights filter applies to n.
    Rows rows = Read("select straight_join k.id, n.data from documents as k"
                     " join documents as n on n.id = k.id where k.doctype = 'note'" +
                     DocumentReadFilter(user, "n"));
    while (rows.Next()) {
        const int64_t id = rows.Int(0);
        // This binary search needs documents sorted by id, which the order by in ReadDocuments
        // provides. With ids 3, 7, 9 read, note 7 gets its body, while note 8 lands on 9, fails
        // the id check and is skipped, as is any note the document query left out.
        auto doc = std::lower_bound(documents.begin(), documents.end(), id,
                                    [](const MapDocumentRow& d, int64_t i) { return d.id < i; });
        if (doc != documents.end() && doc->id == id)
            doc->body = rows.Text(1);
    }
}

void ReadDocuments(const UserContext& user, bool with_bodies, std::vector<MapDocumentRow>& out)
{
    // With bodies, data becomes column 14. A non-administrator gets a where clause from the
    // document filter, and an administrator gets none. ReadNoteBodies searches on the order by id.
    Rows rows = Read(
        "select t1.id, t1.title, t1.doctype, t1.user, owner.name, t1.group_id, t1.rights,"
        " t1.size, t1.date_last_modif, t1.date_cre, t1.lock_user, locker.name,"
        " t1.lock_timestamp, t1.lock_descr" +
        std::string(with_bodies ? ", t1.data" : "") +
        " from documents as t1 left join user as owner on owner.user_id = t1.user"
        " left join user as locker on locker.user_id = t1.lock_user" +
        (user.is_admin ? std::string() : " where" + DocumentReadFilter(user, "t1", FilterJoin::First)) +
        " order by t1.id");
    out.reserve(rows.Count());
    while (rows.Next()) {
        MapDocumentRow& doc = out.emplace_back();
        doc.id = rows.Int(0);
        doc.title = rows.Text(1);
        doc.type = rows.Text(2);
        doc.owner_id = rows.Int(3);
        doc.owner_name = rows.Text(4);
        doc.group_id = rows.Int(5);
        doc.rights = rows.Text(6);
        doc.size = rows.Int(7);
        doc.date_modified = rows.Text(8);
        doc.date_created = rows.Text(9);
        doc.lock_user_id = rows.Int(10);
        // The locker's name is read only for a positive lock user; otherwise the field keeps its
        // default.
        if (doc.lock_user_id > 0)
            doc.lock_user_name = rows.Text(11);
        doc.lock_timestamp = rows.Text(12);
        doc.lock_descr = rows.Text(13);
        if (with_bodies)
            doc.body = rows.Text(14);
    }
    // Notes are read with every topic; other bodies only when asked for.
    if (!with_bodies)
        ReadNoteBodies(user, out);
}

void ReadMap(const UserContext& user, bool with_bodies, MapTables& map)
{
    // Only topics and documents pass through the rights filter; associations, members, scopes,
    // links and properties are read whole.
    ReadTopics(user, map.topics);
    {
        Rows rows = Read("select assoc_id, assoc_type from association order by assoc_id");
        map.associations.reserve(rows.Count());
        while (rows.Next())
            map.associations.push_back({rows.Int(0), rows.Int(1)});
    }
    {
        Rows rows = Read("select assoc_id, member_id, role_id from assoc_member");
        map.members.reserve(rows.Count());
        while (rows.Next())
            map.members.push_back({rows.Int(0), rows.Int(1), rows.Int(2)});
    }
    ReadScopeRows("node_scope", "node_id", map.topic_scopes);
    ReadScopeRows("assoc_scope", "assoc_id", map.assoc_scopes);
    ReadScopeRows("doc_scope", "doc_id", map.doc_scopes);
    ReadDocuments(user, with_bodies, map.documents);
    {
        Rows rows = Read("select id_node, id_doc, inheritable from node_doc");
        map.doc_links.reserve(rows.Count());
        while (rows.Next())
            map.doc_links.push_back({rows.Int(0), rows.Int(1), rows.Int(2) != 0});
    }
    // The order of the property readers, topic by topic.
    Rows rows = Read("select node_id, category, name, inheritable, value from properties"
                     " order by node_id, category collate utf8mb4_bin, name");
    map.properties.reserve(rows.Count());
    while (rows.Next())
        map.properties.push_back({rows.Int(0), rows.Text(1), rows.Text(2), rows.Text(4),
                                  rows.View(3).substr(0, 1) == "1"});
}

}  // namespace

LODESTORE_EXPORT int ReadWholeMap(MapTables* map, bool with_bodies, int64_t user_id,
                                  std::string groups_sql, bool is_admin)
{
    LODESTORE_ON_SERVER_THREAD(ReadWholeMap, map, with_bodies, user_id, groups_sql, is_admin);
    if (!map)
        return 1;
    *map = MapTables();
    // The tables are already empty here, so a failed user context returns 1 with nothing in them.
    auto user = MakeUserContext(user_id, groups_sql, is_admin);
    if (!user)
        return 1;
    // In one transaction, so that the tables agree with one another.
    const int result = OrOnFailure(1, [&] {
        ReadMap(*user, with_bodies, *map);
        return 0;
    });
    // A failed read may have filled some of the tables; they are emptied so the caller never sees
    // part of the map.
    if (result != 0)
        *map = MapTables();
    return result;
}
