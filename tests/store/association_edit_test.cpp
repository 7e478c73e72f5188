/*
 * Tests reading and rewriting associations through the store's GetAssociation and
 * UpdateAssociation, on maps built by the TopicMapTest fixture. Get runs the read as the fixture's
 * user and groups and gathers every output into a Read, whose defaults reveal which outputs the
 * call left unwritten. Update hands a Rewrite's fields in by pointer, so each test can see the ids
 * the store writes back. It also hands in the fixture's caches, which a stored rewrite refills.
 * Afterwards the fixture's queries (Count, Members, Links, Rows, IsOrphan, MapRows) check the
 * rows; Update returns 0 when the rewrite is stored, 1 when it is refused and 2 when a write
 * failed.
 */
#include "topic_map_fixture.h"

using namespace testsupport;

namespace {

// Returns 1 for group id 1 and 0 for any other. As GetAssociation's last argument it makes a topic
// whose group is 1 count as the user's group, so the first test reads that topic's second rights
// character.
int InGroupOne(int64_t group) { return group == 1 ? 1 : 0; }

// The defaults act as sentinels: a field still at -1 or "untouched" after Get shows that
// GetAssociation left it alone, and the checks on a missing association rely on this.
struct Read {
    bool not_found = true;
    int64_t type = -1;
    std::string type_name = "untouched";
    std::vector<int64_t> members;
    std::vector<std::string> names;
    std::vector<int64_t> roles;
    std::vector<std::string> role_names;
    std::vector<char> access;
    // Number of members left out because the reader may not see them; the first test expects 1 for
    // the user and 0 for an administrator.
    int hidden = -1;
};

// A member list for UpdateAssociation: ids, roles (0: by name) and names.
struct Rewrite {
    // 0 asks the store to find or create the type named by type_name; after a stored rewrite the
    // store writes the resolved id back here, and each role of 0 gets the same treatment.
    int64_t type = 0;
    std::string type_name;
    std::vector<int64_t> members;
    std::vector<int64_t> roles;
    std::vector<std::string> role_names;
};

class AssociationEditTest : public TopicMapTest {
public:
    std::string S(int64_t id) { return std::to_string(id); }

    Read Get(int64_t assoc, bool is_admin = false)
    {
        Read r;
        r.not_found = STORE(GetAssociation)(assoc, &r.type, &r.type_name, &r.members, &r.names,
                                            &r.roles, &r.role_names, &r.access, &r.hidden, kUser,
                                            kGroups, is_admin, InGroupOne);
        return r;
    }

    // Between tests only the association, ids, roles, role names and scopes vary; the topic on
    // display is the root, and m_caches is passed so the store refills the role, scope, type and
    // class lists that the tests inspect afterwards.
    int Update(int64_t assoc, Rewrite& w, std::vector<int64_t> scopes = {})
    {
        TopicRecord on_display;
        on_display.node_id = NodeIdRoot;
        Caches& c = m_caches;
        return STORE(UpdateAssociation)(kUser, assoc, &w.type, &w.type_name, &w.members, &w.roles,
                                 &w.role_names, std::move(scopes), 0, on_display, &c.role_ids,
                                 &c.role_names, 3, kGroups, false, &c.scope_ids, &c.scope_names,
                                 &c.type_ids, &c.type_names, FixedNow, &c.class_levels,
                                 &c.class_ids, &c.class_names, &c.class_notes);
    }

    int64_t TypeOf(int64_t assoc)
    {
        // Count returns the single value the query yields, here the type id rather than a count.
        return Count("select assoc_type from association where assoc_id = " + S(assoc));
    }
    bool Has(const std::vector<int64_t>& list, int64_t id)
    {
        return std::find(list.begin(), list.end(), id) != list.end();
    }
};

}  // namespace

