/*
 * Tests topic writes: STORE(NewNode) taking a readable topic by name or creating one, with its
 * class link, scopes and a copied note, plus renaming, stamping, title and name lookups,
 * GetFirstNode and NukeNode. The fixture's NewNode passes the TopicMapTest caches and shows the
 * root as the topic on display, so cases differ only in NewNodeArgs. RefuseWrites makes one kind
 * of write on one table fail until AllowWrites, and MapRows snapshots the repository, so tests can
 * compare it before and after a failed call. Helpers such as Topic, Assoc, Note, Links and Rows
 * build and count rows directly.
 */
#include "topic_map_fixture.h"

using namespace testsupport;

namespace {

// Defaults describe a plain user creating a topic with rights "wr-", no class, note source or
// scopes.
struct NewNodeArgs {
    std::string name;  // as the program hands it: escaped
    bool always_create = false;
    int64_t note_source = 0;
    int64_t class_id = 0;
    std::vector<int64_t> scopes = {};
    bool is_admin = false;
    std::string rights = "wr-";
};

class TopicsTest : public TopicMapTest {
public:
    std::string S(int64_t id) { return std::to_string(id); }

    // Returns the id of the topic taken or created, or 0 when nothing was done.
    int64_t NewNode(const NewNodeArgs& a)
    {
        TopicRecord on_display;
        on_display.node_id = NodeIdRoot;
        Caches& c = m_caches;
        return STORE(NewNode)(kUser, 4, a.rights.c_str(), a.name.c_str(), 0, on_display,
                              a.always_create, a.note_source, a.class_id, a.scopes, &c.role_ids,
                              &c.role_names, kGroups, a.is_admin, &c.scope_ids, &c.scope_names,
                              &c.type_ids, &c.type_names, FixedNow);
    }
    // Number of node rows with exactly this stored name.
    int64_t Named(const std::string& name) { return Rows("node", "name = " + m_map->Quote(name)); }
};

}  // namespace

