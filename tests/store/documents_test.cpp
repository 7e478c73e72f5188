/*
 * Tests the store's document calls on maps built through MapTest's Map() builder: linking
 * documents to topics and to the orphans holder, notes, downloads, body updates, renames,
 * inheritance flags, note templates and the topics of a document. Get wraps DownloadFile, copies
 * exactly the reported length and frees the body the store allocated. DocumentRows snapshots the
 * documents, node_doc and doc_scope tables, so refused or failing calls can be shown to leave them
 * unchanged. Failures are forced with RefuseWrites, which makes one kind of write fail until
 * AllowWrites. SmallPacketTest rebuilds the database with a smaller packet limit to test where
 * UpdateDocument stops.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>

#include "body_text.h"
#include "map_test.h"

using namespace testsupport;

namespace {

// The defaults mark outputs that DownloadFile left alone; terminated records whether the byte just
// after the body is a NUL.
struct Download {
    std::string body;
    int64_t length = -1;
    std::string title;
    bool inheritable = false;
    bool terminated = false;
};

class DocumentsTest : public MapTest {
protected:
    Download Get(int64_t doc)
    {
        Download d;
        // Stays null when the document is missing, and then no length is read.
        char* body = nullptr;
        STORE(DownloadFile)(1, doc, &body, &d.title, &d.inheritable, &d.length);
        if (body) {
            // Copies by length, so bodies holding NUL bytes survive whole.
            d.body.assign(body, static_cast<size_t>(d.length));
            // Reads the byte just past the reported length; the download tests expect the store to
            // have put a NUL there.
            d.terminated = body[d.length] == '\0';
            // The store hands over a buffer that the caller releases with std::free.
            std::free(body);
        }
        return d;
    }

    Table LinksOf(int64_t doc)
    {
        return Select("select id_node, inheritable from node_doc where id_doc = " +
                      std::to_string(doc) + " order by id_node");
    }

    // Every row the document exports write.
    Table DocumentRows()
    {
        // The "--" rows mark where each table starts, so a row that moves between tables shows as
        // a difference.
        Table rows = Select("select * from documents order by id");
        for (const char* sql : {"select * from node_doc order by id_node, id_doc",
                                "select * from doc_scope order by doc_id, scope_id"}) {
            rows.push_back({"--"});
            for (auto& row : Select(sql))
                rows.push_back(std::move(row));
        }
        return rows;
    }
};

// Group list text for the read calls; a test below shows that text going beyond a plain group list
// gets no topics.
const std::string kGroups = "(1) ";

}  // namespace

TEST_F(DocumentsTest, LinkingTakesTheDocumentFromTheOrphansAndLinksOnce)
{
    int64_t a = Map().Topic("A"), b = Map().Topic("B");
    int64_t doc = Map().Document("report.pdf");
    Map().LinkDoc(NodeIdOrphans, doc);

    // LinkDoc moves the document off the orphans holder; the repeat returns 0 and adds no second
    // row.
    EXPECT_EQ(STORE(LinkDoc)(a, doc, nullptr, nullptr), 0);
    EXPECT_EQ(STORE(LinkDoc)(a, doc, nullptr, nullptr), 0);
    EXPECT_EQ(LinksOf(doc), (Table{{std::to_string(a), "0"}}));

    EXPECT_EQ(STORE(LinkDoc)(b, doc, nullptr, nullptr), 0);
    EXPECT_EQ(LinksOf(doc).size(), 2u);

    // Linking to the orphans holder itself keeps the other links.
    EXPECT_EQ(STORE(LinkDoc)(NodeIdOrphans, doc, nullptr, nullptr), 0);
    // NodeIdOrphans appears as 7 in these rows.
    EXPECT_EQ(LinksOf(doc),
              (Table{{"7", "0"}, {std::to_string(a), "0"}, {std::to_string(b), "0"}}));
}

TEST_F(DocumentsTest, TheLastUnlinkMovesTheDocumentToTheOrphansAndUnlinkingThereDeletesIt)
{
    int64_t a = Map().Topic("A"), b = Map().Topic("B");
    int64_t doc = Map().Document("plan.odt");
    Map().LinkDoc(a, doc);
    Map().LinkDoc(b, doc);
    Map().DocScope(doc, NodeIdMetadataScope);

    // Unlinking one of two links just drops it; the last unlink hands the document to the orphans
    // holder instead of deleting it.
    EXPECT_EQ(STORE(UnlinkDoc)(a, doc), 0);
    EXPECT_EQ(LinksOf(doc), (Table{{std::to_string(b), "0"}}));
    EXPECT_EQ(STORE(UnlinkDoc)(b, doc), 0);
    EXPECT_EQ(LinksOf(doc), (Table{{"7", "0"}}));
    EXPECT_EQ(Count("select count(*) from documents where id = " + std::to_string(doc)), 1);

    // Unlinking from the holder deletes the document together with its scope rows.
    EXPECT_EQ(STORE(UnlinkDoc)(NodeIdOrphans, doc), 0);
    EXPECT_EQ(Count("select count(*) from documents where id = " + std::to_string(doc)), 0);
    EXPECT_EQ(Count("select count(*) from doc_scope where doc_id = " + std::to_string(doc)), 0);
    EXPECT_TRUE(LinksOf(doc).empty());
}

TEST_F(DocumentsTest, UnlinkingFromTheOrphansKeepsADocumentAnotherTopicHolds)
{
    int64_t a = Map().Topic("A");
    int64_t doc = Map().Document("shared.txt");
    Map().LinkDoc(NodeIdOrphans, doc);
    Map().LinkDoc(a, doc);
    Map().DocScope(doc, NodeIdMetadataScope);

    // Another topic still holds the document, so only the holder's link goes.
    STORE(UnlinkDoc)(NodeIdOrphans, doc);
    EXPECT_EQ(LinksOf(doc), (Table{{std::to_string(a), "0"}}));
    EXPECT_EQ(Count("select count(*) from documents where id = " + std::to_string(doc)), 1);
    EXPECT_EQ(Count("select count(*) from doc_scope where doc_id = " + std::to_string(doc)), 1);
}

TEST_F(DocumentsTest, AnOrphanedNoteBecomesATextDocumentWithItsPlainText)
{
    // Quotes, a backslash and a non-ASCII letter in the name test the title built from it.
    const std::string name = "O'Brien \"quoted\" \\ topic é";
    const std::string plain = "It's a \"note\" with \\ and \\\\ and \\0 and ü\nsecond line";
    int64_t topic = Map().Topic(name);
    int64_t note =
        STORE(SaveNote)(1, 1, topic, {}, "<richtext>x</richtext>", plain.c_str(), false, FixedNow);
    ASSERT_GT(note, 0);

    // Unlinking a note from its only topic turns it into a text document, held by the orphans
    // holder and titled from the topic's name.
    EXPECT_EQ(STORE(UnlinkDoc)(topic, note), 0);
    EXPECT_EQ(LinksOf(note), (Table{{"7", "0"}}));
    // The body is stored escaped: "It's" becomes It\'s and each backslash doubles. The size counts
    // one byte more than the escaped text.
    const std::string stored =
        R"(It\'s a \"note\" with \\ and \\\\ and \\0 and ü)" "\nsecond line";
    EXPECT_EQ(
        Select("select doctype, title, size from documents where id = " + std::to_string(note)),
        (Table{{"txt", "note_from_" + name + ".txt", std::to_string(stored.size() + 1)}}));
    Download d = Get(note);
    EXPECT_EQ(d.body, stored);
    // Unescaping gives back the plain text exactly.
    EXPECT_EQ(UnescapeSqlText(d.body), plain);
}

TEST_F(DocumentsTest, SaveNoteCreatesThenUpdatesTheTopicsOneNote)
{
    int64_t topic = Map().Topic("Noted");
    int64_t scope = Map().Topic("Draft");
    const std::string rich = "<richtext>l'été \"chaud\" \\ fin</richtext>";
    const std::string plain = "l'été \"chaud\" \\ fin";

    // A new note gets rights "www", its topic id as title, the rich text as data and the plain
    // text for search. Its size is the rich text's length, its link is inheritable as the flag
    // asks, and both scopes are stored.
    int64_t note = STORE(SaveNote)(1, 1, topic, {NodeIdMetadataScope, scope}, rich.c_str(),
                                   plain.c_str(), true, FixedNow);
    ASSERT_GT(note, 0);
    const std::string n = std::to_string(note);
    EXPECT_EQ(Select("select user, group_id, rights, doctype, title, data, textsearch, size,"
                     " date_last_modif from documents where id = " +
                     n),
              (Table{{"1", "1", "www", "note", std::to_string(topic), rich, plain,
                      std::to_string(rich.size()), kFixedNow}}));
    EXPECT_EQ(LinksOf(note), (Table{{std::to_string(topic), "1"}}));
    EXPECT_EQ(Select("select scope_id from doc_scope where doc_id = " + n + " order by scope_id"),
              (Table{{"6"}, {std::to_string(scope)}}));

    // A second save replaces the texts and the flag and keeps the scopes.
    EXPECT_EQ(STORE(SaveNote)(1, 1, topic, {}, "<richtext>new</richtext>", "new", false, FixedNow),
              note);
    // The second save returned the note's id again and replaced both texts; its empty scope list
    // left the scopes alone, as the count below shows.
    EXPECT_EQ(Select("select data, textsearch from documents where id = " + n),
              (Table{{"<richtext>new</richtext>", "new"}}));
    EXPECT_EQ(LinksOf(note), (Table{{std::to_string(topic), "0"}}));
    EXPECT_EQ(Count("select count(*) from doc_scope where doc_id = " + n), 2);
    // The whole table still holds one note.
    EXPECT_EQ(Count("select count(*) from documents where doctype = 'note'"), 1);
}

TEST_F(DocumentsTest, ASaveNoteWhoseFlagIsRefusedLeavesTheNoteAsItWas)
{
    const int64_t topic = Map().Topic("Noted");
    ASSERT_GT(STORE(SaveNote)(1, 1, topic, {}, "<richtext>old</richtext>", "old", true, FixedNow),
              0);
    const Table before = DocumentRows();
    // The texts are written first; the flag's write on the link fails.
    RefuseWrites("update", "node_doc");
    // 0 reports the failure, because a stored save returns the note id; DocumentRows then shows
    // that the texts written first were undone.
    EXPECT_EQ(STORE(SaveNote)(1, 1, topic, {}, "<richtext>new</richtext>", "new", false, FixedNow),
              0);
    AllowWrites();
    EXPECT_EQ(DocumentRows(), before);
}

TEST_F(DocumentsTest, DownloadReturnsTheStoredBytesOfABodyHoldingEveryByteValue)
{
    // Each byte value from 0 to 255 appears once, escaped by EscapeSqlText before the store sees
    // it.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    const std::string escaped = EscapeSqlText(bytes);
    int64_t topic = Map().Topic("Binary");
    int64_t doc = Map().Document("all.bin", "old");
    // The link is made inheritable, and the download below reads that flag back.
    Map().LinkDoc(topic, doc, true);

    // The program counts the escaped text's terminating NUL in the length.
    int64_t limit = 0;
    EXPECT_EQ(
        STORE(UpdateDocument)(1, doc, static_cast<int64_t>(escaped.size() + 1), escaped.c_str(),
                              &limit, static_cast<int64_t>(escaped.size() + 1), FixedNow),
        0);
    // limit stays 0 when the body fits.
    EXPECT_EQ(limit, 0);
    // The same body again changes nothing, and that is no failure.
    EXPECT_EQ(
        STORE(UpdateDocument)(1, doc, static_cast<int64_t>(escaped.size() + 1), escaped.c_str(),
                              &limit, static_cast<int64_t>(escaped.size() + 1), FixedNow),
        0);
    // The stored data is the escaped text without its NUL, and the size is the length passed in
    // with it.
    EXPECT_EQ(
        Select("select length(data), size, date_last_modif from documents where id = " +
               std::to_string(doc)),
        (Table{{std::to_string(escaped.size()), std::to_string(escaped.size() + 1), kFixedNow}}));

    Download d = Get(doc);
    EXPECT_EQ(d.body, escaped);
    // The download's length leaves the NUL out again, and terminated shows that the byte after the
    // body is a NUL.
    EXPECT_EQ(d.length, static_cast<int64_t>(escaped.size()));
    EXPECT_TRUE(d.terminated);
    EXPECT_EQ(d.title, "all.bin");
    EXPECT_TRUE(d.inheritable);
    EXPECT_EQ(UnescapeSqlText(d.body), bytes);
}

TEST_F(DocumentsTest, DownloadOfAMissingDocumentWritesNothing)
{
    char* body = nullptr;
    std::string title = "kept";
    bool inheritable = true;
    int64_t length = -1;
    // Every output keeps the value it had before the call.
    STORE(DownloadFile)(1, 9999, &body, &title, &inheritable, &length);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(title, "kept");
    EXPECT_TRUE(inheritable);
    EXPECT_EQ(length, -1);
}

TEST_F(DocumentsTest, ExportsRefuseTopicsAndDocumentsThatDoNotExist)
{
    int64_t topic = Map().Topic("Here");
    int64_t doc = Map().Document("here.txt");
    Map().LinkDoc(topic, doc);
    Map().DocScope(doc, NodeIdMetadataScope);
    // A topic that existed and was then removed from node.
    const int64_t gone_topic = Map().Topic("Gone");
    Map().Exec("delete from node where node_id = " + std::to_string(gone_topic));
    // A document that was created, orphaned and then deleted through the last unlink, so its id
    // has been used and is gone.
    const int64_t gone_doc = Map().Document("gone.txt");
    Map().LinkDoc(NodeIdOrphans, gone_doc);
    ASSERT_EQ(STORE(UnlinkDoc)(NodeIdOrphans, gone_doc), 0);
    const Table before = DocumentRows();

    // Zero, a negative id, the largest id and deleted ids must all be refused.
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    const std::vector<int64_t> topics{0, -1, huge, gone_topic}, docs{0, -1, huge, gone_doc};
    // missing refers to topics or docs, which outlive the cases array. refused is the code that
    // reports refusal: 1 for most calls, but 0 for SaveNote, which returns a note id when it
    // succeeds.
    struct Case {
        const char* label;
        const std::vector<int64_t>& missing;
        std::function<int64_t(int64_t)> call;
        int64_t refused;
    };
    int64_t limit = 0;
    std::string date = "unset";
    const Case cases[] = {
        {"LinkDoc, topic", topics,
         [&](int64_t t) { return STORE(LinkDoc)(t, doc, nullptr, nullptr); }, 1},
        {"LinkDoc, document", docs,
         [&](int64_t d) { return STORE(LinkDoc)(topic, d, nullptr, nullptr); }, 1},
        {"LinkDoc to the orphans, document", docs,
         [&](int64_t d) { return STORE(LinkDoc)(NodeIdOrphans, d, nullptr, nullptr); }, 1},
        {"UnlinkDoc, topic", topics, [&](int64_t t) { return STORE(UnlinkDoc)(t, doc); }, 1},
        {"UnlinkDoc, document", docs, [&](int64_t d) { return STORE(UnlinkDoc)(topic, d); }, 1},
        {"UnlinkDoc from the orphans, document", docs,
         [&](int64_t d) { return STORE(UnlinkDoc)(NodeIdOrphans, d); }, 1},
        {"InheritDoc, topic", topics,
         [&](int64_t t) { return STORE(InheritDoc)(t, doc, true); }, 1},
        {"InheritDoc, document", docs,
         [&](int64_t d) { return STORE(InheritDoc)(topic, d, true); }, 1},
        {"UpdateDocument", docs,
         [&](int64_t d) { return STORE(UpdateDocument)(1, d, 4, "new!", &limit, 4, FixedNow); }, 1},
        {"RenameDocument", docs,
         [&](int64_t d) { return STORE(RenameDocument)(d, "new.pdf", &date, FixedNow); }, 1},
        {"SaveNote", topics,
         [&](int64_t t) {
             return STORE(SaveNote)(1, 1, t, {NodeIdMetadataScope}, "<r/>", "r", true, FixedNow);
         },
         0},
    };
    for (const Case& c : cases)
        for (int64_t missing : c.missing) {
            SCOPED_TRACE(std::string(c.label) + " " + std::to_string(missing));
            EXPECT_EQ(c.call(missing), c.refused);
            // A refused call writes nothing to any of the three tables.
            EXPECT_EQ(DocumentRows(), before);
        }
    // No refused call writes limit or date.
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(date, "unset");
}

// A link and the move to or from the orphans holder are one whole: when
// either step fails, the document stays where it was.
TEST_F(DocumentsTest, LinkingAndUnlinkingFailWholeWhenTheOrphansStepFails)
{
    const int64_t topic = Map().Topic("Topic");
    const int64_t other = Map().Topic("Other");
    const int64_t orphan = Map().Document("orphan.txt");
    Map().LinkDoc(NodeIdOrphans, orphan);
    const int64_t held = Map().Document("held.txt");
    Map().LinkDoc(topic, held);
    // The condition limits the refusal to deleting the holder's row.
    const std::string orphans = "old.id_node = " + std::to_string(NodeIdOrphans);
    struct Case {
        const char* label;
        const char* write;
        std::string condition;
        std::function<int()> call;
    } cases[] = {
        {"linking an orphan, taking it from the holder", "delete", orphans,
         [&] { return STORE(LinkDoc)(other, orphan, nullptr, nullptr); }},
        {"unlinking the last link, giving it to the holder", "insert", "",
         [&] { return STORE(UnlinkDoc)(topic, held); }},
    };
    // A failure in either step alone makes the call return 1 and leaves every row as before.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Table before = DocumentRows();
        RefuseWrites(k.write, "node_doc", k.condition);
        EXPECT_EQ(k.call(), 1);
        AllowWrites();
        EXPECT_EQ(DocumentRows(), before);
    }
}

TEST_F(DocumentsTest, RenamingDerivesTheTypeFromTheLastDot)
{
    int64_t doc = Map().Document("old.txt");
    struct Case {
        std::string title, type;
    };
    for (const Case& c : {Case{"a.b.pdf", "pdf"}, Case{"noext", "???"}, Case{".bashrc", "???"},
                          Case{"x.", ""}, Case{"it's \\ \"q\".d'oc", "d'oc"},
                          // The same again: nothing changes, and that is no failure.
                          Case{"it's \\ \"q\".d'oc", "d'oc"}}) {
        std::string date;
        // date receives the time used for the write.
        EXPECT_EQ(STORE(RenameDocument)(doc, c.title, &date, FixedNow), 0) << c.title;
        EXPECT_EQ(date, kFixedNow) << c.title;
        EXPECT_EQ(Select("select title, doctype, date_last_modif from documents where id = " +
                         std::to_string(doc)),
                  (Table{{c.title, c.type, kFixedNow}}))
            << c.title;
    }
}

TEST_F(DocumentsTest, InheritDocSetsTheFlagOfOneLink)
{
    int64_t a = Map().Topic("A"), b = Map().Topic("B");
    int64_t doc = Map().Document("d.txt");
    Map().LinkDoc(a, doc);
    Map().LinkDoc(b, doc);
    // Only b's link changes.
    EXPECT_EQ(STORE(InheritDoc)(b, doc, true), 0);
    EXPECT_EQ(LinksOf(doc), (Table{{std::to_string(a), "0"}, {std::to_string(b), "1"}}));
    EXPECT_EQ(STORE(InheritDoc)(b, doc, false), 0);
    EXPECT_EQ(LinksOf(doc), (Table{{std::to_string(a), "0"}, {std::to_string(b), "0"}}));
    // The flag it has already: nothing changes, and that is no failure.
    EXPECT_EQ(STORE(InheritDoc)(b, doc, false), 0);
    EXPECT_EQ(STORE(InheritDoc)(a, doc, false), 0);
}

TEST_F(DocumentsTest, NoteTemplatesComeFromTheNearestClassesWithAnInheritableNote)
{
    // Top has a template; Middle (its subclass) has none, Side a private note.
    int64_t top = Map().Topic("Top"), middle = Map().Topic("Middle"), side = Map().Topic("Side");
    int64_t other = Map().Topic("Other"), topic = Map().Topic("Instance");
    Map().ClassLink(top, middle, true);
    Map().ClassLink(middle, topic);
    Map().ClassLink(side, topic);
    Map().ClassLink(top, side, true);
    Map().ClassLink(other, topic);
    // A note's title is its topic id, as SaveNote writes it; only Top and Other hold inheritable
    // notes.
    Map().LinkDoc(top, Map().Document(std::to_string(top), "<top/>", "note"), true);
    Map().LinkDoc(side, Map().Document(std::to_string(side), "<side/>", "note"), false);
    Map().LinkDoc(other, Map().Document(std::to_string(other), "<other/>", "note"), true);
    // Damaged data: Middle and Loop are each other's class; the walk ends.
    int64_t loop = Map().Topic("Loop");
    Map().ClassLink(loop, middle, true);
    Map().ClassLink(middle, loop, true);

    std::vector<std::string> texts, names;
    // The walk climbs from the topic until each path meets a class with an inheritable note.
    // Middle has none, so that path goes on to Top. Side's note is private, so that path also
    // reaches Top, while Other answers directly.
    STORE(GetNoteTemplates)(topic, &texts, &names);
    // Top is reached through Middle and through Side, and given once.
    EXPECT_EQ(texts, (std::vector<std::string>{"<other/>", "<top/>"}));
    // The names are those of the classes whose notes were taken, in the same order as texts.
    EXPECT_EQ(names, (std::vector<std::string>{"Other", "Top"}));
}

TEST_F(DocumentsTest, TopicsOfADocumentAreTheReadableOnesByName)
{
    int64_t doc = Map().Document("d.txt");
    // secret has rights "---" with owner 2 and group 2, so only an administrator can read it.
    for (int64_t t :
         {Map().Topic("beta"), Map().Topic("Alpha"), Map().Topic("secret", "---", 2, 2)})
        Map().LinkDoc(t, doc);

    auto names = [&](const std::string& groups, bool admin) {
        std::vector<int64_t> ids, owners, groups_out;
        std::vector<std::string> names, rights;
        STORE(GetTopicsFromDocument)
        (doc, 1, groups, admin, &ids, &names, &owners, &groups_out, &rights);
        EXPECT_EQ(ids.size(), names.size());
        EXPECT_EQ(rights.size(), names.size());
        return names;
    };
    // Only readable topics are returned, ordered by name with case ignored.
    EXPECT_EQ(names(kGroups, false), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(names(kGroups, true), (std::vector<std::string>{"Alpha", "beta", "secret"}));
    // Group text that is more than a plain list yields no topics at all.
    EXPECT_TRUE(names("(1) or 1=1 ", false).empty());

    std::vector<int64_t> ids, owners, groups_out;
    std::vector<std::string> topic_names, rights;
    STORE(GetTopicsFromDocument)
    (doc, 1, kGroups, true, &ids, &topic_names, &owners, &groups_out, &rights);
    // The administrator call also reports owner, group and rights per topic, and secret sorts
    // last.
    ASSERT_EQ(owners.size(), 3u);
    EXPECT_EQ(owners[2], 2);
    EXPECT_EQ(groups_out[2], 2);
    EXPECT_EQ(rights[2], "---");
}

TEST_F(DocumentsTest, InsertDocumentIntoVectorAppendsOneEntryToEveryList)
{
    TopicRecord r;
    auto append = [&r](std::vector<const char*> row, bool inherited, const char* from,
                       bool inheritable) {
        // The store's parameter is char**, so the row's const pointers are cast for the call.
        STORE(InsertDocumentIntoVEctor)
        (const_cast<char**>(row.data()), inherited, from, inheritable, &r.doc_titles, &r.doc_ids,
         &r.doc_owner_ids, &r.doc_owner_names, &r.doc_group_ids, &r.doc_rights, &r.doc_sizes,
         &r.doc_dates_modified, &r.doc_dates_created, &r.doc_lock_user_ids, &r.doc_lock_user_names,
         &r.doc_lock_timestamps, &r.doc_lock_descrs, &r.doc_inherited_from, &r.doc_inheritable,
         &r.doc_inherited);
    };
    // The checks below read back the title at 0, the id at 1, the owner id at 3, the size at 4,
    // the group id at 6, the lock user id at 8, the lock description at 10, the created date at 11
    // and the owner name at 12.
    append({"a.txt", "41", "txt", "1", "1234", "20260101000000", "3", "wr-", "1", "20260105000000",
            "editing", "20251231000000", "Owner"},
           false, "", true);
    // Ids above 32 bits are parsed whole and a null lock description becomes "". Lock user 0 gives
    // an empty lock name, where 1 gives kSingleUserAccount.
    append({"b.pdf", "42", "pdf", "5000000000", "7", "m", "6000000000", "r--", "0", "", nullptr,
            "c", "Someone"},
           true, "Class", false);

    ASSERT_EQ(r.doc_titles, (std::vector<std::string>{"a.txt", "b.pdf"}));
    // Every list grows by exactly one per call.
    for (size_t n :
         {r.doc_ids.size(), r.doc_owner_ids.size(), r.doc_owner_names.size(),
          r.doc_group_ids.size(), r.doc_rights.size(), r.doc_sizes.size(),
          r.doc_dates_modified.size(), r.doc_dates_created.size(), r.doc_lock_user_ids.size(),
          r.doc_lock_user_names.size(), r.doc_lock_timestamps.size(), r.doc_lock_descrs.size(),
          r.doc_inherited_from.size(), r.doc_inheritable.size(), r.doc_inherited.size()})
        EXPECT_EQ(n, 2u);
    EXPECT_EQ(r.doc_ids, (std::vector<int64_t>{41, 42}));
    EXPECT_EQ(r.doc_owner_ids, (std::vector<int64_t>{1, 5000000000}));
    EXPECT_EQ(r.doc_group_ids, (std::vector<int64_t>{3, 6000000000}));
    EXPECT_EQ(r.doc_sizes, (std::vector<int64_t>{1234, 7}));
    EXPECT_EQ(r.doc_owner_names, (std::vector<std::string>{"Owner", "Someone"}));
    EXPECT_EQ(r.doc_lock_user_ids, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(r.doc_lock_user_names, (std::vector<std::string>{kSingleUserAccount, ""}));
    EXPECT_EQ(r.doc_lock_descrs, (std::vector<std::string>{"editing", ""}));
    EXPECT_EQ(r.doc_dates_created, (std::vector<std::string>{"20251231000000", "c"}));
    EXPECT_EQ(r.doc_inherited_from, (std::vector<std::string>{"", "Class"}));
    EXPECT_EQ(r.doc_inheritable, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.doc_inherited, (std::vector<bool>{false, true}));
}

namespace {

// A repository whose server allows packets of 1 MiB only.
class SmallPacketTest : public DocumentsTest {
protected:
    // 1 << 20 is 1048576 bytes.
    static constexpr int64_t kPacket = 1 << 20;
    void SetUp() override
    {
        // Calls StoreTest::SetUp directly, then builds its own database instead of the usual one.
        StoreTest::SetUp();
        const auto base = m_base.path();
        std::ifstream in(PluginDir() + "/my.ini");
        std::ofstream out(base / "my.ini");
        // Copies the plugin's my.ini and replaces only lines that begin with max_allowed_packet,
        // since rfind at position 0 is a prefix test; no line is added when none matches.
        for (std::string line; std::getline(in, line);)
            out << (line.rfind("max_allowed_packet", 0) == 0
                        ? "max_allowed_packet=" + std::to_string(kPacket)
                        : line)
                << "\n";
        out.close();
        std::filesystem::copy_file(std::filesystem::path(PluginDir()) / "initMysqldb.sql",
                                   base / "initMysqldb.sql");
        std::string version = kSchemaVersion;
        // The copied config and init script must build the database without error before the map
        // is used.
        ASSERT_EQ(Test(kDatabase, false, true, &version, base.string()), 0);
        UseMap();
    }
    // Holds the config and init script for the fixture's lifetime.
    TempDir m_base;
};

}  // namespace

TEST_F(SmallPacketTest, UpdateDocumentWritesABodyAtTheLimitAndRefusesOneByteMore)
{
    int64_t doc = Map().Document("big.txt", "old");
    // Each quote doubles when escaped for the statement: the limit counts the
    // escaped text, and leaves room for the rest of the statement.
    const int64_t fits = kPacket - 1024;
    // Worked: fits = 1048576 - 1024 = 1047552. The body is one quote plus 1047550 'a', 1047551
    // bytes in all, and escaping doubles the quote to give exactly 1047552.
    std::string body = "'" + std::string(static_cast<size_t>(fits - 2), 'a');
    // The raw size plus one equals fits, which the escaped length also equals.
    ASSERT_EQ(static_cast<int64_t>(body.size()) + 1, fits);

    int64_t limit = 0;
    // The last argument is the value stored in the size column, independent of the body's length.
    EXPECT_EQ(STORE(UpdateDocument)(1, doc, static_cast<int64_t>(body.size()), body.c_str(), &limit,
                                    5, FixedNow),
              0);
    // limit 0: the body was written.
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(Select("select length(data), size from documents where id = " + std::to_string(doc)),
              (Table{{std::to_string(body.size()), "5"}}));

    body += 'b';
    // One byte over: the call still returns 0, but it sets limit to the packet size and writes
    // nothing, leaving the old body and size 5.
    EXPECT_EQ(STORE(UpdateDocument)(1, doc, static_cast<int64_t>(body.size()), body.c_str(), &limit,
                                    6, FixedNow),
              0);
    EXPECT_EQ(limit, kPacket);
    EXPECT_EQ(Select("select length(data), size from documents where id = " + std::to_string(doc)),
              (Table{{std::to_string(body.size() - 1), "5"}}));
}
