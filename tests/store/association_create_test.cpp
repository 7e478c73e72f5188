/*
 * Tests the store's rules for creating associations through NewAssoc, together with the helpers it
 * relies on: the circular-inheritance check, UnOrphan and FindSameAssoc. The main test is table
 * driven. Each Case may seed rows, calls NewAssoc with placeholder topic ids that are swapped for
 * four fresh topics, and then compares the returned id, the role written back and the stored rows
 * against the case. The later tests cover a failed insert, members that do not exist, and exact
 * member matching in FindSameAssoc, including how scopes are added.
 */
#include <functional>

#include "topic_map_fixture.h"

using namespace testsupport;

namespace {

// Placeholders for the four fresh topics each case gets.
constexpr int64_t X = -1, Y = -2, Z = -3, W = -4;
// Expected-result markers for Case::result. They are negative, so they can never equal a real
// association id.
constexpr int64_t kNew = -10, kExisting = -11;

struct Fresh {
    int64_t ids[4] = {};
    // Maps X..W (-1..-4) to ids[0..3], so for example f(Z) = f(-3) gives ids[2]. Any other id,
    // including fixed positive ids and kNew, passes through unchanged. Scope lists go through this
    // mapping too.
    int64_t operator()(int64_t id) const { return id < 0 && id >= W ? ids[-id - 1] : id; }
};

class NewAssocTest : public TopicMapTest {
public:
    // Sums the four tables an association write can touch, so a refused call can be shown to have
    // written nothing.
    int64_t WrittenRows()
    {
        return Rows("association") + Rows("assoc_member") + Rows("assoc_scope") + Rows("node_scope");
    }
    Table Scopes(int64_t assoc)
    {
        // Ordered by scope_id so comparisons against a Table do not depend on insertion order.
        return Select("select scope_id from assoc_scope where assoc_id = " + std::to_string(assoc) +
                      " order by scope_id");
    }
};

struct Case {
    const char* label;
    // Runs after the fresh topics exist and before the row counts are taken, so its writes are not
    // counted as the call's.
    std::function<int64_t(NewAssocTest&, const Fresh&)> seed;  // an association it made, or 0
    int64_t type, a, ra, b, rb;
    std::vector<int64_t> scopes;
    int64_t result;                // kNew, kExisting (the seeded one), 0 or 1
    // May differ from ra and rb: the rules can change the roles, for example roles 15 and 16
    // passed are stored as 18 and 16.
    int64_t stored_ra, stored_rb;  // the roles stored for a and b
    std::function<void(NewAssocTest&, const Fresh&, int64_t id)> check;
};

}  // namespace

