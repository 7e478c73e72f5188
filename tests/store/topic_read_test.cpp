/*
 * Tests reading a topic through STORE(GetNode) and STORE(recup_node) against a repository built
 * with Map(). The checks cover the head record, its chain of linked topics, the note text and lock
 * data, scopes, documents, properties and inheritance, and filtering by rights, group list and
 * scope. Get runs GetNode, copies each link record out of the chain in order and frees the chain,
 * so assertions compare plain values held in a Read. The role cache m_roleIds and m_roleNames is
 * handed to every GetNode call of a test and keeps what earlier calls added. Later tests rename
 * tables or link a large document to show that a failed statement reports failure and that reads
 * leave unrelated bodies alone.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

#include "map_test.h"

using namespace testsupport;

namespace {

using Ids = std::vector<int64_t>;
using Texts = std::vector<std::string>;

// Group list handed to every read unless a test gives its own in the same "(ids) " form, such as
// "(1,1000) ".
const std::string kGroups = "(1) ";

// What GetNode gave: the head, copies of its link records in chain order
// (the chain itself is freed), and the note text.
struct Read {
    int result = -1;
    TopicRecord head;
    std::vector<TopicRecord> links;
    // Starts as "untouched" so a test can tell whether GetNode wrote the note: a topic with no
    // note comes back with "", so GetNode cleared it.
    std::string note = "untouched";

    // Link names in chain order, so one assertion checks both which links were kept and how they
    // were sorted.
    Texts Names() const
    {
        Texts names;
        for (const auto& l : links)
            names.push_back(l.name);
        return names;
    }
};

class TopicReadTest : public MapTest {
protected:
    // The defaults give a read that is not an administrator's, with no scope filter, using
    // kGroups.
    Read Get(int64_t topic, bool admin = false, int64_t scope_filter = 0,
             const std::string& groups = kGroups)
    {
        Read r;
        r.result = STORE(GetNode)(topic, &r.head, 1, &r.note, &m_roleIds, &m_roleNames, 1, groups,
                                  admin, scope_filter);
        // Links must have no chain of their own, so the chain is one level deep.
        for (TopicRecord* l = r.head.first_link; l; l = l->next_link) {
            EXPECT_EQ(l->first_link, nullptr);
            r.links.push_back(*l);
        }
        // The copies in r.links keep next_link values that point into the freed chain; tests use
        // only their other fields.
        FreeChain(r.head);
        return r;
    }

    // Role cache shared by every Get of a test; GetNode appends the roles it had to look up, as
    // the first test checks.
    Ids m_roleIds;
    Texts m_roleNames;
};

// Flattens each category to one text, e.g. category "Shared" with names "from L" and "from Top"
// gives "Shared: from L from Top".
Texts Categories(const std::vector<PropertyCategory>& list)
{
    Texts out;
    for (const auto& c : list) {
        std::string text = c.category + ":";
        for (const auto& n : c.names)
            text += " " + n;
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST_F(TopicReadTest, TheHeadAndItsLinksCarryTheirRows)
{
    int64_t topic = Map().Topic("Topic", "wr-", 1, 1);
    int64_t other = Map().Topic("Other", "wrr", 1, 1);
    int64_t assoc = Map().Assoc(NodeIdDefaultAssocType,
                                {{topic, NodeIdDefaultRole}, {other, NodeIdUpperTopicRole}});
    Map().TopicScope(topic, NodeIdMetadataScope);
    // The cached name differs from the stored one, so a read that used the cache instead of
    // looking the role up again would show it.
    m_roleIds = {NodeIdDefaultRole};
    m_roleNames = {"cached name"};

    Read r = Get(topic);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.head.node_id, topic);
    EXPECT_EQ(r.head.name, "Topic");
    EXPECT_EQ(r.head.owner_name, kSingleUserAccount);
    EXPECT_EQ(r.head.rights, "wr-");
    EXPECT_STREQ(r.head.date_cre, "20260101000000");
    EXPECT_STREQ(r.head.date_upd, "20260102000000");
    EXPECT_EQ(r.head.scope_ids, (Ids{NodeIdMetadataScope}));
    EXPECT_EQ(r.head.scope_names, (Texts{"Metadata"}));
    EXPECT_EQ(r.note, "");
    EXPECT_TRUE(r.head.ancestor_ids.empty());

    ASSERT_EQ(r.links.size(), 1u);
    const TopicRecord& l = r.links[0];
    EXPECT_EQ(l.node_id, other);
    EXPECT_EQ(l.name, "Other");
    EXPECT_EQ(l.rights, "wrr");
    EXPECT_EQ(l.owner_name, kSingleUserAccount);
    EXPECT_EQ(l.user_id, 1);
    EXPECT_EQ(l.group_id, 1);
    EXPECT_STREQ(l.date_cre, "20260101000000");
    EXPECT_EQ(l.assoc_id, assoc);
    EXPECT_EQ(l.assoc_type, NodeIdDefaultAssocType);
    EXPECT_EQ(l.assoc_type_name, "Related");
    EXPECT_EQ(l.role_id, NodeIdUpperTopicRole);
    EXPECT_EQ(l.role_name, "Upper topic");
    EXPECT_TRUE(l.doc_ids.empty());

    // The missing role joined the cache; a role that is no topic did not.
    EXPECT_EQ(m_roleIds, (Ids{NodeIdDefaultRole, NodeIdUpperTopicRole}));
    EXPECT_EQ(m_roleNames, (Texts{"cached name", "Upper topic"}));
    // Role 5000 is no topic: its link gets an empty role name and the cache stays at two entries.
    Map().Assoc(NodeIdDefaultAssocType, {{topic, NodeIdDefaultRole}, {other, 5000}});
    r = Get(topic);
    ASSERT_EQ(r.links.size(), 2u);
    EXPECT_EQ(m_roleIds.size(), 2u);
    for (const auto& link : r.links)
        EXPECT_EQ(link.role_name, link.role_id == 5000 ? "" : "Upper topic");

    // recup_node without documents reads the row alone.
    TopicRecord row;
    std::string note = "kept";
    // With documents not asked for, the note text is not written.
    EXPECT_EQ(STORE(recup_node)(other, &row, &note, false, 1, kGroups, false), 0);
    EXPECT_EQ(row.name, "Other");
    EXPECT_EQ(note, "kept");
    // An id with no topic returns 1.
    EXPECT_EQ(STORE(recup_node)(99999, &row, &note, false, 1, kGroups, false), 1);
}

TEST_F(TopicReadTest, ReadsTheSameAfterTheRepositoryIsOpenedAgain)
{
    // Opening closes the connection and makes a new one: nothing prepared on
    // the old one may be used on it.
    const int64_t topic = Map().Topic("Topic");
    const int64_t other = Map().Topic("Other");
    Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {other, 12}});
    Map().TopicScope(topic, NodeIdMetadataScope);
    Map().TopicScope(topic, other);
    Map().LinkDoc(topic, Map().Document("own.txt"));
    Map().Property(topic, "Cat", "own", "1", false);
    const Read before = Get(topic);
    // Two scopes, one of them an ordinary topic, come back with their names in the order given.
    ASSERT_EQ(before.result, TopicRead);
    EXPECT_EQ(before.head.scope_ids, (Ids{NodeIdMetadataScope, other}));
    EXPECT_EQ(before.head.scope_names, (Texts{"Metadata", "Other"}));

    // Reconnects, so statements prepared before must be prepared again for the same result.
    OpenRepository();
    const Read after = Get(topic);
    ASSERT_EQ(after.result, TopicRead);
    EXPECT_EQ(after.Names(), (Texts{"Other"}));
    EXPECT_EQ(after.head.scope_ids, before.head.scope_ids);
    EXPECT_EQ(after.head.scope_names, before.head.scope_names);
    EXPECT_EQ(after.head.doc_titles, (Texts{"own.txt"}));
    EXPECT_EQ(Categories(after.head.properties), (Texts{"Cat: own"}));
}

TEST_F(TopicReadTest, ManyDistinctGroupListsReadAlike)
{
    // Each group list is a filter, and so statements, of its own: far more
    // of them than the connection keeps prepared at once.
    const int64_t topic = Map().Topic("Topic");
    const int64_t other = Map().Topic("Group readable", "-r-", 2, 1);
    Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {other, 12}});
    // Every list includes group 1, which may read "Group readable" (rights "-r-", group 1).
    for (int i = 0; i < 300; ++i) {
        const std::string groups = "(1," + std::to_string(1000 + i) + ") ";
        const Read r = Get(topic, false, 0, groups);
        ASSERT_EQ(r.result, TopicRead) << groups;
        ASSERT_EQ(r.Names(), (Texts{"Group readable"})) << groups;
    }
    // Without group 1 the group-readable member is hidden.
    EXPECT_EQ(Get(topic, false, 0, "(1000) ").Names(), (Texts{}));
}

TEST_F(TopicReadTest, TheScopeFilterShowsUnscopedAssociationsAndThoseOfTheFilter)
{
    int64_t topic = Map().Topic("Topic");
    int64_t s = Map().Topic("S"), s2 = Map().Topic("S2"), s3 = Map().Topic("S3");
    // Links a new member to the topic by a default association carrying the given scopes.
    auto linked = [&](const std::string& name, Ids scopes) {
        int64_t member = Map().Topic(name);
        int64_t assoc = Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {member, 12}});
        for (int64_t scope : scopes)
            Map().AssocScope(assoc, scope);
    };
    linked("none", {});
    linked("in S", {s});
    linked("in S2", {s2});
    linked("in S2 and S", {s2, s});

    struct Case {
        int64_t filter;
        Texts names;
    };
    // Filter 0 shows every link; a scope filter shows unscoped associations plus those that have
    // the filter among their scopes, so S3 keeps only "none".
    for (const Case& c : {Case{0, {"in S", "in S2", "in S2 and S", "none"}},
                          Case{s, {"in S", "in S2 and S", "none"}},
                          Case{s2, {"in S2", "in S2 and S", "none"}}, Case{s3, {"none"}}})
        EXPECT_EQ(Get(topic, false, c.filter).Names(), c.names) << "filter " << c.filter;
}

TEST_F(TopicReadTest, TheTopicIsNeverInItsOwnChain)
{
    int64_t topic = Map().Topic("Self"), other = Map().Topic("Other");
    // The topic fills two roles here, beside Other.
    Map().Assoc(NodeIdSubTopicType,
                {{topic, NodeIdUpperTopicRole}, {topic, NodeIdSubTopicRole}, {other, 12}});
    // An association whose only member is the topic, twice: it gives no link at all.
    Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {topic, 12}});

    Read r = Get(topic);
    ASSERT_EQ(r.result, 0);
    for (const auto& l : r.links)
        EXPECT_NE(l.node_id, topic);
    // The topic plays two roles in the first association: it is listed
    // from each of them.
    EXPECT_EQ(r.Names(), (Texts{"Other", "Other"}));
}

TEST_F(TopicReadTest, AnUnreadableMemberIsHiddenFromAUserAndShownToAnAdministrator)
{
    int64_t topic = Map().Topic("Topic");
    // Owned by user 2 and group 2 with rights "---": no right for group 1.
    int64_t secret = Map().Topic("Secret", "---", 2, 2);
    int64_t shared = Map().Topic("Group readable", "-r-", 2, 1);
    Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {secret, 12}, {shared, 12}});

    EXPECT_EQ(Get(topic).Names(), (Texts{"Group readable"}));
    // An administrator sees every member, still sorted by name.
    EXPECT_EQ(Get(topic, true).Names(), (Texts{"Group readable", "Secret"}));
}

TEST_F(TopicReadTest, AnUnreadableTopicFailsAndLeavesNoChainPointers)
{
    int64_t secret = Map().Topic("Secret", "---", 2, 2);
    int64_t member = Map().Topic("Member");
    Map().Assoc(NodeIdDefaultAssocType, {{secret, 12}, {member, 12}});

    // Three failing reads: a topic the user may not read, an id with no topic, and a group list
    // with text after the list.
    for (auto [topic, groups] : {std::pair{secret, kGroups}, std::pair{int64_t{99999}, kGroups},
                                 std::pair{member, std::string("(1) or 1=1 ")}}) {
        TopicRecord head;
        TopicRecord stale;
        head.first_link = &stale;  // the caller freed its old chain
        head.next_link = &stale;
        head.doc_titles = {"old"};
        std::string note = "old note";
        EXPECT_EQ(
            STORE(GetNode)(topic, &head, 1, &note, &m_roleIds, &m_roleNames, 1, groups, false, 0),
            1)
            << topic << groups;
        // On failure the chain pointers and doc_titles are cleared, while the note keeps what the
        // caller had.
        EXPECT_EQ(head.first_link, nullptr);
        EXPECT_EQ(head.next_link, nullptr);
        EXPECT_TRUE(head.doc_titles.empty());
        EXPECT_EQ(note, "old note");
    }
    // The same topic read as an administrator succeeds.
    Read r = Get(secret, true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.Names(), (Texts{"Member"}));
}

TEST_F(TopicReadTest, AFailedStatementIsNeverATopicThatIsGone)
{
    // Every statement of the read has rows to read: documents, a note, own
    // and inherited properties, a class passing a document down, a scope and
    // a scoped association.
    const int64_t cls = Map().Topic("Class");
    const int64_t topic = Map().Topic("Topic");
    const int64_t other = Map().Topic("Other");
    Map().ClassLink(cls, topic);
    Map().AssocScope(Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {other, 12}}),
                     NodeIdMetadataScope);
    Map().TopicScope(topic, NodeIdMetadataScope);
    Map().LinkDoc(topic, Map().Document("own.txt"));
    Map().LinkDoc(topic, Map().Document(std::to_string(topic), "<richtext/>", "note", "www"));
    Map().LinkDoc(cls, Map().Document("passed.txt"), true);
    Map().Property(topic, "Cat", "own", "1", false);
    Map().Property(cls, "Cat", "passed", "2", true);
    // Filtering by NodeIdMetadataScope gives the scoped association a row to match.
    const Read whole = Get(topic, false, NodeIdMetadataScope);
    ASSERT_EQ(whole.result, TopicRead);
    ASSERT_EQ(whole.Names(), (Texts{"Class", "Other"}));

    // Each table read in turn made unreadable, then put back. node_scope is
    // read after the chain is built, which must then be freed.
    for (const char* table : {"node", "user", "node_doc", "documents", "properties",
                              "assoc_scope", "assoc_member", "association", "node_scope"}) {
        SCOPED_TRACE(table);
        // Renaming the table makes every statement that reads it fail.
        Exec(std::string("rename table ") + table + " to put_aside");
        TopicRecord head;
        TopicRecord stale;
        head.first_link = &stale;
        head.next_link = &stale;
        std::string note;
        EXPECT_EQ(STORE(GetNode)(topic, &head, 1, &note, &m_roleIds, &m_roleNames, 1, kGroups,
                                 false, NodeIdMetadataScope),
                  TopicReadFailed);
        // Even the failure after the chain was built leaves no pointer to it.
        EXPECT_EQ(head.first_link, nullptr);
        EXPECT_EQ(head.next_link, nullptr);
        Exec(std::string("rename table put_aside to ") + table);

        // With the table back, the read matches the one before in links, documents and note.
        const Read again = Get(topic, false, NodeIdMetadataScope);
        EXPECT_EQ(again.result, TopicRead);
        EXPECT_EQ(again.Names(), whole.Names());
        EXPECT_EQ(again.head.doc_titles, whole.head.doc_titles);
        EXPECT_EQ(again.note, "<richtext/>");
    }

    // recup_node reports a failed read of the node table in the same way.
    Exec("rename table node to put_aside");
    TopicRecord row;
    std::string note;
    EXPECT_EQ(STORE(recup_node)(topic, &row, &note, false, 1, kGroups, false), TopicReadFailed);
    Exec("rename table put_aside to node");
    EXPECT_EQ(STORE(recup_node)(topic, &row, &note, false, 1, kGroups, false), TopicRead);
    // Only a topic that really is missing gives TopicNotFound.
    EXPECT_EQ(Get(99999).result, TopicNotFound);
}

TEST_F(TopicReadTest, DocumentsAndPropertiesAreInheritedOverTwoLevelsAndADiamondOnce)
{
    // Topic is an instance of L and R, both subclasses of Top, itself a
    // subclass of Super.
    int64_t super = Map().Topic("Super"), top = Map().Topic("Top");
    int64_t l = Map().Topic("L"), r = Map().Topic("R"), topic = Map().Topic("Topic");
    Map().ClassLink(top, l, true);
    Map().ClassLink(top, r, true);
    Map().ClassLink(super, top, true);
    Map().ClassLink(l, topic);
    Map().ClassLink(r, topic);

    // Links a new document to a topic, readable by user 1 unless rights and owner say otherwise.
    auto doc = [&](int64_t owner_topic, const std::string& title, bool inheritable,
                   const std::string& type = "txt", const std::string& rights = "wr-",
                   int64_t owner = 1) {
        Map().LinkDoc(owner_topic, Map().Document(title, "x", type, rights, owner, owner),
                      inheritable);
    };
    doc(topic, "own-b.txt", false);
    doc(topic, "own-a.txt", true);
    doc(l, "l.txt", true);
    doc(l, "l-private.txt", false);
    doc(l, "l-note", true, "note");
    doc(r, "r-secret.txt", true, "txt", "---", 2);
    doc(top, "top.txt", true);
    doc(super, "super.txt", true);

    Map().Property(topic, "Own", "mine", "1", true);
    Map().Property(l, "Shared", "from L", "1", true);
    Map().Property(l, "Shared", "L only", "1", false);
    Map().Property(r, "R cat", "from R", "1", true);
    Map().Property(top, "Shared", "from Top", "1", true);
    Map().Property(super, "Deep", "from Super", "1", true);

    Read got = Get(topic);
    ASSERT_EQ(got.result, 0);
    // Own documents come first in link order, then inherited ones level by level; "l-private.txt"
    // (not inheritable), "l-note" (a note) and "r-secret.txt" (unreadable) are left out, and Top,
    // reached through both L and R, gives its document once.
    EXPECT_EQ(got.head.doc_titles,
              (Texts{"own-b.txt", "own-a.txt", "l.txt", "top.txt", "super.txt"}));
    // Inherited documents name the class they came from; own ones have "".
    EXPECT_EQ(got.head.doc_inherited_from, (Texts{"", "", "L", "Top", "Super"}));
    EXPECT_EQ(got.head.doc_inherited, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(got.head.doc_inheritable, (std::vector<bool>{false, true, true, true, true}));
    EXPECT_EQ(got.head.doc_owner_names.size(), 5u);
    EXPECT_EQ(got.head.doc_lock_descrs.size(), 5u);
    // The walk lists the path through L up to Super, then the topic and R only, Top having been
    // reached already.
    EXPECT_EQ(got.head.ancestor_ids, (Ids{topic, l, top, super, topic, r}));
    // An own property stays in properties even when inheritable.
    EXPECT_EQ(Categories(got.head.properties), (Texts{"Own: mine"}));
    // "L only" is not inheritable; "Shared" values from L and Top join in one category, in walk
    // order.
    EXPECT_EQ(Categories(got.head.inherited_properties),
              (Texts{"Shared: from L from Top", "Deep: from Super", "R cat: from R"}));

    // An administrator also gets the document the user may not read.
    EXPECT_EQ(Get(topic, true).head.doc_titles.size(), 6u);
}

TEST_F(TopicReadTest, NoteTextAndLockData)
{
    // What a note stored with empty data reads back as.
    const std::string empty_note =
        "<paragraphlayout textcolor=\"#000000\" fontsize=\"13\" fontstyle=\"90\" fontweight=\"90\" "
        "fontunderlined=\"0\" fontface=\"Lucida Grande\" alignment=\"1\" parspacingafter=\"10\" "
        "parspacingbefore=\"0\" linespacing=\"10\"><paragraph><text></text></paragraph>"
        "</paragraphlayout></richtext>          ";
    // Length check of the template, so a changed byte in it fails here first.
    ASSERT_EQ(empty_note.size(), 274u);

    struct Case {
        const char* label;
        bool has_note;
        std::string data, lock_timestamp, lock_descr;
        bool inheritable;
        std::string note, lock_user_name;
    };
    const Case cases[] = {
        {"no note", false, "", "", "", false, "", ""},
        {"empty note", true, "", "", "", false, empty_note, ""},
        {"note with text", true, "<richtext>hi</richtext>", "", "", true, "<richtext>hi</richtext>",
         ""},
        {"locked note", true, "x", "20260105120000", "editing", false, "x", kSingleUserAccount},
        {"short lock stamp", true, "x", "12", "odd", false, "x", ""},
    };
    for (const Case& c : cases) {
        int64_t topic = Map().Topic(c.label);
        if (c.has_note) {
            int64_t note = Map().Document(std::to_string(topic), c.data, "note", "www");
            Map().LinkDoc(topic, note, c.inheritable);
            // Every note gets lock user 1; the cases show the user name is reported only with the
            // full stamp, not with "" or a short "12".
            Map().Exec("update documents set lock_user = 1, lock_timestamp = " +
                       Map().Quote(c.lock_timestamp) + ", lock_descr = " +
                       Map().Quote(c.lock_descr) + " where id = " + std::to_string(note));
        }
        Read r = Get(topic);
        ASSERT_EQ(r.result, 0) << c.label;
        EXPECT_EQ(r.note, c.note) << c.label;
        EXPECT_EQ(r.head.note_lock_timestamp, c.lock_timestamp) << c.label;
        EXPECT_EQ(r.head.note_lock_descr, c.lock_descr) << c.label;
        EXPECT_EQ(r.head.note_lock_user_name, c.lock_user_name) << c.label;
        EXPECT_EQ(r.head.note_inheritable, c.inheritable) << c.label;
        // The note is given through the note fields and is not listed among the documents.
        EXPECT_TRUE(r.head.doc_ids.empty()) << c.label;
    }
}

TEST_F(TopicReadTest, TheChainSortsByNameIgnoringCaseAndCategoriesByBytes)
{
    int64_t topic = Map().Topic("Topic");
    for (const char* name : {"beta", "Alpha", "alpha", "alp", "Beta"})
        Map().Assoc(NodeIdDefaultAssocType, {{topic, 12}, {Map().Topic(name), 12}});
    for (const char* category : {"b", "B", "a"})
        Map().Property(topic, category, "p", "v");

    Read r = Get(topic);
    // Sorted ignoring case; names that differ only in case stay in the order they were created
    // here.
    EXPECT_EQ(r.Names(), (Texts{"alp", "Alpha", "alpha", "beta", "Beta"}));
    // Categories sort by byte value: "B" before "a" before "b".
    EXPECT_EQ(Categories(r.head.properties), (Texts{"B: p", "a: p", "b: p"}));

    // Reading into the same record again replaces what it held.
    Map().LinkDoc(topic, Map().Document("d.txt"));
    TopicRecord head;
    std::string note;
    // The second read into the same head must replace, not append to, what the first one stored.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(
            STORE(GetNode)(topic, &head, 1, &note, &m_roleIds, &m_roleNames, 1, kGroups, false, 0),
            0);
        FreeChain(head);
    }
    // Three properties and one document, not six and two.
    EXPECT_EQ(head.properties.size(), 3u);
    EXPECT_EQ(head.doc_ids.size(), 1u);
    EXPECT_EQ(head.doc_inherited.size(), 1u);
}

// Showing a topic, and "Edit" and "Cancel" on its note (the topic read, the
// note's lock taken and released), and the whole-map read without bodies
// read no body but the notes': a large document linked to the topic adds
// no page of it to what each of them reads.
TEST_F(TopicReadTest, TheReadsOfATopicAndItsNoteTouchNoOtherBody)
{
    const int64_t topic = Map().Topic("Holder");
    Map().LinkDoc(topic, Map().Document(std::to_string(topic), "<richtext>note</richtext>",
                                        "note", "www"));
    Map().LinkDoc(topic, Map().Document("small.txt"));
    // Server-wide InnoDB count of buffer pool read requests; the difference over a call counts the
    // pages it touched.
    auto pages_read = [this] {
        return Count("select variable_value from information_schema.global_status"
                     " where variable_name = 'INNODB_BUFFER_POOL_READ_REQUESTS'");
    };
    struct Call {
        const char* label;
        std::function<bool()> run;
    };
    TopicRecord shown;
    shown.node_id = topic;
    const Call calls[] = {
        {"GetNode",
         [&] {
             const Read r = Get(topic);
             return r.result == TopicRead && r.note == "<richtext>note</richtext>";
         }},
        {"lock the note",
         [&] {
             // Taken, or renewed by the runs after the first.
             std::string date;
             const int result = STORE(lock_document)(false, topic, &date, false, "Topic editing",
                                                     shown, 1, 1, FixedNow);
             // The first run takes the lock and later runs renew it, which returns 3.
             return result == 0 || result == 3;
         }},
        {"release the note",
         [&] {
             std::string date;
             return STORE(lock_document)(false, topic, &date, true, " ", shown, 1, 1,
                                         FixedNow) == 0;
         }},
        {"whole map without bodies",
         [&] {
             MapTables map;
             // Every document row must arrive even though no body is read.
             return STORE(ReadWholeMap)(&map, false, 1, kGroups, false) == 0 &&
                    map.documents.size() == static_cast<size_t>(Count(
                                                "select count(*) from documents"));
         }},
    };
    // The fewest pages of a few runs: the server's own threads read pages
    // too.
    auto fewest_pages = [&](const Call& call) {
        // Starts at the largest value so the first run always lowers it.
        int64_t fewest = INT64_MAX;
        for (int run = 0; run < 3; ++run) {
            const int64_t before = pages_read();
            EXPECT_TRUE(call.run()) << call.label;
            fewest = std::min(fewest, pages_read() - before);
        }
        return fewest;
    };
    std::vector<int64_t> small;
    for (const Call& call : calls)
        small.push_back(fewest_pages(call));

    // 4 MiB: 256 pages of 16 KiB.
    Map().LinkDoc(topic, Map().Document("large.bin", std::string(4 << 20, 'x')));
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_LT(fewest_pages(calls[i]), small[i] + 32) << calls[i].label;
}
