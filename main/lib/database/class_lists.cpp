// The class structure as the program's lookup lists see it: the direct
// members of a class, the class tree, the classes above a topic, the
// subclasses of a class and the constraints. Class membership is read from
// the roles alone (class 16, instance 15, subclass 18), whatever the
// association's type; none of these reads applies the access-rights filter.
//
// Every list is built aside and handed over only when all its reads
// succeeded, so a failed refill leaves the program's caches as they were.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_set>

#include "checked_sql.h"
#include "class_walk.h"
#include "exports.h"

using namespace lodestore;

namespace {

// Byte order with the letters A to Z folded; a prefix sorts first.
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](unsigned char x, unsigned char y) {
                                            return std::tolower(x) < std::tolower(y);
                                        });
}

struct ClassEntry {
    int64_t id = 0;
    std::string name;
};

// Rows of an id and a name, in the order read.
std::vector<ClassEntry> ReadEntries(const std::string& sql)
{
    std::vector<ClassEntry> entries;
    Rows rows = Read(sql);
    while (rows.Next())
        entries.push_back({rows.Int(0), rows.Text(1)});
    return entries;
}

// The direct subclasses of every class, each list in name order.
std::map<int64_t, std::vector<ClassEntry>> ReadSubclassLinks(bool is_admin)
{
    std::string sql =
        "select t1.member_id, t2.member_id, t3.name from assoc_member as t1, assoc_member as t2, "
        "node as t3 where t1.role_id = " + Id(NodeIdClassRole) +
        " and t1.assoc_id = t2.assoc_id and t2.role_id = " + Id(NodeIdSubclassRole) +
        " and t2.member_id = t3.node_id";
    // The hidden class, and so whatever hangs only below it, is for
    // administrators.
    if (!is_admin)
        sql += " and t2.member_id != " + Id(NodeIdHiddenClass);
    sql += " order by t3.name";
    std::map<int64_t, std::vector<ClassEntry>> children;
    Rows rows = Read(sql);
    while (rows.Next())
        children[rows.Int(0)].push_back({rows.Int(1), rows.Text(2)});
    return children;
}

std::unordered_set<int64_t> ReadTopicsWithInheritableNote()
{
    auto ids = ReadIds(
        "select distinct t1.id_node from node_doc as t1, documents as t2 where t1.id_doc = t2.id "
        "and t2.doctype = 'note' and t1.inheritable != 0");
    return {ids.begin(), ids.end()};
}

struct ClassTree {
    std::vector<int> levels;
    std::vector<int64_t> ids;
    std::vector<std::string> names;
    std::vector<bool> note_inheritable;

    void Add(int level, int64_t id, std::string name, bool inheritable)
    {
        levels.push_back(level);
        ids.push_back(id);
        names.push_back(std::move(name));
        note_inheritable.push_back(inheritable);
    }
};

// Pre-order: each class is followed by its whole subtree. A class with two
// superclasses is listed under each; path holds the classes above the one
// being listed, so a cycle in the stored links ends instead of recursing.
void ListSubclasses(const std::map<int64_t, std::vector<ClassEntry>>& children,
                    const std::unordered_set<int64_t>& inheritable_notes, int64_t parent, int level,
                    std::set<int64_t>& path, ClassTree& tree)
{
    auto found = children.find(parent);
    if (found == children.end())
        return;
    path.insert(parent);
    for (const ClassEntry& child : found->second) {
        if (path.count(child.id))
            continue;
        tree.Add(level, child.id, child.name, inheritable_notes.count(child.id) > 0);
        ListSubclasses(children, inheritable_notes, child.id, level + 1, path, tree);
    }
    path.erase(parent);
}

}  // namespace

LODESTORE_EXPORT void FillBuffer(int64_t class_id, std::vector<int64_t>* ids,
                                 std::vector<std::string>* names, int64_t unused4,
                                 std::string unused5, bool unused6)
{
    LODESTORE_ON_SERVER_THREAD(FillBuffer, class_id, ids, names, unused4, unused5, unused6);
    if (!ids || !names)
        return;
    StopOnFailure([&] {
        auto entries = ReadEntries(
            "select t1.member_id, t2.name from assoc_member as t1, node as t2, assoc_member as t3 "
            "where t3.member_id = " + Id(class_id) + " and t3.role_id = " + Id(NodeIdClassRole) +
            " and t1.assoc_id = t3.assoc_id and (t1.role_id = " + Id(NodeIdInstanceRole) +
            " or t1.role_id = " + Id(NodeIdSubclassRole) + ") and t2.node_id = t1.member_id");
        // Equal names keep the order the server gave them.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const ClassEntry& a, const ClassEntry& b) {
                             return LessIgnoringCase(a.name, b.name);
                         });
        ids->clear();
        names->clear();
        for (ClassEntry& e : entries) {
            ids->push_back(e.id);
            names->push_back(std::move(e.name));
        }
    });
}