TEST_F(NewAssocTest, RulesOfNewAssociations)
{
    // Counts the class links that put topic in the subclass role under the class root.
    auto links_under_root = [](NewAssocTest& t, int64_t topic) {
        return t.Links(NodeIdClassLinkType, NodeIdClassRoot, NodeIdClassRole, topic,
                       NodeIdSubclassRole);
    };
    const Case cases[] = {
        {"class root as instance, any type", {}, 8, 17, 15, X, 16, {}, 1, 0, 0, {}},
        {"class root as subclass in a class link", {}, 14, X, 16, 17, 18, {}, 1, 0, 0, {}},
        {"class root in role 15 as second member", {}, 8, X, 12, 17, 15, {}, 1, 0, 0, {}},
        {"a topic linked to itself", {}, 8, X, 12, X, 12, {}, 0, 0, 0, {}},
        {"class root as second member makes the other a subclass", {}, 14, X, 15, 17, 16, {},
         kNew, 18, 16, {}},
        {"class root as first member in any roles", {}, 14, 17, 12, X, 12, {}, kNew, 16, 18, {}},
        {"class given first: the other becomes an instance, the class hangs under the root", {},
         14, X, 16, Y, 12, {}, kNew, 16, 15,
         [&](NewAssocTest& t, const Fresh& f, int64_t) { EXPECT_EQ(links_under_root(t, f(X)), 1); }},
        {"instance given second: the first becomes the class", {}, 14, X, 12, Y, 15, {}, kNew, 16,
         15, {}},
        {"subclass given first: the second becomes the class", {}, 14, X, 18, Y, 12, {}, kNew, 18,
         16, {}},
        {"an instance that is a subclass elsewhere joins as a subclass",
         [](NewAssocTest& t, const Fresh& f) { return t.ClassLink(f(Z), f(X)); }, 14, X, 15, Y,
         16, {}, kNew, 18, 16, {}},
        {"a class that was an instance becomes a subclass there",
         [](NewAssocTest& t, const Fresh& f) {
             // Seeds X in NodeIdInstanceRole under Z. Once X becomes a class, the check expects
             // that same link to hold X in role 18 instead of 15, and X not under the root.
             return t.ClassLink(f(Z), f(X), NodeIdInstanceRole);
         },
         14, X, 16, Y, 15, {}, kNew, 16, 15,
         [&](NewAssocTest& t, const Fresh& f, int64_t) {
             EXPECT_EQ(t.Links(14, f(Z), 16, f(X), 18), 1);
             EXPECT_EQ(t.Links(14, f(Z), 16, f(X), 15), 0);
             EXPECT_EQ(links_under_root(t, f(X)), 0);
         }},
        {"the new class hangs under the root, its member leaves it",
         [](NewAssocTest& t, const Fresh& f) { return t.ClassLink(NodeIdClassRoot, f(Y)); }, 14,
         X, 16, Y, 15, {}, kNew, 16, 18,
         [&](NewAssocTest& t, const Fresh& f, int64_t) {
             EXPECT_EQ(links_under_root(t, f(X)), 1);
             EXPECT_EQ(links_under_root(t, f(Y)), 0);
         }},
        {"the same association again adds only the missing scope",
         [](NewAssocTest& t, const Fresh& f) {
             // The seeded association already holds the metadata scope. The call asks for it and
             // Z, so only Z's row is added and the existing id comes back.
             return t.Assoc(8, {{f(X), 12}, {f(Y), 12}}, {NodeIdMetadataScope});
         },
         8, X, 12, Y, 12, {NodeIdMetadataScope, Z}, kExisting, 12, 12,
         [](NewAssocTest& t, const Fresh& f, int64_t id) {
             EXPECT_EQ(t.Scopes(id), (Table{{"6"}, {std::to_string(f(Z))}}));
         }},
        {"the same association in the other member order",
         [](NewAssocTest& t, const Fresh& f) {
             // Seeded as X (10), Y (11) and asked as Y (11), X (10). The match ignores member
             // order, and ra comes back as 11.
             return t.Assoc(9, {{f(X), 10}, {f(Y), 11}});
         },
         9, Y, 11, X, 10, {Z}, kExisting, 11, 10,
         [](NewAssocTest& t, const Fresh& f, int64_t id) {
             EXPECT_EQ(t.Scopes(id), (Table{{std::to_string(f(Z))}}));
         }},
        {"a deep cycle is refused",
         [](NewAssocTest& t, const Fresh& f) {
             // ClassLink puts its first argument above its second, so this gives the chain X above
             // Y above Z above W. A new link placing W above X would close a loop of four, and is
             // refused with 1.
             t.ClassLink(f(X), f(Y));
             t.ClassLink(f(Y), f(Z));
             t.ClassLink(f(Z), f(W));
             return int64_t{0};
         },
         14, W, 16, X, 18, {}, 1, 0, 0, {}},
        {"an instance link to an ancestor is refused",
         [](NewAssocTest& t, const Fresh& f) {
             // X is above Y, so making X an instance of Y is refused.
             t.ClassLink(f(X), f(Y));
             return int64_t{0};
         }, 14, X, 15,
         Y, 16, {}, 1, 0, 0, {}},
        {"a stored cycle does not hang the check",
         [](NewAssocTest& t, const Fresh& f) {
             // X and Y already form a loop. The new link involves Z, so the upward walk must stop
             // on meeting a topic twice rather than run forever.
             t.ClassLink(f(X), f(Y));
             t.ClassLink(f(Y), f(X));
             return int64_t{0};
         },
         14, X, 16, Z, 18, {}, kNew, 16, 18, {}},
        {"a topic under the scope class is a scope in its own scope", {}, 14, 5, 16, X, 15, {},
         kNew, 16, 15,
         [](NewAssocTest& t, const Fresh& f, int64_t id) {
             EXPECT_EQ(t.Scopes(id), (Table{{std::to_string(f(X))}}));
             // X becomes a scope in its own right: it has a node_scope row whose node_id equals
             // its scope_id.
             EXPECT_EQ(t.Rows("node_scope", "node_id = scope_id and node_id = " +
                                                std::to_string(f(X))), 1);
             // "case ..." sorts before "Metadata".
             EXPECT_EQ(t.m_caches.scope_ids, (std::vector<int64_t>{f(X), 6}));
         }},
        {"the scope class as second member", {}, 14, X, 12, 5, 16, {NodeIdMetadataScope}, kNew,
         15, 16,
         [](NewAssocTest& t, const Fresh& f, int64_t id) {
             // Two scope rows: the metadata scope passed in, and X, which became a scope.
             EXPECT_EQ(t.Scopes(id).size(), 2u);
             EXPECT_EQ(t.Rows("node_scope", "node_id = " + std::to_string(f(X))), 1);
         }},
        {"the scope class as a member of a class makes no scope", {}, 14, 5, 15, X, 16, {}, kNew,
         18, 16,
         [](NewAssocTest& t, const Fresh& f, int64_t id) {
             // Topic 5 here is a member in role 15, not the class, so X gets no scope row.
             EXPECT_TRUE(t.Scopes(id).empty());
             EXPECT_EQ(t.Rows("node_scope", "node_id = " + std::to_string(f(X))), 0);
         }},
        {"a new role refills the role cache", {}, 14, 4, 16, X, 15, {}, kNew, 16, 15,
         [](NewAssocTest& t, const Fresh& f, int64_t) {
             auto& ids = t.m_caches.role_ids;
             // The new member is found in the refreshed cache, and unlike the scope class case it
             // gets no node_scope row.
             EXPECT_NE(std::find(ids.begin(), ids.end(), f(X)), ids.end());
             EXPECT_EQ(t.Rows("node_scope", "node_id = " + std::to_string(f(X))), 0);
         }},
        {"a new association type refills the type cache", {}, 14, 3, 16, X, 15, {}, kNew, 16, 15,
         [](NewAssocTest& t, const Fresh& f, int64_t) {
             auto& ids = t.m_caches.type_ids;
             EXPECT_NE(std::find(ids.begin(), ids.end(), f(X)), ids.end());
         }},
        {"a link takes both members from the orphans holder, with the link's scopes",
         [](NewAssocTest& t, const Fresh& f) {
             // Both X and Y start in orphan links with holder 7 (type 9, roles 10 and 11), one of
             // them with a scope. The check also shows that no assoc_scope row is left pointing at
             // a deleted association.
             t.Assoc(9, {{7, 10}, {f(X), 11}}, {NodeIdMetadataScope});
             t.Assoc(9, {{7, 10}, {f(Y), 11}});
             return int64_t{0};
         },
         8, X, 12, Y, 12, {}, kNew, 12, 12,
         [](NewAssocTest& t, const Fresh& f, int64_t) {
             EXPECT_FALSE(t.IsOrphan(f(X)));
             EXPECT_FALSE(t.IsOrphan(f(Y)));
             EXPECT_EQ(t.Rows("assoc_scope", "assoc_id not in (select assoc_id from association)"),
                       0);
         }},
        {"an orphan link takes no topic from the holder",
         [](NewAssocTest& t, const Fresh& f) {
             // The new link is itself of the orphan link's form, with 7 in role 10. It leaves X,
             // an unrelated orphan, still under the holder.
             t.Assoc(9, {{7, 10}, {f(X), 11}});
             return int64_t{0};
         }, 9,
         7, 10, Y, 11, {}, kNew, 10, 11,
         [](NewAssocTest& t, const Fresh& f, int64_t) { EXPECT_TRUE(t.IsOrphan(f(X))); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh f;
        // &id - f.ids is the index 0..3. Combined with the case number, this gives every topic a
        // distinct name, so no case shares topics with another.
        for (int64_t& id : f.ids)
            id = Topic("case " + std::to_string(n) + " topic " + std::to_string(&id - f.ids));
        ++n;
        const int64_t seeded = c.seed ? c.seed(*this, f) : 0;
        const int64_t before = WrittenRows();
        // A new association must get an id above this maximum. An existing one must leave the
        // maximum unchanged.
        const int64_t assocs_before = Count("select max(assoc_id) from association");
        // ra is copied because NewAssoc writes back, through the pointer, the role it stored for
        // a. It is checked against stored_ra below.
        int64_t ra = c.ra;
        const int64_t id = NewAssoc(c.type, f(c.a), &ra, f(c.b), c.rb, [&] {
            std::vector<int64_t> s;
            for (int64_t scope : c.scopes)
                s.push_back(f(scope));
            return s;
        }());
        // Results 0 and 1 must leave all four counted tables unchanged, so nothing beyond the id
        // is checked for them.
        if (c.result == 0 || c.result == 1) {
            EXPECT_EQ(id, c.result);
            EXPECT_EQ(WrittenRows(), before) << "a refused call wrote rows";
            continue;
        }
        if (c.result == kExisting) {
            EXPECT_EQ(id, seeded);
            EXPECT_EQ(Count("select max(assoc_id) from association"), assocs_before);
        } else {
            EXPECT_GT(id, assocs_before);
        }
        EXPECT_EQ(ra, c.stored_ra) << "role written back";
        EXPECT_EQ(Count("select count(*) from association where assoc_id = " + std::to_string(id) +
                        " and assoc_type = " + std::to_string(c.type)), 1);
        // Confirms the members stored in the expected roles, which may differ from the roles
        // passed.
        EXPECT_EQ(Links(c.type, f(c.a), c.stored_ra, f(c.b), c.stored_rb), 1);
        // Exactly two member rows: one each for a and b.
        EXPECT_EQ(Rows("assoc_member", "assoc_id = " + std::to_string(id)), 2);
        if (c.check)
            c.check(*this, f, id);
    }
}

TEST_F(NewAssocTest, CircularInheritanceWalksUpwardsOnly)
{
    // a is above b, and c is an instance of b. The type-8 association from d does not count, so
    // check(start, other) answers 1 only when other is reached walking upward from start: c
    // reaches b and a, while a reaches nothing.
    const int64_t a = Topic("A"), b = Topic("B"), c = Topic("C"), d = Topic("D");
    ClassLink(a, b);
    ClassLink(b, c, NodeIdInstanceRole);
    // Classes through other association types do not count.
    Assoc(8, {{d, NodeIdClassRole}, {c, NodeIdInstanceRole}});
    auto check = STORE(check_circular_inheritance);
    EXPECT_EQ(check(c, a), 1);
    EXPECT_EQ(check(c, b), 1);
    EXPECT_EQ(check(a, c), 0);
    EXPECT_EQ(check(c, d), 0);
    // A stored cycle ends the walk.
    ClassLink(c, a);
    EXPECT_EQ(check(a, d), 0);
    EXPECT_EQ(check(a, c), 1);
}

TEST_F(NewAssocTest, UnOrphanDeletesTheOrphanLinkWithItsScopes)
{
    const int64_t x = Topic("x");
    const int64_t link = Assoc(9, {{7, 10}, {x, 11}}, {NodeIdMetadataScope});
    // Another association of the holder is no orphan link.
    const int64_t other = Assoc(8, {{7, 10}, {x, 11}});
    // UnOrphan removes x's type-9 link with the holder, along with its members and scopes. The
    // type-8 association with the holder keeps both members.
    EXPECT_EQ(STORE(UnOrphan)(x), 0);
    EXPECT_EQ(Rows("association", "assoc_id = " + std::to_string(link)), 0);
    EXPECT_EQ(Rows("assoc_member", "assoc_id = " + std::to_string(link)), 0);
    EXPECT_EQ(Rows("assoc_scope", "assoc_id = " + std::to_string(link)), 0);
    EXPECT_EQ(Rows("assoc_member", "assoc_id = " + std::to_string(other)), 2);

    // The root keeps its link to the holder.
    Assoc(9, {{7, 10}, {NodeIdRoot, 11}});
    const int64_t before = Rows("association");
    EXPECT_EQ(STORE(UnOrphan)(NodeIdRoot), 0);
    EXPECT_EQ(Rows("association"), before);

    const int64_t y = Topic("y");
    Assoc(9, {{7, 10}, {y, 11}});
    // With member deletes refused, UnOrphan answers 1, and y is still an orphan afterwards.
    RefuseWrites("delete", "assoc_member");
    EXPECT_EQ(STORE(UnOrphan)(y), 1);
    AllowWrites();
    EXPECT_TRUE(IsOrphan(y));
}

TEST_F(NewAssocTest, AFailedInsertEndsTheCallWithNothingHalfMade)
{
    const int64_t x = Topic("x"), y = Topic("y");
    Assoc(9, {{7, 10}, {x, 11}});
    const int64_t before = WrittenRows();
    for (const char* table : {"association", "assoc_member"}) {
        SCOPED_TRACE(table);
        // The trigger makes every insert into the table fail. The first pass fails the association
        // row itself, and the second pass fails its members.
        Exec(std::string("create trigger refuse before insert on ") + table +
             " for each row signal sqlstate '45000'");
        // A failed insert answers 0 here. The row count and the orphan check then show that no
        // partial rows remain and that x's orphan link was not removed.
        EXPECT_EQ(NewAssoc(8, x, 12, y, 12, {NodeIdMetadataScope}), 0);
        Exec("drop trigger refuse");
        // No members on another association, no scopes, no orphan link removed.
        EXPECT_EQ(WrittenRows(), before);
        EXPECT_TRUE(IsOrphan(x));
    }
}

TEST_F(NewAssocTest, AMemberThatDoesNotExistMakesNothing)
{
    const int64_t x = Topic("x");
    Assoc(9, {{7, 10}, {x, 11}});
    const int64_t deleted = Topic("deleted");
    Exec("delete from node where node_id = " + std::to_string(deleted));
    const Table before = MapRows();
    // Covers 0, a negative id, a deleted topic and an id far beyond any stored one. All four calls
    // per member must answer 0, and MapRows must be unchanged at the end.
    for (int64_t missing : {int64_t{0}, int64_t{-1}, deleted, int64_t{1} << 40}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(NewAssoc(8, x, 12, missing, 12, {NodeIdMetadataScope}), 0);
        EXPECT_EQ(NewAssoc(8, missing, 12, x, 12), 0);
        // A class link would also have placed and un-orphaned the other member.
        EXPECT_EQ(NewAssoc(NodeIdClassLinkType, missing, NodeIdClassRole, x, NodeIdInstanceRole), 0);
        EXPECT_EQ(NewAssoc(NodeIdClassLinkType, x, NodeIdClassRole, missing, NodeIdInstanceRole), 0);
    }
    EXPECT_EQ(MapRows(), before);
}

TEST_F(NewAssocTest, FindSameAssocFindsTheAssociationThatHoldsExactlyTheMembers)
{
    const int64_t t = Topic("type"), u = Topic("other type");
    const int64_t x = Topic("x"), y = Topic("y"), z = Topic("z");
    // The first is the one NewAssoc answers for x and y.
    const int64_t xyz = Assoc(t, {{x, 12}, {y, 12}, {z, 12}});
    const int64_t xy = Assoc(t, {{x, 12}, {y, 12}});
    const int64_t xyy = Assoc(t, {{x, 12}, {y, 12}, {y, 12}});
    const int64_t typed = Assoc(u, {{x, 12}, {y, 12}});
    // NewAssoc matches xyz, the first association holding x and y. FindSameAssoc below asks for
    // exactly the given members, so for x and y it finds xy.
    ASSERT_EQ(NewAssoc(t, x, 12, y, 12), xyz);
    // Ten members: the look-up joins a few of them, the others only count.
    std::vector<int64_t> ten, roles(10, 12);
    for (int i = 0; i < 10; ++i)
        ten.push_back(Topic("m" + std::to_string(i)));
    const int64_t big = Assoc(t, {{ten[0], 12}, {ten[1], 12}, {ten[2], 12}, {ten[3], 12},
                                  {ten[4], 12}, {ten[5], 12}, {ten[6], 12}, {ten[7], 12},
                                  {ten[8], 12}, {ten[9], 12}});
    // Only the last member differs, so a match here would mean members past the joined ones were
    // counted but not compared.
    std::vector<int64_t> lastReplaced = ten;
    lastReplaced.back() = Topic("late");
    const struct {
        const char* what;
        int64_t type;
        std::vector<int64_t> members, roles;
        int result;
        int64_t found;
    } cases[] = {
        {"two of three", t, {x, y}, {12, 12}, 0, xy},
        {"in another order", t, {y, x}, {12, 12}, 0, xy},
        {"all three", t, {z, x, y}, {12, 12, 12}, 0, xyz},
        {"a pair held twice", t, {x, y, y}, {12, 12, 12}, 0, xyy},
        {"the other member twice", t, {x, x, y}, {12, 12, 12}, 0, 0},
        {"a member none has", t, {x, y, u}, {12, 12, 12}, 0, 0},
        {"other roles", t, {x, y}, {12, 15}, 0, 0},
        {"another type", u, {x, y}, {12, 12}, 0, typed},
        {"ten", t, ten, roles, 0, big},
        {"ten, the last another", t, lastReplaced, roles, 0, 0},
        {"unequal lists", t, {x, y}, {12}, 1, 0},
        {"no members", t, {}, {}, 1, 0},
    };
    const Table before = MapRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t found = -1;
        EXPECT_EQ(STORE(FindSameAssoc)(c.type, c.members, c.roles, {}, &found), c.result);
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(MapRows(), before);

    // The one found gains the scopes it lacks; a refused scope row keeps
    // nothing and answers no association.
    const int64_t season = Topic("season");
    Exec("insert into assoc_scope (assoc_id, scope_id) values (" + std::to_string(xy) + ", " +
         std::to_string(NodeIdMetadataScope) + ")");
    // Makes adding any scope row fail, so FindSameAssoc answers 1 and resets found to 0, and xy
    // keeps only its metadata scope.
    Exec("create trigger refuse before insert on assoc_scope for each row signal sqlstate "
         "'45000'");
    int64_t found = -1;
    EXPECT_EQ(STORE(FindSameAssoc)(t, {x, y}, {12, 12}, {season}, &found), 1);
    EXPECT_EQ(found, 0);
    Exec("drop trigger refuse");
    EXPECT_EQ(Scopes(xy), (Table{{std::to_string(NodeIdMetadataScope)}}));
    // Given only the new scope, it keeps the one it holds.
    EXPECT_EQ(STORE(FindSameAssoc)(t, {x, y}, {12, 12}, {season}, &found), 0);
    EXPECT_EQ(found, xy);
    EXPECT_EQ(Scopes(xy), (Table{{std::to_string(NodeIdMetadataScope)}, {std::to_string(season)}}));
    // Asking again for both scopes adds no duplicate rows, and xyz, which was never found, still
    // has no scopes.
    EXPECT_EQ(STORE(FindSameAssoc)(t, {x, y}, {12, 12}, {NodeIdMetadataScope, season}, &found), 0);
    EXPECT_EQ(Scopes(xy), (Table{{std::to_string(NodeIdMetadataScope)}, {std::to_string(season)}}));
    EXPECT_EQ(Scopes(xyz), Table{});
}