TEST_F(AssociationEditTest, ReadsTheMembersTheUserMaySee)
{
    const int64_t own = Topic("own", "r--");          // the user's: first character
    const int64_t group = Topic("group", "-w-", 2, 1);  // the user's group: second
    const int64_t other = Topic("other", "--r", 2, 2);  // anyone else: third
    // Owned by user 2 in group 2 with '-' as its third character, so only an administrator sees
    // it.
    const int64_t hidden = Topic("hidden", "rr-", 2, 2);
    const int64_t role = Topic("player");
    // Role 12 and type 8 already exist in the fixture's map; Get reports them by name as "Member"
    // and "Related", and members keep the order they were stored in.
    const int64_t assoc = Assoc(8, {{own, role}, {group, 12}, {other, 12}, {hidden, 12}});

    Read r = Get(assoc);
    EXPECT_FALSE(r.not_found);
    EXPECT_EQ(r.type, 8);
    EXPECT_EQ(r.type_name, "Related");
    EXPECT_EQ(r.members, (std::vector<int64_t>{own, group, other}));
    EXPECT_EQ(r.names, (std::vector<std::string>{"own", "group", "other"}));
    EXPECT_EQ(r.roles, (std::vector<int64_t>{role, 12, 12}));
    EXPECT_EQ(r.role_names, (std::vector<std::string>{"player", "Member", "Member"}));
    EXPECT_EQ(r.access, (std::vector<char>{'r', 'w', 'r'}));
    EXPECT_EQ(r.hidden, 1);

    // An administrator gets all four members, and the hidden topic's access is its third rights
    // character, '-'.
    Read admin = Get(assoc, true);
    EXPECT_EQ(admin.members.size(), 4u);
    EXPECT_EQ(admin.access.back(), '-');
    EXPECT_EQ(admin.hidden, 0);

    // Nothing readable: the type is stored, the lists are not touched.
    const int64_t closed = Assoc(8, {{hidden, 12}});
    Read none = Get(closed);
    EXPECT_TRUE(none.not_found);
    EXPECT_EQ(none.type, 8);
    EXPECT_TRUE(none.members.empty());
    EXPECT_EQ(none.hidden, -1);

    // An unknown id writes nothing, so every sentinel survives.
    Read missing = Get(99999);
    EXPECT_TRUE(missing.not_found);
    EXPECT_EQ(missing.type, -1);
    EXPECT_EQ(missing.type_name, "untouched");
}

TEST_F(AssociationEditTest, NamesWithQuotesAreCreatedOnceAndFoundAgain)
{
    const int64_t x = Topic("x"), y = Topic("y");
    const int64_t first = Assoc(8, {{x, 12}, {y, 12}});
    const int64_t second = Assoc(8, {{y, 12}, {x, 12}});
    // Type 0 and role 0 ask for topics by name, while the second member's role is the id 12, so
    // its empty name is ignored. Both names contain quotes, and the lookups below find them stored
    // as written.
    Rewrite w{0, "Tom's \"type\"", {x, y}, {0, 12}, {"Bob's role", ""}};
    Update(first, w);

    const int64_t type = Count("select node_id from node where name = 'Tom\\'s \"type\"'");
    const int64_t role = Count("select node_id from node where name = 'Bob\\'s role'");
    EXPECT_EQ(w.type, type);
    EXPECT_EQ(w.roles, (std::vector<int64_t>{role, 12}));
    EXPECT_EQ(TypeOf(first), type);
    EXPECT_EQ(Members(first), (Table{{S(x), S(role)}, {S(y), "12"}}));
    // The new type topic is written with rights "wr-", group 3 and owner 1.
    EXPECT_EQ(Select("select rights, group_id, user_id from node where node_id = " + S(type)),
              (Table{{"wr-", "3", "1"}}));
    // Exactly one such link exists per new topic; the same count after the second rewrite shows
    // that reuse adds no link.
    EXPECT_EQ(Links(14, 3, 16, type, 15), 1);
    EXPECT_EQ(Links(14, 4, 16, role, 15), 1);
    EXPECT_TRUE(Has(m_caches.type_ids, type));
    EXPECT_TRUE(Has(m_caches.role_ids, role));

    // The same names again, with the role now used by both members: each name resolves to the
    // topic created above, so no second node appears and the type keeps its one link.
    Rewrite again{0, "Tom's \"type\"", {y, x}, {0, 0}, {"Bob's role", "Bob's role"}};
    Update(second, again);
    EXPECT_EQ(again.type, type);
    EXPECT_EQ(again.roles, (std::vector<int64_t>{role, role}));
    EXPECT_EQ(Rows("node", "name like 'Tom%' or name like 'Bob%'"), 2);
    EXPECT_EQ(Links(14, 3, 16, type, 15), 1);
}

