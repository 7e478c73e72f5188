/*
 * Tests FindTopicNode and FreeTopicTree on records joined by first_link and next_link. Global
 * operator new and delete go through malloc and free, and every delete passes through Release.
 * Release counts frees of up to eight addresses that FreesOf registers, so a test can check that
 * each record of a tree is freed exactly once. Chain builds a small tree whose destructor frees
 * it. One test links 200000 records in a single chain.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "shell/topic_tree.h"

// This program has its own operator new and delete, so that a test can
// count how often a record is freed.
namespace {

constexpr size_t WatchSlots = 8;
// Slot i of g_Watched holds an address and slot i of g_Frees its count. They are atomic because
// every deallocation in the program reads them through Release.
std::array<std::atomic<const void*>, WatchSlots> g_Watched{};
std::array<std::atomic<int>, WatchSlots> g_Frees{};

}  // namespace

void* operator new(std::size_t size)
{
    // A zero-byte request still gets a distinct block of one byte, and failure throws bad_alloc as
    // operator new must.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

namespace {

void Release(void* block)
{
    // A null block is never counted but still reaches free, which accepts null.
    for (size_t i = 0; block && i < WatchSlots; ++i)
        if (g_Watched[i].load() == block)
            ++g_Frees[i];
    std::free(block);
}

}  // namespace

void operator delete(void* block) noexcept { Release(block); }

// Sized deletion uses this form, so routing it through Release keeps those frees counted too.
void operator delete(void* block, std::size_t) noexcept { Release(block); }

namespace {

// How often each record was freed while the code ran.
std::vector<int> FreesOf(const std::vector<const TopicRecord*>& records,
                         const std::function<void()>& code)
{
    EXPECT_LE(records.size(), WatchSlots) << "more records than the watch holds";
    for (size_t i = 0; i < WatchSlots; ++i) {
        // Unused slots are cleared so that an address left from an earlier call cannot be counted.
        g_Watched[i] = i < records.size() ? records[i] : nullptr;
        g_Frees[i] = 0;
    }
    code();
    std::vector<int> frees;
    for (size_t i = 0; i < WatchSlots; ++i) {
        if (i < records.size())
            frees.push_back(g_Frees[i]);
        // Clearing after the run stops later frees of a reused address from adding to the counts.
        g_Watched[i] = nullptr;
    }
    return frees;
}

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
    // head lives inside Chain rather than on the heap, so it is always freed with false, which
    // frees only what hangs from it.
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
    // Running FreeTopicTree again after a test has freed the tree is harmless, as the test at the
    // end of FreesTheChainsAndKeepsTheHead shows.
    ~Chain() { FreeTopicTree(&head, false); }
};

TEST(FindTopicNode, FindsTheMemberOfTheAssociationAskedFor)
{
    Chain chain;
    // a and c share topic 5, so the association picks between them; d is reached only through b's
    // first_link.
    EXPECT_EQ(FindTopicNode(&chain.head, 5, 10), chain.a);
    EXPECT_EQ(FindTopicNode(&chain.head, 5, 11), chain.c);
    EXPECT_EQ(FindTopicNode(&chain.head, 8, 12), chain.d);
    EXPECT_EQ(FindTopicNode(&chain.head, 1, 0), &chain.head);
    // Topic 6 exists only with association 10.
    EXPECT_EQ(FindTopicNode(&chain.head, 6, 11), nullptr);
    EXPECT_EQ(FindTopicNode(nullptr, 1, 0), nullptr);
}

TEST(FindTopicNode, SearchesNextLinkBeforeFirstLink)
{
    TopicRecord head;
    head.next_link = NewLink(9, 1);
    head.first_link = NewLink(9, 1);
    // Both links match; the one on next_link is returned.
    EXPECT_EQ(FindTopicNode(&head, 9, 1), head.next_link);
    FreeTopicTree(&head, false);
}

TEST(FreeTopicTree, FreesTheChainsAndKeepsTheHead)
{
    Chain chain;
    EXPECT_EQ(FreesOf({chain.a, chain.b, chain.c, chain.d},
                      [&] { FreeTopicTree(&chain.head, false); }),
              (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(chain.head.first_link, nullptr);
    EXPECT_EQ(chain.head.next_link, nullptr);
    EXPECT_EQ(chain.head.name, "head");
    EXPECT_EQ(FindTopicNode(&chain.head, 5, 10), nullptr);
    // The links are already null, so this call frees nothing; Chain's destructor then makes one
    // more call.
    FreeTopicTree(&chain.head, false);  // nothing left to free
}

TEST(FreeTopicTree, DestroysTheRecordWhenAsked)
{
    TopicRecord* record = NewLink(3, 0);
    record->first_link = NewLink(4, 1);
    record->first_link->next_link = NewLink(5, 1);
    const std::vector<const TopicRecord*> records = {record, record->first_link,
                                                     record->first_link->next_link};
    // With true the record itself is freed too, so each of the three counts is one.
    EXPECT_EQ(FreesOf(records, [&] { FreeTopicTree(record, true); }),
              (std::vector<int>{1, 1, 1}));
    FreeTopicTree(nullptr, true);
}

TEST(FreeTopicTree, CopesWithChainsOfAnyLength)
{
    TopicRecord head;
    TopicRecord* last = &head;
    // A single chain this long tests both functions on great depth, where recursing once per link
    // could exhaust the stack.
    for (int i = 0; i < 200000; ++i) {
        last->next_link = NewLink(i, i);
        last = last->next_link;
    }
    EXPECT_EQ(FindTopicNode(&head, 199999, 199999), last);
    FreeTopicTree(&head, false);
    EXPECT_EQ(head.next_link, nullptr);
}

}  // namespace
