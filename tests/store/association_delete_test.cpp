/*
 * Tests DelAssoc, which removes an association or just one member of it, together with the
 * follow-up rules it applies. These cover orphan links with holder topic 7, retiring roles,
 * association types and scopes whose class link is removed, re-rooting classes, and the scope,
 * document and shortcut rows tied to them. Each Case seeds three fresh topics, returns the
 * association and member to pass, and names the topic on display. The loop then calls DelAssoc,
 * which must answer 0, and runs the case's check. Further tests cover unknown ids, the holder's
 * root link and a refused delete.
 */
#include <functional>

#include "topic_map_fixture.h"

using namespace testsupport;

namespace {

class DelAssocTest : public TopicMapTest {
public:
    std::string S(int64_t id) { return std::to_string(id); }
    bool Exists(int64_t topic) { return Rows("node", "node_id = " + S(topic)) == 1; }
    bool AssocExists(int64_t assoc) { return Rows("association", "assoc_id = " + S(assoc)) == 1; }
    // Sums eight tables, so a call that should change nothing can be compared against a single
    // number.
    int64_t AllRows()
    {
        int64_t n = 0;
        for (const char* t : {"node", "association", "assoc_member", "assoc_scope", "node_scope",
                              "doc_scope", "documents", "node_doc"})
            n += Rows(t);
        return n;
    }
    std::string Shortcuts(int64_t user)
    {
        // Takes the first cell of the result, so the user row must exist.
        return Select("select shortcuts from user where user_id = " + S(user))[0][0];
    }
    bool InCache(const std::vector<int64_t>& cache, int64_t id)
    {
        return std::find(cache.begin(), cache.end(), id) != cache.end();
    }
};

struct Topics {
    int64_t x, y, z;
};

struct Target {
    int64_t assoc;
    int64_t member;
};

struct Case {
    const char* label;
    // Returns the association to delete from and the member to remove, which together make the
    // DelAssoc arguments.
    std::function<Target(DelAssocTest&, const Topics&)> seed;
    // Passed as DelAssoc's third argument. With NodeIdOrphans shown, the cases expect no topic to
    // be tied to the holder.
    int64_t on_display;
    std::function<void(DelAssocTest&, const Topics&, const Target&)> check;
};

}  // namespace

