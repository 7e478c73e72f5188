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

    int64_t a = 0, b = 0, c = 0;
};

}  // namespace

TEST_F(ScopesTest, SavingReplacesTheScopesOfAnAssociationOrADocument)
{
    int64_t assoc = Map().Assoc(NodeIdDefaultAssocType, {{a, 12}, {b, 12}});
    int64_t doc = Map().Document("d.txt");
    Map().AssocScope(assoc, NodeIdMetadataScope);
    Map().DocScope(doc, NodeIdMetadataScope);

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

    STORE(UpdateTopicScope)(Ids{a, b}, topic);
    EXPECT_EQ(TopicScopes(topic), (Ids{a, b}));
    EXPECT_EQ(DocScopes(note), (Ids{b, a}));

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

    Ids list{a, b, c};
    STORE(UpdateDocScope)(&list, doc);
    EXPECT_EQ(list, (Ids{a, c}));
    EXPECT_EQ(DocScopes(doc), (Ids{b, a, c}));

    list = {c, b};
    STORE(UpdateDocScope)(&list, doc);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(DocScopes(doc), (Ids{b, a, c}));
}