TEST_F(TopicsTest, NewNodeTakesOrCreatesByName)
{
    const int64_t readable = Topic("Paris");
    const int64_t unreadable = Topic("Atlantis", "r--", 2, 2);
    struct Case {
        const char* label;
        NewNodeArgs args;
        int64_t taken;        // the topic expected back; 0: a new one
        const char* stored;   // the name a new topic has
    } cases[] = {
        {"a readable topic of the name is taken", {"Paris"}, readable, nullptr},
        {"a topic the user may not read is not taken", {"Atlantis"}, 0, "Atlantis"},
        {"an administrator takes it", {.name = "Atlantis", .is_admin = true}, unreadable, nullptr},
        {"always_create makes another", {.name = "Paris", .always_create = true}, 0, "Paris"},
        {"an escaped quote is stored as a quote", {"O\\'Brien"}, 0, "O'Brien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int64_t before = Rows("node");
        const int64_t id = NewNode(c.args);
        // A taken topic adds no row.
        if (c.taken) {
            EXPECT_EQ(id, c.taken);
            EXPECT_EQ(Rows("node"), before);
            continue;
        }
        EXPECT_EQ(Rows("node"), before + 1);
        // The new row holds the unescaped name, the creating user and group, the rights, and
        // FixedNow as both dates.
        EXPECT_EQ(Select("select name, user_id, group_id, rights, date_cre, date_upd from node "
                         "where node_id = " + S(id)),
                  (Table{{c.stored, "1", "4", "wr-", kFixedNow, kFixedNow}}));
    }
    // The taken topic is the one found first by the second name lookup too.
    EXPECT_EQ(NewNode({"O\\'Brien"}), Count("select min(node_id) from node where name = 'O\\'Brien'"));

    // What would end the literal early, and a malformed rights string, make nothing.
    const int64_t before = Rows("node");
    // A raw quote, a trailing backslash and rights "rwx" each return 0 and write nothing.
    for (const NewNodeArgs& bad : {NewNodeArgs{"x' or '1'='1"}, NewNodeArgs{"trailing\\"},
                                   NewNodeArgs{.name = "fine", .rights = "rwx"}})
        EXPECT_EQ(NewNode(bad), 0) << bad.name;
    EXPECT_EQ(Rows("node"), before);
}

TEST_F(TopicsTest, SameNameInTheSameSecondGetsItsOwnId)
{
    // Same name, same clock, same scope: each call still gets its own row and scope link.
    const int64_t first = NewNode({.name = "Twin", .always_create = true, .scopes = {6}});
    const int64_t second = NewNode({.name = "Twin", .always_create = true, .scopes = {6}});
    EXPECT_NE(first, second);
    EXPECT_EQ(Named("Twin"), 2);
    EXPECT_EQ(Rows("node_scope", "scope_id = 6 and node_id in (" + S(first) + "," + S(second) + ")"),
              2);
}

TEST_F(TopicsTest, NewNodeCompletesAnExistingTopic)
{
    const int64_t cls = Topic("City");
    const int64_t paris = Topic("Paris");
    ClassLink(cls, paris, NodeIdInstanceRole);
    m_map->TopicScope(paris, NodeIdMetadataScope);

    // Already an instance: no second class link; no scopes given: they stay.
    const int64_t assocs = Rows("association");
    EXPECT_EQ(NewNode({.name = "Paris", .class_id = cls}), paris);
    EXPECT_EQ(Rows("association"), assocs);
    EXPECT_EQ(Rows("node_scope", "node_id = " + S(paris)), 1);

    // A new instance gets its class link; the class, unplaced, hangs under the root.
    const int64_t lyon = NewNode({.name = "Lyon", .class_id = cls});
    EXPECT_EQ(Links(14, cls, 16, lyon, 15), 1);
    EXPECT_EQ(Links(14, 17, 16, cls, 18), 1);
}

TEST_F(TopicsTest, NewNodeCopiesTheNote)
{
    const int64_t source = Topic("Template");
    const int64_t note = Note(source, "<p>Rich it's</p>", "plain text");
    // The copy is made for a new topic with scope 6, which the copied note takes.
    const int64_t copy = NewNode({.name = "Copy", .note_source = source, .scopes = {6}});
    Table notes = Select("select d.id, d.data, d.textsearch, d.rights, s.scope_id from documents as "
                         "d join node_doc as l on l.id_doc = d.id left join doc_scope as s on "
                         "s.doc_id = d.id where d.doctype = 'note' and l.id_node = " + S(copy));
    ASSERT_EQ(notes.size(), 1u);
    // The copy is a new document row, not a second link to the source's note.
    EXPECT_NE(notes[0][0], S(note));
    EXPECT_EQ(notes[0][1], "<p>Rich it's</p>");
    EXPECT_EQ(notes[0][2], "plain text");
    // The copy gets rights "www" whatever the source had.
    EXPECT_EQ(notes[0][3], "www");
    EXPECT_EQ(notes[0][4], "6");

    const int64_t without = NewNode({.name = "No note", .note_source = Topic("Empty")});
    // A source topic with no note makes no link at all.
    EXPECT_EQ(Rows("node_doc", "id_node = " + S(without)), 0);
}

TEST_F(TopicsTest, RenameStampNameCountAndFirstId)
{
    const int64_t t = Topic("Old");
    int64_t id = t;
    // The title is stored as given, quotes and backslash included, and the update date set to
    // FixedNow.
    EXPECT_EQ(STORE(ModifTitle)(&id, "It's \"new\" \\ here", FixedNow), 0);
    EXPECT_EQ(Select("select name, date_upd from node where node_id = " + S(t)),
              (Table{{"It's \"new\" \\ here", kFixedNow}}));

    Exec("update node set date_upd = '1' where node_id = " + S(t));
    std::string date;
    // The stamp is written and handed back in date.
    EXPECT_EQ(STORE(UpdateTopicDate)(t, FixedNow, &date), 0);
    EXPECT_EQ(date, kFixedNow);
    EXPECT_EQ(Select("select date_upd from node where node_id = " + S(t)), (Table{{kFixedNow}}));

    std::string title = "kept";
    // An unknown id leaves the title as it was.
    STORE(GetTopicTitle)(99999, &title);
    EXPECT_EQ(title, "kept");
    Topic("secret", "---", 2, 2);
    // The title is read regardless of the topic's rights.
    STORE(GetTopicTitle)(Count("select max(node_id) from node"), &title);
    EXPECT_EQ(title, "secret");

    Topic("Twin");
    Topic("Twin", "---", 2, 2);
    auto exists = STORE(CheckNodeExistenceByName);
    // Counts topics of the name the caller may read: one for a user, both twins for an
    // administrator.
    EXPECT_EQ(exists(kUser, 1, "Twin", kGroups, false), 1);
    EXPECT_EQ(exists(kUser, 1, "Twin", kGroups, true), 2);
    // An escaped name matches the unescaped stored title.
    EXPECT_EQ(exists(kUser, 1, "It\\'s \\\"new\\\" \\\\ here", kGroups, false), 1);
    // A name with extra quoted text matches nothing.
    EXPECT_EQ(exists(kUser, 1, "Twin' or 'a'='a", kGroups, true), 0);

    int64_t bound = 5;
    // Gives the smallest node id at or above the bound, or 0: 300 gives 400 and 501 gives 0.
    STORE(GetFirstNode)(&bound);
    EXPECT_EQ(bound, 5);
    Exec("insert into node (node_id, name) values (500, 'high'), (400, 'lower')");
    bound = 300;
    STORE(GetFirstNode)(&bound);
    EXPECT_EQ(bound, 400);
    bound = 501;
    STORE(GetFirstNode)(&bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(TopicsTest, NukeNodeTakesEverythingThatHangsOnATopic)
{
    const int64_t x = Topic("x", "w--"), y = Topic("y"), z = Topic("z"), w = Topic("w");
    const int64_t three = Assoc(8, {{x, 12}, {y, 12}, {z, 12}}, {6});
    const int64_t two = Assoc(8, {{x, 12}, {w, 12}});
    const int64_t kept = Assoc(8, {{y, 12}, {w, 12}});
    m_map->TopicScope(x, 6);
    m_map->Property(x, "cat", "name", "value");
    const int64_t shared = m_map->Document("shared.txt");
    m_map->LinkDoc(x, shared);
    m_map->LinkDoc(y, shared);
    const int64_t own = m_map->Document("own.txt");
    m_map->LinkDoc(x, own);
    const int64_t note = Note(x, "<p/>", "note text");

    // Deletes x together with every association it is a member of, both "three" and "two".
    EXPECT_EQ(STORE(NukeNode)(two, x), 0);

    EXPECT_EQ(Rows("node", "node_id = " + S(x)), 0);
    for (int64_t a : {three, two}) {
        EXPECT_EQ(Rows("association", "assoc_id = " + S(a)), 0);
        EXPECT_EQ(Rows("assoc_member", "assoc_id = " + S(a)), 0);
        EXPECT_EQ(Rows("assoc_scope", "assoc_id = " + S(a)), 0);
    }
    // An association without x keeps both members.
    EXPECT_EQ(Rows("assoc_member", "assoc_id = " + S(kept)), 2);
    EXPECT_EQ(Rows("node_scope", "node_id = " + S(x)), 0);
    EXPECT_EQ(Rows("node_doc", "id_node = " + S(x)), 0);
    // The other members are not tied to the orphans holder.
    for (int64_t other : {y, z, w})
        EXPECT_FALSE(IsOrphan(other));
    // The property row of x is left in place.
    EXPECT_EQ(Rows("properties", "node_id = " + S(x)), 1);
    // Documents keep the deleted topic's rights wherever they stay.
    EXPECT_EQ(Select("select id_node from node_doc where id_doc = " + S(shared)), (Table{{S(y)}}));
    // A document only x held is moved to topic 7 rather than deleted.
    EXPECT_EQ(Select("select id_node from node_doc where id_doc = " + S(own)), (Table{{"7"}}));
    // Shared, own and note documents all take x's rights "w--".
    EXPECT_EQ(Rows("documents", "rights = 'w--' and id in (" + S(shared) + "," + S(own) + "," +
                                    S(note) + ")"),
              3);
    // The note becomes an ordinary "txt" document linked to topic 7.
    EXPECT_EQ(Select("select doctype, id_node from documents join node_doc on id_doc = id where "
                     "id = " + S(note)),
              (Table{{"txt", "7"}}));
}

TEST_F(TopicsTest, AFailedInsertMakesNothingForTopicZero)
{
    const int64_t cls = Topic("Kind");
    const int64_t source = Topic("source");
    Note(source, "<p/>", "text");
    auto rows = [&] {
        return Rows("node") + Rows("association") + Rows("node_scope") + Rows("documents");
    };
    const int64_t before = rows();
    // Every insert into node fails from here on.
    Exec("create trigger refuse before insert on node for each row signal sqlstate '45000'");
    // With no topic made, no scope, class link or copied note is written for id 0.
    EXPECT_EQ(NewNode({.name = "New", .note_source = source, .class_id = cls, .scopes = {6}}), 0);
    EXPECT_EQ(rows(), before);
}

TEST_F(TopicsTest, AFailedStepOfNewNodeLeavesTheRepositoryAsItWas)
{
    // An unplaced class that is an orphan: a new instance places it under
    // the class root and takes its orphan link away.
    const int64_t cls = Topic("Kind");
    const int64_t orphan_link = Assoc(
        NodeIdSubTopicType, {{NodeIdOrphans, NodeIdUpperTopicRole}, {cls, NodeIdSubTopicRole}});
    const int64_t source = Topic("source");
    Note(source, "<p/>", "text");
    // A topic taken by name, with scopes and a note that follows them.
    const int64_t taken = Topic("Taken");
    m_map->TopicScope(taken, NodeIdMetadataScope);
    m_map->DocScope(Note(taken, "<p/>", "taken's"), NodeIdMetadataScope);
    const int64_t scope = Topic("Scope");

    const NewNodeArgs whole{.name = "New", .always_create = true, .note_source = source,
                            .class_id = cls, .scopes = {scope}};
    const NewNodeArgs take{.name = "Taken", .class_id = cls, .scopes = {scope}};
    struct Case {
        const char* label;
        const char* write;
        const char* table;
        std::string condition;
        NewNodeArgs args;
    } cases[] = {
        {"the new topic's scopes", "insert", "node_scope", "", whole},
        {"the class link", "insert", "association", "", whole},
        {"the class under the class root", "insert", "assoc_member",
         "new.member_id = 17", whole},
        {"the orphan link taken away", "delete", "association",
         "old.assoc_id = " + S(orphan_link), whole},
        {"the copied note", "insert", "documents", "", whole},
        {"the copied note's scopes", "insert", "doc_scope", "", whole},
        {"the taken topic's scopes", "insert", "node_scope", "", take},
        {"the scopes of the taken topic's note", "insert", "doc_scope", "", take},
        {"the taken topic's class link", "insert", "association", "", take},
    };
    // Each case refuses one write; NewNode returns 0 and every table is as before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Table before = MapRows();
        RefuseWrites(c.write, c.table, c.condition);
        EXPECT_EQ(NewNode(c.args), 0);
        AllowWrites();
        EXPECT_EQ(MapRows(), before);
    }
    // The same calls go through once nothing refuses them.
    const int64_t made = NewNode(whole);
    EXPECT_EQ(Links(14, cls, 16, made, 15), 1);
    EXPECT_FALSE(IsOrphan(cls));
    EXPECT_EQ(NewNode(take), taken);
    EXPECT_EQ(Select("select scope_id from node_scope where node_id = " + S(taken)),
              (Table{{S(scope)}}));
}

TEST_F(TopicsTest, NewNodeRefusesAClassThatDoesNotExist)
{
    Topic("Existing");
    const int64_t deleted = Topic("Deleted");
    Exec("delete from node where node_id = " + S(deleted));
    const Table before = MapRows();
    // A negative id, a deleted topic and an id far beyond any row are each refused, for a new name
    // and for an existing one.
    for (int64_t cls : {int64_t{-1}, deleted, int64_t{1} << 40}) {
        EXPECT_EQ(NewNode({.name = "New", .class_id = cls, .scopes = {6}}), 0) << cls;
        EXPECT_EQ(NewNode({.name = "Existing", .class_id = cls, .scopes = {6}}), 0) << cls;
    }
    EXPECT_EQ(MapRows(), before);
}

TEST_F(TopicsTest, RenameStampAndDeleteSayWhetherTheyWereDone)
{
    const int64_t t = Topic("Old");
    int64_t id = t;
    std::string date = "unset";
    // Updates of node fail, so rename and stamp must report 1.
    RefuseWrites("update", "node");
    EXPECT_EQ(STORE(ModifTitle)(&id, "New", FixedNow), 1);
    EXPECT_EQ(STORE(UpdateTopicDate)(t, FixedNow, &date), 1);
    AllowWrites();
    // A stamp not written is not handed back.
    EXPECT_EQ(date, "unset");
    EXPECT_EQ(Select("select name, date_upd from node where node_id = " + S(t)),
              (Table{{"Old", "20260102000000"}}));
    // A topic that does not exist is not stamped.
    EXPECT_EQ(STORE(UpdateTopicDate)(999999, FixedNow, &date), 1);
    EXPECT_EQ(date, "unset");
    // Without a topic id or a clock nothing is written.
    EXPECT_EQ(STORE(ModifTitle)(nullptr, "New", FixedNow), 1);
    EXPECT_EQ(STORE(ModifTitle)(&id, "New", nullptr), 1);
    EXPECT_EQ(STORE(UpdateTopicDate)(t, nullptr, &date), 1);
    EXPECT_EQ(Named("New"), 0);

    RefuseWrites("delete", "node");
    // A refused delete reports 1; once allowed, the same call deletes and reports 0.
    EXPECT_EQ(STORE(NukeNode)(0, t), 1);
    AllowWrites();
    EXPECT_EQ(STORE(NukeNode)(0, t), 0);
    EXPECT_EQ(Rows("node", "node_id = " + S(t)), 0);
    // A topic deleted meanwhile cannot be renamed.
    EXPECT_EQ(STORE(ModifTitle)(&id, "New", FixedNow), 1);
    EXPECT_EQ(Named("New"), 0);
}
