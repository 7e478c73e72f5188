#include <gtest/gtest.h>

#include "shell/topic_tree.h"

namespace {

TopicRecord* NewLink(int64_t topic, int64_t assoc)
{
    auto* record = new TopicRecord;
    record->node_id = topic;
    record->assoc_id = assoc;
    record->name = "topic " + std::to_string(topic);
    return record;
}

// head(1) -first-> a(5, assoc 10) -next-> b(6, assoc 10) -next-> c(5, assoc 11)
//                                 b -first-> d(8, assoc 12)
struct Chain {
    TopicRecord head;
    TopicRecord* a = NewLink(5, 10);
    TopicRecord* b = NewLink(6, 10);
    TopicRecord* c = NewLink(5, 11);
    TopicRecord* d = NewLink(8, 12);

    Chain()
    {
        head.node_id = 1;
        head.name = "head";
        head.first_link = a;
        a->next_link = b;
        b->next_link = c;
        b->first_link = d;
    }
    ~Chain() { FreeTopicTree(&head, false); }
};

TEST(FindTopicNode, FindsTheMemberOfTheAssociationAskedFor)
{
    Chain chain;
    EXPECT_EQ(FindTopicNode(&chain.head, 5, 10), chain.a);
    EXPECT_EQ(FindTopicNode(&chain.head, 5, 11), chain.c);
    EXPECT_EQ(FindTopicNode(&chain.head, 8, 12), chain.d);
    EXPECT_EQ(FindTopicNode(&chain.head, 1, 0), &chain.head);
    EXPECT_EQ(FindTopicNode(&chain.head, 6, 11), nullptr);
    EXPECT_EQ(FindTopicNode(nullptr, 1, 0), nullptr);
}

TEST(FindTopicNode, SearchesNextLinkBeforeFirstLink)
{
    TopicRecord head;
    head.next_link = NewLink(9, 1);
    head.first_link = NewLink(9, 1);
    EXPECT_EQ(FindTopicNode(&head, 9, 1), head.next_link);
    FreeTopicTree(&head, false);
}

TEST(FreeTopicTree, FreesTheChainsAndKeepsTheHead)
{
    // Under the sanitizers a record left behind shows as a leak, and one
    // freed twice or read after freeing fails at once.
    Chain chain;
    FreeTopicTree(&chain.head, false);
    EXPECT_EQ(chain.head.first_link, nullptr);
    EXPECT_EQ(chain.head.next_link, nullptr);
    EXPECT_EQ(chain.head.name, "head");
    EXPECT_EQ(FindTopicNode(&chain.head, 5, 10), nullptr);
    FreeTopicTree(&chain.head, false);  // nothing left to free
}

TEST(FreeTopicTree, DestroysTheRecordWhenAsked)
{
    TopicRecord* record = NewLink(3, 0);
    record->first_link = NewLink(4, 1);
    record->first_link->next_link = NewLink(5, 1);
    FreeTopicTree(record, true);
    FreeTopicTree(nullptr, true);
}

TEST(FreeTopicTree, CopesWithChainsOfAnyLength)
{
    TopicRecord head;
    TopicRecord* last = &head;
    for (int i = 0; i < 200000; ++i) {
        last->next_link = NewLink(i, i);
        last = last->next_link;
    }
    EXPECT_EQ(FindTopicNode(&head, 199999, 199999), last);
    FreeTopicTree(&head, false);
    EXPECT_EQ(head.next_link, nullptr);
}

}  // namespace
