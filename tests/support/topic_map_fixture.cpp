/*
 * Sets up a repository for tests of the topic map: SetUp opens it through the plug-in and then
 * builds a MapBuilder on the test's own connection. The helpers write topics, associations, class
 * links and notes through that builder and read them back with plain SQL counts. NewAssoc and
 * DelAssoc call the plug-in's exports as the built-in user, passing the fixture's m_caches by
 * pointer, so the role, scope and type lookups they fill carry over from one call to the next
 * within a test.
 */
#include "topic_map_fixture.h"

namespace testsupport {

namespace {

std::string S(int64_t id) { return std::to_string(id); }

}  // namespace

void TopicMapTest::SetUp()
{
    StoreTest::SetUp();
    // The repository must be open, with the embedded server started by the plug-in, before Db
    // creates the test's connection.
    OpenRepository();
    m_map.emplace(Db());
}

int64_t TopicMapTest::Topic(const std::string& name, const std::string& rights, int64_t owner,
                            int64_t group)
{
    return m_map->Topic(name, rights, owner, group);
}

int64_t TopicMapTest::Assoc(int64_t type, std::initializer_list<std::pair<int64_t, int64_t>> members,
                            std::initializer_list<int64_t> scopes)
{
    int64_t id = m_map->Assoc(type, members);
    // Each scope goes in as its own row after the association exists, since the scope rows need
    // its id.
    for (int64_t scope : scopes)
        m_map->AssocScope(id, scope);
    return id;
}

int64_t TopicMapTest::ClassLink(int64_t cls, int64_t member, int64_t role)
{
    return m_map->Assoc(NodeIdClassLinkType, {{cls, NodeIdClassRole}, {member, role}});
}

int64_t TopicMapTest::Note(int64_t topic, const std::string& rich, const std::string& plain,
                           bool inheritable)
{
    // The note's title is the owning topic's id in decimal, the form in which the other map code
    // in the tests stores notes.
    int64_t id = m_map->Document(S(topic), rich, "note", "www");
    // The plain text is quoted by the builder and written into textsearch, separate from the rich
    // body, so a search can be tested against it.
    m_map->Exec("update documents set textsearch = " + m_map->Quote(plain) + " where id = " + S(id));
    m_map->LinkDoc(topic, id, inheritable);
    return id;
}

Table TopicMapTest::Members(int64_t assoc)
{
    return Select("select member_id, role_id from assoc_member where assoc_id = " + S(assoc) +
                  " order by member_id, role_id");
}

int64_t TopicMapTest::Links(int64_t type, int64_t a, int64_t ra, int64_t b, int64_t rb)
{
    // The same member table is joined twice so one association must hold both pairs; distinct
    // counts each association once, even when a equals b and ra equals rb and a single member row
    // matches both sides.
    return Count("select count(distinct t1.assoc_id) from association as t1, assoc_member as t2, "
                 "assoc_member as t3 where t1.assoc_type = " + S(type) +
                 " and t2.assoc_id = t1.assoc_id and t3.assoc_id = t1.assoc_id and t2.member_id = " +
                 S(a) + " and t2.role_id = " + S(ra) + " and t3.member_id = " + S(b) +
                 " and t3.role_id = " + S(rb));
}

bool TopicMapTest::IsOrphan(int64_t topic)
{
    // A topic counts as an orphan when some sub-topic association places it under NodeIdOrphans in
    // the sub-topic role.
    return Links(NodeIdSubTopicType, NodeIdOrphans, NodeIdUpperTopicRole, topic,
                 NodeIdSubTopicRole) > 0;
}

int64_t TopicMapTest::Rows(const std::string& table, const std::string& where)
{
    // The default condition 1 counts every row of the table.
    return Count("select count(*) from " + table + " where " + where);
}

int64_t TopicMapTest::NewAssoc(int64_t type, int64_t a, int64_t* ra, int64_t b, int64_t rb,
                               std::vector<int64_t> scopes, bool is_admin)
{
    TopicRecord on_display;
    // The root topic is the one on display, so the export acts as it would with the root shown.
    on_display.node_id = NodeIdRoot;
    Caches& c = m_caches;
    return STORE(NewAssoc)(kUser, type, a, ra, b, rb, std::move(scopes), on_display, &c.role_ids,
                           &c.role_names, kGroups, is_admin, &c.scope_ids, &c.scope_names,
                           &c.type_ids, &c.type_names);
}

int64_t TopicMapTest::NewAssoc(int64_t type, int64_t a, int64_t ra, int64_t b, int64_t rb,
                               std::vector<int64_t> scopes)
{
    // ra is copied into a local variable, so any role the export writes back through the pointer
    // is discarded.
    return NewAssoc(type, a, &ra, b, rb, std::move(scopes));
}

int TopicMapTest::DelAssoc(int64_t assoc, int64_t member, int64_t on_display)
{
    TopicRecord topic;
    topic.node_id = on_display;
    Caches& c = m_caches;
    // Always called as a non-administrator, with the same caches as NewAssoc, so lookups filled by
    // an earlier call are reused.
    return STORE(DelAssoc)(assoc, member, topic, &c.role_ids, &c.role_names, kUser, kGroups, false,
                    &c.scope_ids, &c.scope_names, &c.type_ids, &c.type_names);
}

}  // namespace testsupport
