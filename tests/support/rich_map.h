// A map that puts every kind of thing a whole-map reader must give back as
// the per-topic reads give it: topics, documents and classes the built-in
// user may or may not read, classes of equal names and a superclass with
// inheritable documents and properties, scoped names, associations and
// documents, notes (one empty, one locked), documents shared, addressed or
// with bytes XML cannot carry, a member in two roles, a role topic that is
// gone, and properties of categories that sort apart only by their bytes.
#pragma once

#include <string>

#include "map_builder.h"

namespace testsupport {

struct RichMap {
    int64_t hub = 0;     // the topic most of it hangs on
    int64_t spring = 0;  // a scope
    int64_t autumn = 0;  // another
    int64_t secret = 0;  // a topic the built-in user may not read
};

inline RichMap BuildRichMap(MapBuilder& map)
{
    map.Exec("insert into groups (group_id, name) values (2, 'Others')");
    map.Exec("insert into user (user_id, name) values (2, 'other')");
    map.Exec("insert into user_group values (2, 2, 1)");

    RichMap m;
    m.spring = map.Topic("Spring");
    m.autumn = map.Topic("Autumn");
    map.ClassLink(NodeIdScopeClass, m.spring);
    map.ClassLink(NodeIdScopeClass, m.autumn);
    m.secret = map.Topic("Secret", "---", 2, 2);
    const int64_t byGroup = map.Topic("By group", "-r-", 2, 1);
    const int64_t notForGroup = map.Topic("Not for the group", "r-r", 2, 1);
    m.hub = map.Topic("Hub & <co>");
    const int64_t other = map.Topic("other topic");
    const int64_t third = map.Topic("Third", "wrr", 2, 2);

    // Classes: two of one name but for case, one above a superclass, one
    // the user may not read.
    const int64_t zeta = map.Topic("Zeta");
    const int64_t alpha = map.Topic("alpha");
    const int64_t alphaToo = map.Topic("Alpha");
    const int64_t super = map.Topic("Super");
    map.ClassLink(super, zeta, true);
    map.ClassLink(m.secret, zeta, true);
    map.ClassLink(zeta, m.hub);
    map.ClassLink(alpha, m.hub);
    map.ClassLink(alphaToo, m.hub);
    map.ClassLink(m.secret, m.hub);
    map.ClassLink(alpha, other);
    const int64_t classLink = map.ClassLink(alphaToo, byGroup);
    map.AssocScope(classLink, m.autumn);
    map.Property(super, "Inherited", "colour", "red", true);
    map.Property(super, "Inherited", "kept", "no");
    map.Property(m.secret, "Inherited", "hush", "secret", true);
    map.LinkDoc(super, map.Document("Handbook.txt", "From above", "txt"), true);
    map.LinkDoc(super, map.Document("Not passed.txt", "Stays", "txt"), false);
    map.LinkDoc(zeta, map.Document("Closed.txt", "No", "txt", "---", 2, 2), true);
    const int64_t classNote = map.Document(std::to_string(alpha), "<class note/>", "note", "www");
    map.LinkDoc(alpha, classNote, true);

    // Names, notes, documents.
    map.TopicScope(m.hub, m.autumn);
    map.TopicScope(m.hub, m.spring);
    map.TopicScope(other, m.spring);
    map.LinkDoc(m.hub, map.Document(std::to_string(m.hub), "<richtext>Hub's note &amp;</richtext>",
                                    "note", "www"));
    map.LinkDoc(other, map.Document(std::to_string(other), "", "note", "www"));
    const int64_t locked = map.Document(std::to_string(third), "<locked/>", "note", "www");
    map.Exec("update documents set lock_user = 2, lock_timestamp = '20240102030405', "
             "lock_descr = 'editing' where id = " + std::to_string(locked));
    map.LinkDoc(third, locked);
    const int64_t shared = map.Document("Shared.txt", "Shared by two\r\n", "txt");
    map.LinkDoc(m.hub, shared);
    map.LinkDoc(other, shared, true);
    const int64_t binary = map.Document("Bytes.bin", std::string("a\\0b\x01\x02"), "bin");
    map.LinkDoc(m.hub, binary);
    map.DocScope(binary, m.spring);
    const int64_t address = map.Document("http://example.org/a?b=1&c=2", "", "url");
    map.LinkDoc(m.hub, address);
    map.DocScope(address, m.autumn);
    map.DocScope(address, 99999);
    map.LinkDoc(m.hub, map.Document("Closed to me.txt", "No", "txt", "---", 2, 2));
    map.LinkDoc(m.secret, map.Document("Secret's.txt", "No", "txt"));

    // Properties.
    map.Property(m.hub, "Facts", "size", "3 & <4>");
    map.Property(m.hub, "Facts", "colour", "blue \"green\"", true);
    map.Property(m.hub, "ete", "b", "1");
    map.Property(m.hub, "\xC3\x89t\xC3\xA9", "a", "2");
    map.Property(m.hub, "Ete", "c", "3\x01");
    map.Property(other, "Facts", "size", "7");

    // Associations.
    const int64_t pair = map.Assoc(NodeIdDefaultAssocType,
                                   {{m.hub, NodeIdDefaultRole}, {other, NodeIdUpperTopicRole}});
    map.AssocScope(pair, m.spring);
    const int64_t three = map.Assoc(NodeIdDefaultAssocType, {{m.hub, NodeIdDefaultRole},
                                                             {m.secret, NodeIdDefaultRole},
                                                             {third, NodeIdSubTopicRole}});
    map.AssocScope(three, m.autumn);
    map.AssocScope(three, m.spring);
    map.Assoc(m.secret, {{m.hub, NodeIdDefaultRole}, {byGroup, NodeIdDefaultRole}});
    map.Assoc(NodeIdSubTopicType, {{m.hub, NodeIdUpperTopicRole}, {notForGroup, NodeIdSubTopicRole}});
    map.Assoc(NodeIdDefaultAssocType,
              {{m.hub, NodeIdDefaultRole}, {m.hub, NodeIdUpperTopicRole}, {third, NodeIdDefaultRole}});
    const int64_t goneRole = map.Topic("Gone role");
    map.Assoc(NodeIdDefaultAssocType, {{other, NodeIdDefaultRole}, {third, goneRole}});
    map.Exec("delete from node where node_id = " + std::to_string(goneRole));
    return m;
}

}  // namespace testsupport
