#include "search_order.h"

#include <algorithm>
#include <iterator>

namespace lodestore {

namespace {

bool NameBefore(const SearchRecord& a, const SearchRecord& b) { return a.name < b.name; }

// How an entry of the list stands against the new record: names first; of
// equal names with different kinds, a topic stands before.
enum class Order { Before, Equal, After };
Order Compare(const SearchRecord& entry, const SearchRecord& record)
{
    int c = entry.name.compare(record.name);
    if (c < 0)
        return Order::Before;
    if (c > 0)
        return Order::After;
    if (entry.kind == record.kind)
        return Order::Equal;
    return entry.kind == SearchKindTopic ? Order::Before : Order::After;
}

}  // namespace

size_t InsertHit(std::vector<SearchRecord>& results, SearchRecord record)
{
    const size_t count = results.size();
    if (count == 0 || NameBefore(results.back(), record)) {
        results.push_back(std::move(record));
        return count;
    }
    if (NameBefore(record, results.front())) {
        results.insert(results.begin(), std::move(record));
        return 0;
    }

    // Bisection, then a walk to the first entry whose name is not before the
    // record's. Only the bisection's first look weighs kinds, which matters
    // only in a list of one.
    size_t low = 0;
    size_t high = count - 1;
    size_t pos = high / 2;
    Order order = Compare(results[pos], record);
    while (high > 0 && order != Order::Equal && low < pos && pos < high) {
        if (order == Order::Before) {
            low = pos;
            pos += std::max<size_t>((high - pos) / 2, 1);
        } else {
            high = pos;
            pos -= std::max<size_t>((pos - low) / 2, 1);
        }
        order = Compare(results[pos], record);
        if (low >= high)
            break;
    }
    bool entry_before = order == Order::Before;
    if (pos > 0) {
        entry_before = NameBefore(results[pos], record);
        while (pos > 0 && !entry_before) {
            --pos;
            entry_before = NameBefore(results[pos], record);
        }
    }
    if (pos < count - 1) {
        entry_before = NameBefore(results[pos], record);
        while (pos < count - 1 && entry_before) {
            ++pos;
            entry_before = NameBefore(results[pos], record);
        }
    }
    if (entry_before) {
        results.push_back(std::move(record));
        return count;
    }
    results.insert(results.begin() + static_cast<std::ptrdiff_t>(pos), std::move(record));
    return pos;
}

void InsertHits(std::vector<SearchRecord>& results, std::vector<SearchRecord> hits)
{
    // While the list holds fewer than two entries the kinds can decide.
    auto next = hits.begin();
    for (; next != hits.end() && results.size() < 2; ++next)
        InsertHit(results, std::move(*next));
    if (next == hits.end())
        return;

    // From two entries on, every hit lands in front of the first entry whose
    // name is not before its own: among equal names the later hit comes
    // first, and a new hit comes before the entries already listed.
    std::vector<SearchRecord> rest(std::make_move_iterator(next),
                                   std::make_move_iterator(hits.end()));
    std::reverse(rest.begin(), rest.end());
    std::stable_sort(rest.begin(), rest.end(), NameBefore);

    std::vector<SearchRecord> merged;
    merged.reserve(results.size() + rest.size());
    auto old_it = results.begin();
    auto new_it = rest.begin();
    while (old_it != results.end() && new_it != rest.end()) {
        if (NameBefore(*old_it, *new_it))
            merged.push_back(std::move(*old_it++));
        else
            merged.push_back(std::move(*new_it++));
    }
    std::move(old_it, results.end(), std::back_inserter(merged));
    std::move(new_it, rest.end(), std::back_inserter(merged));
    results = std::move(merged);
}

}  // namespace lodestore