TEST_F(DelAssocTest, RulesOfDeletedLinks)
{
    const Case cases[] = {
        {"an orphan link deletes its topic and nothing else",
         [](DelAssocTest& t, const Topics& k) {
             // The topic gets a scope and a document before it is deleted. Afterwards its scope
             // row is gone and the document's link is found on node 7.
             t.m_map->TopicScope(k.x, NodeIdMetadataScope);
             t.m_map->LinkDoc(k.x, t.m_map->Document("paper.txt"));
             return Target{t.Assoc(9, {{7, 10}, {k.x, 11}}), k.x};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target& g) {
             EXPECT_FALSE(t.Exists(k.x));
             EXPECT_FALSE(t.AssocExists(g.assoc));
             EXPECT_EQ(t.Rows("node_scope", "node_id = " + t.S(k.x)), 0);
             EXPECT_EQ(t.Rows("node_doc as l, documents as d",
                              "l.id_doc = d.id and d.title = 'paper.txt' and l.id_node = 7"), 1);
             EXPECT_TRUE(t.Exists(NodeIdOrphans));
         }},
        {"the holder given as the member still deletes only the orphaned topic",
         [](DelAssocTest& t, const Topics& k) {
             return Target{t.Assoc(9, {{7, 10}, {k.x, 11}}), NodeIdOrphans};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_FALSE(t.Exists(k.x));
             EXPECT_TRUE(t.Exists(NodeIdOrphans));
         }},
        {"an orphan link of a built-in topic deletes no topic",
         [](DelAssocTest& t, const Topics&) {
             return Target{t.Assoc(9, {{7, 10}, {NodeIdDefaultRole, 11}}), NodeIdDefaultRole};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics&, const Target& g) {
             EXPECT_TRUE(t.Exists(NodeIdDefaultRole));
             EXPECT_FALSE(t.AssocExists(g.assoc));
         }},
        {"another association with the holder is no orphan link",
         [](DelAssocTest& t, const Topics& k) {
             // A type-8 association with the holder is removed like any other. x survives and ends
             // up an orphan.
             return Target{t.Assoc(8, {{7, 10}, {k.x, 11}}), k.x};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target& g) {
             EXPECT_TRUE(t.Exists(k.x));
             EXPECT_FALSE(t.AssocExists(g.assoc));
             EXPECT_TRUE(t.IsOrphan(k.x));
         }},
        {"a member leaves an association of three, which keeps its id and scopes",
         [](DelAssocTest& t, const Topics& k) {
             return Target{t.Assoc(8, {{k.x, 12}, {k.y, 12}, {k.z, 12}}, {NodeIdMetadataScope}),
                           k.z};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target& g) {
             // z leaves while x and y stay under the same id with their scope row. Only z, which
             // lost its last link, becomes an orphan.
             EXPECT_EQ(t.Members(g.assoc), (Table{{t.S(k.x), "12"}, {t.S(k.y), "12"}}));
             EXPECT_EQ(t.Rows("assoc_scope", "assoc_id = " + t.S(g.assoc)), 1);
             EXPECT_TRUE(t.IsOrphan(k.z));
             EXPECT_FALSE(t.IsOrphan(k.x));
         }},
        {"with the holder on display nobody is tied to it",
         [](DelAssocTest& t, const Topics& k) {
             return Target{t.Assoc(8, {{k.x, 12}, {k.y, 12}, {k.z, 12}}), k.z};
         },
         NodeIdOrphans,
         [](DelAssocTest& t, const Topics& k, const Target&) { EXPECT_FALSE(t.IsOrphan(k.z)); }},
        {"retiring a role moves its players to the default role",
         [](DelAssocTest& t, const Topics& k) {
             // x becomes a role by being an instance of the role class, then is used as y's role.
             // Deleting that class link moves y to role 12 and drops x from the role cache.
             int64_t link = t.ClassLink(NodeIdRoleClass, k.x, NodeIdInstanceRole);
             t.Assoc(8, {{k.y, k.x}, {k.z, 12}});
             return Target{link, k.x};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_EQ(t.Rows("assoc_member", "role_id = " + t.S(k.x)), 0);
             EXPECT_EQ(t.Links(8, k.y, 12, k.z, 12), 1);
             EXPECT_FALSE(t.InCache(t.m_caches.role_ids, k.x));
             EXPECT_TRUE(t.InCache(t.m_caches.role_ids, NodeIdDefaultRole));
             EXPECT_TRUE(t.IsOrphan(k.x));
         }},
        {"retiring an association type moves its associations to the default type",
         [](DelAssocTest& t, const Topics& k) {
             int64_t link = t.ClassLink(NodeIdAssocTypeClass, k.x, NodeIdInstanceRole);
             // An association of type x becomes type 8 once x's class link is deleted.
             t.Assoc(k.x, {{k.y, 12}, {k.z, 12}});
             return Target{link, k.x};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_EQ(t.Rows("association", "assoc_type = " + t.S(k.x)), 0);
             EXPECT_EQ(t.Links(8, k.y, 12, k.z, 12), 1);
             EXPECT_TRUE(t.InCache(t.m_caches.type_ids, NodeIdDefaultAssocType));
         }},
        {"a topic still linked under the class is not retired",
         [](DelAssocTest& t, const Topics& k) {
             int64_t link = t.ClassLink(NodeIdRoleClass, k.x, NodeIdInstanceRole);
             // A second link under the role class keeps x a role, so y keeps x as its role.
             t.ClassLink(NodeIdRoleClass, k.x, NodeIdSubclassRole);
             t.Assoc(8, {{k.y, k.x}, {k.z, 12}});
             return Target{link, k.x};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_EQ(t.Links(8, k.y, k.x, k.z, 12), 1);
         }},
        {"in an association of three only the member that leaves is retired",
         [](DelAssocTest& t, const Topics& k) {
             // x and y are both roles through one association of three. Removing only y retires y:
             // x still has one member row and y has none.
             int64_t link = t.Assoc(14, {{NodeIdRoleClass, 16}, {k.x, 15}, {k.y, 15}});
             t.Assoc(8, {{k.z, k.x}, {k.z, k.y}});
             return Target{link, k.y};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_EQ(t.Rows("assoc_member", "role_id = " + t.S(k.x)), 1);
             EXPECT_EQ(t.Rows("assoc_member", "role_id = " + t.S(k.y)), 0);
         }},
        {"the last member of a class under the root takes the class off the root",
         [](DelAssocTest& t, const Topics& k) {
             // The root is above x, and x is above y. Removing y leaves x without members, so x
             // leaves the root and both become orphans. x's one remaining member row is its new
             // orphan link.
             t.ClassLink(NodeIdClassRoot, k.x);
             return Target{t.ClassLink(k.x, k.y, NodeIdInstanceRole), k.y};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_EQ(t.Links(14, 17, 16, k.x, 18), 0);
             EXPECT_TRUE(t.IsOrphan(k.x));
             EXPECT_TRUE(t.IsOrphan(k.y));
             EXPECT_EQ(t.Rows("assoc_member", "member_id = " + t.S(k.x)), 1);
         }},
        {"a class that loses its only superclass goes back under the root",
         [](DelAssocTest& t, const Topics& k) {
             t.ClassLink(NodeIdClassRoot, k.x);
             t.ClassLink(k.y, k.z, NodeIdInstanceRole);
             // Removing x's link above y leaves y without a superclass, so y goes under the root.
             // x loses its only member, leaves the root and is orphaned.
             return Target{t.ClassLink(k.x, k.y), k.y};
         },
         NodeIdRoot,
         [](DelAssocTest& t, const Topics& k, const Target&) {
             EXPECT_EQ(t.Links(14, 17, 16, k.y, 18), 1);
             EXPECT_EQ(t.Links(14, 17, 16, k.x, 18), 0);
             EXPECT_TRUE(t.IsOrphan(k.x));
             EXPECT_FALSE(t.IsOrphan(k.y));
         }},
        {"an association without members stays",
         [](DelAssocTest& t, const Topics& k) { return Target{t.Assoc(8, {}), k.x}; }, NodeIdRoot,
         [](DelAssocTest& t, const Topics&, const Target& g) {
             EXPECT_TRUE(t.AssocExists(g.assoc));
         }},
        // Last: it takes the class role from under the role class.
        {"a built-in role is never retired",
         [](DelAssocTest&, const Topics&) { return Target{13, NodeIdClassRole}; }, NodeIdRoot,
         [](DelAssocTest& t, const Topics&, const Target&) {
             EXPECT_EQ(t.Links(14, NodeIdClassRoot, NodeIdClassRole, NodeIdHiddenClass,
                               NodeIdSubclassRole), 1);
             EXPECT_FALSE(t.AssocExists(13));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string prefix = "case " + std::to_string(n++);
        // Three fresh topics per case, named by case number, so no case sees another case's
        // topics.
        Topics k{Topic(prefix + " x"), Topic(prefix + " y"), Topic(prefix + " z")};
        const Target g = c.seed(*this, k);
        // Every case must answer 0. What each case expects to change is checked separately.
        EXPECT_EQ(DelAssoc(g.assoc, g.member, c.on_display), 0);
        c.check(*this, k, g);
    }
}

TEST_F(DelAssocTest, RetiringAScopeClearsItEverywhere)
{
    const int64_t scope = Topic("Draft"), topic = Topic("t"), other = Topic("u");
    // The scope is an instance of the scope class and appears as a scope on itself, a topic, a
    // document, an association and in user shortcuts. All of these must go once its class link is
    // deleted.
    const int64_t link = ClassLink(NodeIdScopeClass, scope, NodeIdInstanceRole);
    m_map->TopicScope(scope, scope);
    m_map->TopicScope(topic, scope);
    m_map->TopicScope(topic, NodeIdMetadataScope);
    const int64_t doc = m_map->Document("d.txt");
    m_map->DocScope(doc, scope);
    Assoc(8, {{topic, 12}, {other, 12}}, {scope, NodeIdMetadataScope});
    const std::string s = S(scope);
    // Shortcuts are ';'-separated pairs, and only the second item of each pair is replaced by 0.
    // For example '1;s;7;0;s;s' becomes '1;0;7;0;s;0'. NULL and empty values stay as they are.
    Exec("insert into user (user_id, name, shortcuts) values (2, 'u2', NULL), (3, 'u3', ''), "
         "(4, 'u4', '1;" + s + ";7;0;" + s + ";" + s + "'), (5, 'u5', '20;" + s + ";'), "
         "(6, 'u6', '1;0')");
    // The cache holds only the scope beforehand and NodeIdMetadataScope afterwards, so it is
    // reloaded, not just stripped of the id.
    m_caches.scope_ids = {scope};

    // The orphans holder on display: nobody is tied to it, but the scope is
    // gone from the caches all the same.
    DelAssoc(link, scope, NodeIdOrphans);

    for (const char* table : {"node_scope", "doc_scope", "assoc_scope"})
        EXPECT_EQ(Rows(table, "scope_id = " + s), 0) << table;
    EXPECT_EQ(Rows("node_scope", "node_id = " + S(topic)), 1);
    // Only rows for the retired scope go: the metadata scope rows stay.
    EXPECT_EQ(Rows("assoc_scope", "scope_id = 6"), 2);
    EXPECT_EQ(Select("select shortcuts from user where user_id = 2"), (Table{{"NULL"}}));
    EXPECT_EQ(Shortcuts(3), "");
    EXPECT_EQ(Shortcuts(4), "1;0;7;0;" + s + ";0");
    EXPECT_EQ(Shortcuts(5), "20;0;");
    EXPECT_EQ(Shortcuts(6), "1;0");
    EXPECT_EQ(Shortcuts(1), "1;0;7;0");
    EXPECT_EQ(m_caches.scope_ids, (std::vector<int64_t>{NodeIdMetadataScope}));
    EXPECT_FALSE(IsOrphan(scope));
}

TEST_F(DelAssocTest, RootLinkOfTheHolderDeletesNoTopic)
{
    // Deleting the root's link to the holder removes the link but neither topic.
    DelAssoc(AssocIdRootOrphans, NodeIdOrphans);
    EXPECT_FALSE(AssocExists(AssocIdRootOrphans));
    EXPECT_TRUE(Exists(NodeIdRoot));
    EXPECT_TRUE(Exists(NodeIdOrphans));
}

TEST_F(DelAssocTest, UnknownAssociationChangesNothing)
{
    const int64_t before = AllRows();
    // An id with no association answers 0 and leaves all eight tables unchanged.
    EXPECT_EQ(DelAssoc(9999, NodeIdRoot), 0);
    EXPECT_EQ(AllRows(), before);
}

TEST_F(DelAssocTest, AFailedStatementIsReported)
{
    const int64_t x = Topic("x"), y = Topic("y");
    const int64_t link = Assoc(8, {{x, 12}, {y, 12}});
    RefuseWrites("delete", "assoc_member");
    // A refused delete answers 1. The retry then deletes the association, so the failed call left
    // it whole.
    EXPECT_EQ(DelAssoc(link, x), 1);
    AllowWrites();
    EXPECT_EQ(DelAssoc(link, x), 0);
    EXPECT_FALSE(AssocExists(link));
}