TEST_F(AssociationEditTest, MembersThatLeaveAreOrphanedAndNewOnesAreNot)
{
    const int64_t x = Topic("x"), y = Topic("y"), z = Topic("z"), w = Topic("w");
    const int64_t assoc = Assoc(8, {{x, 12}, {y, 12}, {z, 12}});
    // w starts in an orphan link of the shape the last test's comment describes, scoped by 6;
    // joining the association must take that link away.
    Assoc(9, {{7, 10}, {w, 11}}, {6});
    Rewrite r{8, "", {x, w}, {12, 12}, {}};
    Update(assoc, r, {6});
    EXPECT_EQ(Members(assoc), (Table{{S(x), "12"}, {S(w), "12"}}));
    // Each member that left gets an orphan link, and that link carries the scope handed to the
    // rewrite.
    for (int64_t gone : {y, z}) {
        EXPECT_TRUE(IsOrphan(gone));
        EXPECT_EQ(Rows("assoc_member as m join assoc_scope as s on s.assoc_id = m.assoc_id",
                       "m.member_id = " + S(gone) + " and s.scope_id = 6"),
                  1);
    }
    EXPECT_FALSE(IsOrphan(x));
    EXPECT_FALSE(IsOrphan(w));
    // Removing w's orphan link also removed its scope rows.
    EXPECT_EQ(Rows("assoc_scope", "assoc_id not in (select assoc_id from association)"), 0);
}

TEST_F(AssociationEditTest, ConstraintRoleMakesTheOtherMembersClasses)
{
    const int64_t kind = Topic("kind"), placed = Topic("placed"), loose = Topic("loose");
    const int64_t kinds_class = Topic("Kinds");
    // placed starts as an instance of Kinds.
    ClassLink(kinds_class, placed, NodeIdInstanceRole);
    const int64_t assoc = Assoc(8, {{kind, 12}});
    // kind takes the constraint role, so placed and loose become classes.
    Rewrite r{8, "", {kind, placed, loose}, {NodeIdConstraintRole, 12, 12}, {}};
    Update(assoc, r);
    // placed keeps its link to Kinds, but in role 18 instead of 15; loose, which had no class,
    // gets a link under topic 17; kind, holding the constraint role, gets none.
    EXPECT_EQ(Links(14, kinds_class, 16, placed, 18), 1);
    EXPECT_EQ(Links(14, kinds_class, 16, placed, 15), 0);
    EXPECT_EQ(Links(14, 17, 16, loose, 18), 1);
    EXPECT_EQ(Links(14, 17, 16, kind, 18), 0);
    EXPECT_TRUE(Has(m_caches.class_ids, loose));
}

TEST_F(AssociationEditTest, ClassLinksAreRewrittenWithoutCycles)
{
    const int64_t a = Topic("A"), b = Topic("B"), c = Topic("C");
    const int64_t a_over_b = ClassLink(a, b);
    const int64_t b_over_c = ClassLink(b, c);
    const int64_t other = Assoc(8, {{a, 12}, {c, 12}});

    // In these cases roles 16 and 18 take the places that ClassLink gives its first and second
    // topic, as the final check on b_over_c shows. The first three cases would close a cycle with
    // the chain a, b, c, and the next two have bad lists. The last turns a_over_b round, which is
    // allowed because the link being rewritten no longer counts.
    struct Case {
        const char* label;
        int64_t assoc;
        Rewrite rewrite;
        bool stored;
    } cases[] = {
        {"a class of its own ancestor", other, {14, "", {c, a}, {16, 18}, {}}, false},
        {"a class of itself", other, {14, "", {a, a}, {16, 15}, {}}, false},
        {"a cycle through a role given by name", other, {14, "", {c, a}, {0, 18}, {"Class", ""}},
         false},
        {"unequal lists", other, {8, "", {a, b, c}, {12, 12}, {}}, false},
        {"role names missing", other, {8, "", {a, c}, {0, 12}, {}}, false},
        {"reversing a link is no cycle with itself", a_over_b, {14, "", {a, b}, {18, 16}, {}},
         true},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Table members = Members(k.assoc);
        const int64_t type = TypeOf(k.assoc);
        // Cleared so that a non-empty cache after a stored rewrite proves the store refilled it.
        m_caches.class_ids.clear();
        EXPECT_EQ(Update(k.assoc, k.rewrite), k.stored ? 0 : 1);
        // A refused rewrite leaves members and type as they were.
        if (!k.stored) {
            EXPECT_EQ(Members(k.assoc), members);
            EXPECT_EQ(TypeOf(k.assoc), type);
            continue;
        }
        EXPECT_NE(Members(k.assoc), members);
        // The class tree was refilled.
        EXPECT_FALSE(m_caches.class_ids.empty());
    }
    // No case touched this link.
    EXPECT_EQ(Members(b_over_c), (Table{{S(b), "16"}, {S(c), "18"}}));

    const int64_t before = Rows("assoc_member");
    Rewrite nothing{8, "", {a}, {12}, {}};
    // An unknown association is refused and adds no member rows.
    EXPECT_EQ(Update(99999, nothing), 1);
    EXPECT_EQ(Rows("assoc_member"), before);
}

