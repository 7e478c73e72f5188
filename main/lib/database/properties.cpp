// A topic's properties: name and value pairs in named categories, some of
// them inherited by the topic's subclasses and instances.
#include "properties.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "class_walk.h"
#include "exports.h"
#include "id_list.h"
#include "row_replace.h"

namespace lodestore {

namespace {

// Categories are grouped by their exact bytes, so the rows of one category
// must come together: the column's own collation would mix "Été", "ete"
// and "Ete".
std::optional<Rows> PropertiesOf(Connection& c, int64_t topic, bool inheritable_only)
{
    return c.QueryPrepared(
        inheritable_only ? "select category, name, inheritable, value from properties"
                           " where node_id = ? and inheritable = 1"
                           " order by category collate utf8mb4_bin, name"
                         : "select category, name, inheritable, value from properties"
                           " where node_id = ? order by category collate utf8mb4_bin, name",
        {topic});
}

bool IsSet(const Rows& rows, unsigned column) { return rows.View(column).substr(0, 1) == "1"; }

void AppendProperty(PropertyCategory& category, const Rows& rows, bool loaded)
{
    category.names.push_back(rows.Text(1));
    category.values.push_back(rows.Text(3));
    category.inheritable.push_back(IsSet(rows, 2));
    category.inheritable_loaded.push_back(loaded);
}

PropertyCategory& NewCategory(std::vector<PropertyCategory>& out, std::string name)
{
    PropertyCategory& category = out.emplace_back();
    category.category = std::move(name);
    return category;
}

template <typename T>
T At(const std::vector<T>& list, size_t i)
{
    return i < list.size() ? list[i] : T();
}

// One property of the list as it is stored.
struct StoredProperty {
    std::string category, name, value;
    bool inheritable;
};

constexpr RowTable kProperties{"properties", "node_id", "category, name, value, inheritable", 4};

// The properties of the list that are stored; false when a text is too long
// for its column, so that the list is refused before anything changes.
bool StoredList(const std::vector<PropertyCategory>& categories, std::vector<StoredProperty>& stored)
{
    for (const PropertyCategory& category : categories)
        for (size_t j = 0; j < category.names.size(); ++j) {
            StoredProperty p{category.category, category.names[j], At(category.values, j),
                             At(category.inheritable, j)};
            if (At(category.inheritable_loaded, j) || (p.name.empty() && p.value.empty()))
                continue;
            if (p.category.size() > kMaxPropertyTextBytes ||
                p.name.size() > kMaxPropertyTextBytes || p.value.size() > kMaxPropertyTextBytes)
                return false;
            stored.push_back(std::move(p));
        }
    return true;
}

ObjectRows RowsOf(Connection& c, int64_t topic, const std::vector<StoredProperty>& stored)
{
    ObjectRows rows{topic, {}};
    for (const StoredProperty& p : stored)
        rows.rows.push_back(Quoted(c, p.category) + ", " + Quoted(c, p.name) + ", " +
                            Quoted(c, p.value) + ", " + (p.inheritable ? "1" : "0"));
    return rows;
}

// Sets the inheritable flag of the same property on the topic's children,
// and further down as long as each child holds the property too. False when
// a statement failed.
bool PassFlagDown(Connection& c, int64_t topic, const StoredProperty& p)
{
    const std::string category = Quoted(c, p.category), name = Quoted(c, p.name);
    std::unordered_set<int64_t> seen{topic};
    std::deque<int64_t> work{topic};
    for (; !work.empty(); work.pop_front()) {
        auto rows = c.Query(
            "select t4.member_id from node as t1, assoc_member as t2, association as t3,"
            " assoc_member as t4, properties as t5 where t1.node_id = " +
            std::to_string(work.front()) +
            " and t1.node_id = t2.member_id and t2.assoc_id = t3.assoc_id and t3.assoc_type = " +
            std::to_string(NodeIdClassLinkType) + " and t2.role_id = " +
            std::to_string(NodeIdClassRole) + " and t4.assoc_id = t2.assoc_id and (t4.role_id = " +
            std::to_string(NodeIdInstanceRole) +
            " or t4.role_id = " + std::to_string(NodeIdSubclassRole) +
            ") and t5.node_id = t1.node_id and t5.category = " + category +
            " and t5.name = " + name);
        if (!rows)
            return false;
        std::vector<int64_t> children;
        while (rows->Next()) {
            const int64_t child = rows->Int(0);
            if (!seen.insert(child).second)
                continue;
            children.push_back(child);
            work.push_back(child);
        }
        if (children.empty())
            continue;
        std::string list;
        for (int64_t child : children)
            list += (list.empty() ? "" : ", ") + std::to_string(child);
        if (!c.Run("update properties set inheritable = " + std::string(p.inheritable ? "1" : "0") +
                   " where node_id in (" + list + ") and category = " + category +
                   " and name = " + name))
            return false;
    }
    return true;
}

}  // namespace

bool ReadTopicProperties(Connection& c, int64_t topic, std::vector<PropertyCategory>& out)
{
    auto rows = PropertiesOf(c, topic, false);
    if (!rows)
        return false;
    while (rows->Next()) {
        std::string_view category = rows->View(0);
        PropertyCategory& entry = !out.empty() && out.back().category == category
                                      ? out.back()
                                      : NewCategory(out, std::string(category));
        AppendProperty(entry, *rows, IsSet(*rows, 2));
    }
    return true;
}

bool ReadInheritedProperties(Connection& c, int64_t topic, std::vector<PropertyCategory>& out)
{
    auto rows = PropertiesOf(c, topic, true);
    if (!rows)
        return false;
    while (rows->Next()) {
        std::string_view category = rows->View(0);
        auto it = std::find_if(out.begin(), out.end(), [category](const PropertyCategory& p) {
            return p.category == category;
        });
        PropertyCategory& entry = it != out.end() ? *it : NewCategory(out, std::string(category));
        AppendProperty(entry, *rows, true);
    }
    return true;
}

}  // namespace lodestore