LODESTORE_EXPORT void GetClasses(std::vector<int>* levels, std::vector<int64_t>* ids,
                                 std::vector<std::string>* names,
                                 std::vector<bool>* note_inheritable, int level, int64_t class_id,
                                 bool is_admin)
{
    LODESTORE_ON_SERVER_THREAD(GetClasses, levels, ids, names, note_inheritable, level, class_id,
                               is_admin);
    if (!levels || !ids || !names || !note_inheritable)
        return;
    StopOnFailure([&] {
        // Two reads for the whole tree instead of two per class.
        auto children = ReadSubclassLinks(is_admin);
        auto inheritable_notes = ReadTopicsWithInheritableNote();
        ClassTree tree;
        if (level == 1) {
            Rows head = Read("select name from node where node_id = " + Id(class_id));
            tree.Add(1, class_id, head.Next() ? head.Text(0) : std::string(),
                     inheritable_notes.count(class_id) > 0);
            level = 2;
        } else {
            tree.levels = *levels;
            tree.ids = *ids;
            tree.names = *names;
            tree.note_inheritable = *note_inheritable;
        }
        std::set<int64_t> path;
        ListSubclasses(children, inheritable_notes, class_id, level, path, tree);
        *levels = std::move(tree.levels);
        *ids = std::move(tree.ids);
        *names = std::move(tree.names);
        *note_inheritable = std::move(tree.note_inheritable);
    });
}

LODESTORE_EXPORT void GetClassesFromTopic(int64_t topic, std::vector<int64_t>* classes)
{
    LODESTORE_ON_SERVER_THREAD(GetClassesFromTopic, topic, classes);
    if (!classes)
        return;
    // Breadth-first upwards; each class is listed once, and a cycle in the
    // stored links ends the walk.
    std::vector<int64_t> found;
    std::unordered_set<int64_t> seen;
    WalkClassesUp(MainConnection(), {topic, {}}, seen, [&](const ClassRef& c) {
        if (c.id != topic)
            found.push_back(c.id);
    });
    if (!found.empty())
        found.push_back(topic);
    *classes = std::move(found);
}

LODESTORE_EXPORT void GetSubClassesFromTopic(int64_t topic, std::vector<int64_t>* ids,
                                             std::vector<std::string>* names)
{
    LODESTORE_ON_SERVER_THREAD(GetSubClassesFromTopic, topic, ids, names);
    if (!ids || !names)
        return;
    StopOnFailure([&] {
        auto entries = ReadEntries(
            "select t1.member_id, t3.name from assoc_member as t1, assoc_member as t2, node as t3 "
            "where t2.member_id = " + Id(topic) + " and t2.role_id = " + Id(NodeIdClassRole) +
            " and t1.assoc_id = t2.assoc_id and t1.role_id = " + Id(NodeIdSubclassRole) +
            " and t3.node_id = t1.member_id");
        std::vector<int64_t> found_ids;
        std::vector<std::string> found_names;
        for (ClassEntry& e : entries) {
            found_ids.push_back(e.id);
            found_names.push_back(std::move(e.name));
        }
        // The class itself closes the id list only; callers rely on the
        // name list being one shorter.
        if (!found_ids.empty())
            found_ids.push_back(topic);
        *ids = std::move(found_ids);
        *names = std::move(found_names);
    });
}

LODESTORE_EXPORT void LoadConstraints(std::vector<ConstraintRecord>* constraints)
{
    LODESTORE_ON_SERVER_THREAD(LoadConstraints, constraints);
    if (!constraints)
        return;
    StopOnFailure([&] {
        Rows rows = Read(
            "select t1.member_id, t3.member_id, t3.role_id from assoc_member as t1, association "
            "as t2, assoc_member as t3 where t1.role_id = " + Id(NodeIdConstraintRole) +
            " and t2.assoc_id = t1.assoc_id and t3.assoc_id = t1.assoc_id and t3.role_id != " +
            Id(NodeIdConstraintRole) + " order by t2.assoc_id");
        // Consecutive rows of one constrained topic share a record, even
        // across two of its associations.
        std::vector<ConstraintRecord> found;
        int64_t previous = 0;
        while (rows.Next()) {
            int64_t topic = rows.Int(0);
            if (found.empty() || topic != previous) {
                found.emplace_back().topic_id = topic;
                previous = topic;
            }
            found.back().member_ids.push_back(rows.Int(1));
            found.back().role_ids.push_back(rows.Int(2));
        }
        *constraints = std::move(found);
    });
}
