/*
 * Tests the store's scope readers and writers for topics, the notes linked to them, associations
 * and documents. SetUp creates three scope topics, a, b and c, for every test. Stored reads one
 * object's scope rows so that both content and order can be compared. Note makes a document with
 * Map().Document and links it to a topic; replacing or updating the topic's scopes is expected to
 * reach such notes but not other linked documents. The later tests make the table refuse one write
 * at a time and require every call to fail with nothing changed; ids of objects that do not exist
 * must be refused.
 */
#include <algorithm>
#include <functional>
#include <limits>

#include "map_test.h"

using namespace testsupport;

namespace {

using Ids = std::vector<int64_t>;

class ScopesTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        a = Map().Topic("Scope A");
        b = Map().Topic("Scope B");
        c = Map().Topic("Scope C");
    }

    // The scopes stored for one object, in the order the rows were written.
    Ids Stored(const std::string& table, const std::string& key, int64_t id)
    {
        Ids ids;
        for (auto& row :
             Select("select scope_id from " + table + " where " + key + " = " + std::to_string(id)))
            ids.push_back(std::stoll(row[0]));
        return ids;
    }
    Ids TopicScopes(int64_t topic) { return Stored("node_scope", "node_id", topic); }
    Ids DocScopes(int64_t doc) { return Stored("doc_scope", "doc_id", doc); }

    int64_t Note(int64_t topic)
    {
        int64_t note = Map().Document(std::to_string(topic), "<n/>", "note", "www");
        Map().LinkDoc(topic, note);
        return note;
    }

    // Set in SetUp; zero before it runs.
    int64_t a = 0, b = 0, c = 0;
};

}  // namespace

TEST_F(ScopesTest, SavingReplacesTheScopesOfAnAssociationOrADocument)
{
    int64_t assoc = Map().Assoc(NodeIdDefaultAssocType, {{a, 12}, {b, 12}});
    int64_t doc = Map().Document("d.txt");
    Map().AssocScope(assoc, NodeIdMetadataScope);
    Map().DocScope(doc, NodeIdMetadataScope);

    // The list is stored as given, duplicates included, so c appears twice.
    Ids list{c, a, c};
    STORE(SaveAssocScope)(&list, assoc);
    STORE(SaveDocScope)(&list, doc);
    EXPECT_EQ(Stored("assoc_scope", "assoc_id", assoc), list);
    EXPECT_EQ(DocScopes(doc), list);

    // The readers append after what the list holds.
    Ids read{99};
    STORE(GetAssocScope)(&read, assoc);
    EXPECT_EQ(read, (Ids{99, c, a, c}));
    read = {98};
    STORE(GetDocScope)(&read, doc);
    EXPECT_EQ(read, (Ids{98, c, a, c}));

    // An empty list removes every scope row of the association and the document.
    Ids none;
    STORE(SaveAssocScope)(&none, assoc);
    STORE(SaveDocScope)(&none, doc);
    EXPECT_TRUE(Stored("assoc_scope", "assoc_id", assoc).empty());
    EXPECT_TRUE(DocScopes(doc).empty());
}

TEST_F(ScopesTest, ReplacingATopicsScopesGivesItsNotesTheSameScopes)
{
    int64_t topic = Map().Topic("Topic");
    int64_t note = Note(topic);
    int64_t doc = Map().Document("not-a-note.txt");
    Map().LinkDoc(topic, doc);
    Map().TopicScope(topic, NodeIdMetadataScope);
    Map().DocScope(note, NodeIdMetadataScope);
    Map().DocScope(doc, NodeIdMetadataScope);

    // Replacing drops the metadata scope from the topic and its note, but not from the other
    // linked document.
    STORE(ReplaceTopicScope)(Ids{a, b}, topic);
    EXPECT_EQ(TopicScopes(topic), (Ids{a, b}));
    EXPECT_EQ(DocScopes(note), (Ids{a, b}));
    EXPECT_EQ(DocScopes(doc), (Ids{NodeIdMetadataScope}));

    STORE(ReplaceTopicScope)(Ids{}, topic);
    EXPECT_TRUE(TopicScopes(topic).empty());
    EXPECT_TRUE(DocScopes(note).empty());
}

TEST_F(ScopesTest, UpdatingATopicAddsToItAndToEachNoteOnlyWhatItLacks)
{
    int64_t topic = Map().Topic("Topic");
    int64_t note = Note(topic);
    Map().TopicScope(topic, a);
    Map().TopicScope(topic, b);
    Map().DocScope(note, b);

    // The topic already has a and b, so it gains nothing. The note had only b, so a is appended
    // after it.
    STORE(UpdateTopicScope)(Ids{a, b}, topic);
    EXPECT_EQ(TopicScopes(topic), (Ids{a, b}));
    EXPECT_EQ(DocScopes(note), (Ids{b, a}));

    // c is new to both and is appended. a is already present, so it is not added again.
    STORE(UpdateTopicScope)(Ids{c, a}, topic);
    EXPECT_EQ(TopicScopes(topic), (Ids{a, b, c}));
    EXPECT_EQ(DocScopes(note), (Ids{b, a, c}));

    // A topic without notes.
    int64_t bare = Map().Topic("Bare");
    STORE(UpdateTopicScope)(Ids{c}, bare);
    EXPECT_EQ(TopicScopes(bare), (Ids{c}));
}