using namespace lodestore;

LODESTORE_EXPORT int GetTopicProperties(const char* topic_id,
                                        std::vector<PropertyCategory>* properties)
{
    LODESTORE_ON_SERVER_THREAD(GetTopicProperties, topic_id, properties);
    auto topic = ParseId(topic_id ? topic_id : "");
    if (!topic || !properties)
        return 1;
    return ReadTopicProperties(MainConnection(), *topic, *properties) ? 0 : 1;
}

LODESTORE_EXPORT int GetInheritedProperties(const char* topic_id,
                                            std::vector<PropertyCategory>* inherited)
{
    LODESTORE_ON_SERVER_THREAD(GetInheritedProperties, topic_id, inherited);
    auto topic = ParseId(topic_id ? topic_id : "");
    if (!topic || !inherited)
        return 1;
    return ReadInheritedProperties(MainConnection(), *topic, *inherited) ? 0 : 1;
}

LODESTORE_EXPORT int GetPropertiesForReporting(int64_t topic_id, std::vector<PropertyCategory>* own,
                                               std::vector<PropertyCategory>* inherited)
{
    LODESTORE_ON_SERVER_THREAD(GetPropertiesForReporting, topic_id, own, inherited);
    if (!own || !inherited)
        return 1;
    Connection& c = MainConnection();
    bool ok = ReadTopicProperties(c, topic_id, *own);
    // The topic's own inheritable properties first, then its classes'.
    std::unordered_set<int64_t> seen;
    WalkClassesUp(c, {topic_id, {}}, seen, [&](const ClassRef& k) {
        ok = ReadInheritedProperties(c, k.id, *inherited) && ok;
    });
    return ok ? 0 : 1;
}

LODESTORE_EXPORT int SaveProps(int64_t topic_id, std::vector<PropertyCategory>* categories)
{
    LODESTORE_ON_SERVER_THREAD(SaveProps, topic_id, categories);
    // One insert stores every row: a text too long for its column is refused
    // before the old properties go, not half-way through the rows.
    std::vector<StoredProperty> stored;
    if (!categories || !StoredList(*categories, stored))
        return 1;

    Connection& c = MainConnection();
    Transaction whole(c);
    bool done = RowExists(c, "node", "node_id", topic_id) &&
                ReplaceRows(c, kProperties, {RowsOf(c, topic_id, stored)});
    for (size_t i = 0; done && i < stored.size(); ++i)
        done = PassFlagDown(c, topic_id, stored[i]);
    return done && whole.Commit() ? 0 : 1;
}

LODESTORE_EXPORT int SavePropsOfTopics(std::vector<TopicProperties>* topics)
{
    LODESTORE_ON_SERVER_THREAD(SavePropsOfTopics, topics);
    if (!topics)
        return 1;
    if (topics->empty())
        return 0;
    Connection& c = MainConnection();
    std::vector<std::vector<StoredProperty>> lists;
    std::vector<int64_t> ids;
    std::unordered_set<int64_t> distinct;
    for (const TopicProperties& topic : *topics) {
        if (topic.topic_id <= 0 || !distinct.insert(topic.topic_id).second ||
            !StoredList(topic.categories, lists.emplace_back()))
            return 1;
        ids.push_back(topic.topic_id);
    }

    Transaction whole(c);
    const auto present = c.QueryInt("select count(*) from node where node_id in (" + Ids(ids) + ")");
    if (!present || *present != static_cast<int64_t>(ids.size()))
        return 1;
    // Only a class of another topic passes a flag down.
    auto rows = c.Query("select distinct t2.member_id from assoc_member as t2, association as t3"
                        " where t2.member_id in (" + Ids(ids) +
                        ") and t2.assoc_id = t3.assoc_id and t3.assoc_type = " +
                        std::to_string(NodeIdClassLinkType) +
                        " and t2.role_id = " + std::to_string(NodeIdClassRole));
    if (!rows)
        return 1;
    std::unordered_set<int64_t> classes;
    while (rows->Next())
        classes.insert(rows->Int(0));

    // Saved one by one, each list replaces the topic's rows and then passes
    // its flags down, where a later list of the batch may overwrite them: the
    // rows are written in runs that end at each class, whose flags then pass.
    std::vector<ObjectRows> run;
    for (size_t t = 0; t < ids.size(); ++t) {
        run.push_back(RowsOf(c, ids[t], lists[t]));
        if (t + 1 < ids.size() && !classes.contains(ids[t]))
            continue;
        if (!ReplaceRows(c, kProperties, run))
            return 1;
        run.clear();
        if (classes.contains(ids[t]))
            for (const StoredProperty& p : lists[t])
                if (!PassFlagDown(c, ids[t], p))
                    return 1;
    }
    return whole.Commit() ? 0 : 1;
}
