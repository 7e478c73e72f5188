// A batch of writes commits many exports at once: inside it each export
// still stores whole or not at all, others see nothing until the commit,
// and a batch taken back leaves the repository as it was.
#include "map_test.h"

using namespace testsupport;

namespace {

class WriteBatchTest : public MapTest {
protected:
    static std::vector<PropertyCategory> List(const std::string& value)
    {
        PropertyCategory category;
        category.category = "Cat";
        category.names = {"P"};
        category.values = {value};
        category.inheritable = {false};
        category.inheritable_loaded = {false};
        return {category};
    }
    int Save(int64_t topic, const std::string& value)
    {
        auto list = List(value);
        return STORE(SaveProps)(topic, &list);
    }
    int64_t NewTopic(const std::string& name)
    {
        std::vector<int64_t> ids;
        std::vector<std::string> names;
        return STORE(NewNode)(1, 1, "wr-", name.c_str(), 0, TopicRecord{}, true, 0, 0, {}, &ids,
                              &names, "(1) ", false, &ids, &names, &ids, &names, FixedNow);
    }
    int Upload(int64_t topic, const std::string& title, int64_t scope = 0)
    {
        const std::string body = "the body of " + title;
        int status = -1;
        std::string rights, date;
        int64_t id = 0, group = 0, size = 0, limit = 0;
        STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                               64 << 20, topic, body.c_str(), static_cast<int64_t>(body.size()),
                               "txt", title, static_cast<int64_t>(body.size()), &status, false, scope,
                               TopicRecord{}, FixedNow, "(1) ", false, &rights, &id, &group, &size,
                               &date, &limit);
        return status;
    }
};

TEST_F(WriteBatchTest, AFailedCallInsideABatchTakesBackItsOwnWritesAlone)
{
    // The scoped upload is refused after its document row is written: the
    // call takes that row back, and the batch keeps the others' writes.
    const int64_t a = Map().Topic("A"), scope = Map().Topic("Scope");
    RefuseWrites("insert", "doc_scope");
    const Table before = MapRows();
    ASSERT_EQ(STORE(BeginWriteBatch)(), 0);
    EXPECT_EQ(Save(a, "a"), 0);
    EXPECT_EQ(Upload(a, "refused.txt", scope), 2);
    EXPECT_EQ(Upload(a, "kept.txt"), 0);
    EXPECT_EQ(MapRows(), before) << "seen by another connection before the commit";
    ASSERT_EQ(STORE(EndWriteBatch)(true), 0);
    EXPECT_EQ(Count("select count(*) from documents where title = 'refused.txt'"), 0);
    EXPECT_EQ(Count("select count(*) from node_doc where id_doc not in (select id from documents)"),
              0);
    EXPECT_EQ(Count("select count(*) from node_doc as l, documents as d where l.id_doc = d.id "
                    "and d.title = 'kept.txt' and l.id_node = " + std::to_string(a)),
              1);
    EXPECT_EQ(Select("select value from properties where node_id = " + std::to_string(a)),
              Table{{"a"}});
}

TEST_F(WriteBatchTest, ABatchTakenBackLeavesTheRepositoryAsItWas)
{
    const int64_t a = Map().Topic("A");
    const Table before = MapRows();
    ASSERT_EQ(STORE(BeginWriteBatch)(), 0);
    const int64_t made = NewTopic("Made in the batch");
    ASSERT_GT(made, 0);
    EXPECT_EQ(Save(a, "a"), 0);
    EXPECT_EQ(Upload(made, "doc.txt"), 0);
    ASSERT_EQ(STORE(EndWriteBatch)(false), 0);
    EXPECT_EQ(MapRows(), before);
}

TEST_F(WriteBatchTest, AnUploadInsideABatchLinksToATopicOfTheBatch)
{
    ASSERT_EQ(STORE(BeginWriteBatch)(), 0);
    const int64_t made = NewTopic("Made in the batch");
    ASSERT_GT(made, 0);
    EXPECT_EQ(Upload(made, "doc.txt"), 0);
    // A title already stored in the batch is refused as outside one.
    EXPECT_EQ(Upload(made, "doc.txt"), 1);
    ASSERT_EQ(STORE(EndWriteBatch)(true), 0);
    EXPECT_EQ(Count("select count(*) from node_doc as l, documents as d where l.id_doc = d.id "
                    "and d.title = 'doc.txt' and l.id_node = " + std::to_string(made)),
              1);
    // Outside a batch uploads take their own connection again.
    EXPECT_EQ(Upload(made, "second.txt"), 0);
}

TEST_F(WriteBatchTest, OneBatchAtATime)
{
    EXPECT_EQ(STORE(EndWriteBatch)(true), 1);
    ASSERT_EQ(STORE(BeginWriteBatch)(), 0);
    EXPECT_EQ(STORE(BeginWriteBatch)(), 1);
    EXPECT_EQ(STORE(EndWriteBatch)(true), 0);
    EXPECT_EQ(STORE(EndWriteBatch)(true), 1);
    // A new batch after the last one ended.
    ASSERT_EQ(STORE(BeginWriteBatch)(), 0);
    EXPECT_EQ(STORE(EndWriteBatch)(false), 0);
}

}  // namespace