TEST_F(AssociationEditTest, AFailedStepLeavesTheAssociationAndTheMapAsTheyWere)
{
    // x, y and z are related; w is an orphan and an instance of Kinds. The
    // rewrites make new role and type topics by name, orphan y and z, take
    // w's orphan link away, make w a subclass and change the type.
    const int64_t x = Topic("x"), y = Topic("y"), z = Topic("z"), w = Topic("w");
    const int64_t assoc = Assoc(8, {{x, 12}, {y, 12}, {z, 12}}, {NodeIdMetadataScope});
    const int64_t w_orphan = Assoc(9, {{7, 10}, {w, 11}});
    ClassLink(Topic("Kinds"), w, NodeIdInstanceRole);
    const Rewrite by_name{0, "New type", {x, w}, {0, 12}, {"New role", ""}};
    const Rewrite by_id{9, "", {x, w, y}, {NodeIdConstraintRole, 12, 11}, {}};
    // Each case makes RefuseWrites fail one kind of write on one table, narrowed by a condition on
    // the new or old row. The labels and conditions show that the new members are written under a
    // negative association id and then swapped in by an update.
    struct Case {
        const char* label;
        const char* write;
        const char* table;
        std::string condition;
        Rewrite rewrite;
    } cases[] = {
        {"a new role topic", "insert", "node", "", by_name},
        {"a class link of a new topic", "insert", "assoc_member", "new.role_id = 16", by_name},
        {"an orphan link of a member that leaves", "insert", "assoc_member", "new.role_id = 11",
         by_name},
        {"the new members", "insert", "assoc_member", "new.assoc_id < 0", by_id},
        {"the swap of old and new members", "update", "assoc_member", "", by_id},
        {"the orphan link taken away", "delete", "association", "old.assoc_id = " + S(w_orphan),
         by_id},
        {"a member made a class", "update", "assoc_member", "new.role_id = 18", by_id},
        {"the new type", "update", "association", "", by_name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A copy, because the store may write ids into it and each case must start from the same
        // request.
        Rewrite r = c.rewrite;
        const Table before = MapRows();
        RefuseWrites(c.write, c.table, c.condition);
        // 2 reports a write that failed after earlier steps had run; an unchanged MapRows proves
        // those steps were undone.
        EXPECT_EQ(Update(assoc, r), 2);
        AllowWrites();
        EXPECT_EQ(MapRows(), before);
        // The ids handed in come back as they were.
        EXPECT_EQ(r.type, c.rewrite.type);
        EXPECT_EQ(r.roles, c.rewrite.roles);
        // The caches name no topic that was taken back.
        for (const auto* cache : {&m_caches.role_ids, &m_caches.type_ids})
            for (int64_t id : *cache)
                EXPECT_EQ(Rows("node", "node_id = " + S(id)), 1) << id;
    }
    // Nothing refuses them now.
    Rewrite r = by_name;
    // With no write refused the same rewrite is stored, and r.roles[0] now holds the id of the
    // role created by name.
    EXPECT_EQ(Update(assoc, r), 0);
    EXPECT_EQ(Members(assoc), (Table{{S(x), S(r.roles[0])}, {S(w), "12"}}));
    EXPECT_TRUE(IsOrphan(y));
    EXPECT_FALSE(IsOrphan(w));
}