TEST_F(ScopesTest, UpdateDocScopeLeavesInTheListOnlyWhatItAdded)
{
    int64_t doc = Map().Document("d.txt");
    Map().DocScope(doc, b);

    // b is already on the document, so the list keeps only a and c, the scopes actually added.
    Ids list{a, b, c};
    STORE(UpdateDocScope)(&list, doc);
    EXPECT_EQ(list, (Ids{a, c}));
    EXPECT_EQ(DocScopes(doc), (Ids{b, a, c}));

    // Both scopes are already present, so the list ends empty and the rows are unchanged.
    list = {c, b};
    STORE(UpdateDocScope)(&list, doc);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(DocScopes(doc), (Ids{b, a, c}));
}

TEST_F(ScopesTest, AFailedWriteLeavesEveryObjectsScopesAsTheyWere)
{
    int64_t topic = Map().Topic("Topic");
    int64_t note = Note(topic);
    int64_t assoc = Map().Assoc(NodeIdDefaultAssocType, {{a, 12}, {b, 12}});
    int64_t doc = Map().Document("d.txt");
    Map().TopicScope(topic, a);
    Map().DocScope(note, a);
    Map().AssocScope(assoc, a);
    Map().DocScope(doc, a);
    // Every call takes list. added is a copy that UpdateDocScope may shrink without changing list.
    Ids list{b, c}, added;
    const std::string old_scope = "old.scope_id = " + std::to_string(a);
    // Some cases refuse the same write as another case but fail a different call or step; the
    // topic and its note are written by one call. The delete case refuses only the removal of the
    // old a rows.
    struct Case {
        const char* label;
        const char* table;
        const char* write;
        std::string condition;
        std::function<int()> call;
    } cases[] = {
        {"a topic's new scopes", "node_scope", "insert", "",
         [&] { return STORE(ReplaceTopicScope)(list, topic); }},
        {"a topic's note, after the topic", "doc_scope", "insert", "",
         [&] { return STORE(ReplaceTopicScope)(list, topic); }},
        {"the swap of a topic's scopes", "node_scope", "update", "",
         [&] { return STORE(ReplaceTopicScope)(list, topic); }},
        {"a topic's added scopes", "node_scope", "insert", "",
         [&] { return STORE(UpdateTopicScope)(list, topic); }},
        {"a topic's note's added scopes, after the topic", "doc_scope", "insert", "",
         [&] { return STORE(UpdateTopicScope)(list, topic); }},
        {"an association's scopes", "assoc_scope", "insert", "",
         [&] { return STORE(SaveAssocScope)(&list, assoc); }},
        {"an association's old scopes", "assoc_scope", "delete", old_scope,
         [&] { return STORE(SaveAssocScope)(&list, assoc); }},
        {"a document's scopes", "doc_scope", "insert", "",
         [&] { return STORE(SaveDocScope)(&list, doc); }},
        {"a document's added scopes", "doc_scope", "insert", "", [&] {
             added = list;
             return STORE(UpdateDocScope)(&added, doc);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Table before = MapRows();
        RefuseWrites(k.write, k.table, k.condition);
        // Each refused write must make the call return 1 and leave every map table exactly as
        // before.
        EXPECT_EQ(k.call(), 1);
        AllowWrites();
        EXPECT_EQ(MapRows(), before);
    }
    EXPECT_TRUE(added.empty()) << "UpdateDocScope keeps none of what it failed to add";
    // With writes allowed again, every call succeeds in turn.
    for (const Case& k : cases)
        EXPECT_EQ(k.call(), 0) << k.label;
    // The rows of the failed calls left room that the storage engine fills
    // in an order of its own.
    for (Ids stored : {TopicScopes(topic), DocScopes(note)}) {
        // Sorted first, because after the failed writes the stored order is not write order.
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, (Ids{b, c}));
    }
}

// Scopes and properties of an object that does not exist are refused, and
// nothing is written for it.
TEST_F(ScopesTest, ObjectsThatDoNotExistGetNoScopesAndNoProperties)
{
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    // Zero, a negative id and the int64 maximum are included along with a large ordinary id; none
    // names an existing object.
    const Ids missing{999999, huge, 0, -1};
    const Table before = MapRows();
    Ids list{a, b}, added;
    std::vector<PropertyCategory> properties{{"category", {"name"}, {"value"}, {false}, {}, {}}};
    struct Case {
        const char* label;
        std::function<int(int64_t)> call;
    } cases[] = {
        {"ReplaceTopicScope", [&](int64_t id) { return STORE(ReplaceTopicScope)(list, id); }},
        {"UpdateTopicScope", [&](int64_t id) { return STORE(UpdateTopicScope)(list, id); }},
        {"SaveAssocScope", [&](int64_t id) { return STORE(SaveAssocScope)(&list, id); }},
        {"SaveDocScope", [&](int64_t id) { return STORE(SaveDocScope)(&list, id); }},
        {"UpdateDocScope",
         [&](int64_t id) {
             // The list must end empty for a missing document too.
             added = list;
             const int result = STORE(UpdateDocScope)(&added, id);
             EXPECT_EQ(added, Ids{}) << "nothing was added";
             return result;
         }},
        {"SaveProps", [&](int64_t id) { return STORE(SaveProps)(id, &properties); }},
    };
    for (const Case& k : cases)
        for (int64_t id : missing) {
            SCOPED_TRACE(std::string(k.label) + " " + std::to_string(id));
            EXPECT_EQ(k.call(id), 1);
            // No object's rows may change, whichever call refused the id.
            EXPECT_EQ(MapRows(), before);
        }
}
