// The batch insertion that the searches use must leave the list exactly as
// inserting the hits one by one would.
#include <gtest/gtest.h>

#include <random>

#include "search_order.h"

namespace {

std::vector<SearchRecord> RandomHits(std::mt19937& rng, size_t count)
{
    // Few short names over a small alphabet, so that equal names and
    // prefixes are common.
    const char* const letters[] = {"a", "B", "b", "\xC3\xA9"};
    std::uniform_int_distribution<int> letter(0, 3), length(0, 2), kind(1, 2);
    std::vector<SearchRecord> hits(count);
    for (size_t i = 0; i < count; ++i) {
        for (int n = length(rng); n >= 0; --n)
            hits[i].name += letters[letter(rng)];
        hits[i].kind = kind(rng);
        hits[i].id = static_cast<int64_t>(i);
    }
    return hits;
}

std::vector<std::pair<int64_t, std::string>> Ids(const std::vector<SearchRecord>& list)
{
    std::vector<std::pair<int64_t, std::string>> ids;
    for (const auto& r : list)
        ids.emplace_back(r.id, r.name);
    return ids;
}

}  // namespace

TEST(SearchOrder, BatchInsertEqualsOneByOne)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        auto start = RandomHits(rng, round % 5);
        for (auto& r : start)
            r.id += 1000;
        auto batch = RandomHits(rng, round % 23);

        std::vector<SearchRecord> one_by_one, batched;
        for (const auto& r : start) {
            lodestore::InsertHit(one_by_one, r);
            lodestore::InsertHit(batched, r);
        }
        for (const auto& r : batch)
            lodestore::InsertHit(one_by_one, r);
        lodestore::InsertHits(batched, batch);
        ASSERT_EQ(Ids(batched), Ids(one_by_one)) << "round " << round;
    }
}
