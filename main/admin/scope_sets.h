// The scope editor's arithmetic, without a window: which cached scopes go
// to which list, and the scope set that its OK stores. Linear in the sizes
// of the lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lodestore.h"

// Indexes into the scope cache, in cache order. A cached scope that the
// object holds several times is assigned once per occurrence.
struct ScopeRowPlan {
    std::vector<size_t> available;
    std::vector<size_t> assigned;
};

ScopeRowPlan PlanScopeRows(const std::vector<int64_t>& cacheIds,
                           const std::vector<int64_t>& objectIds);

// A scope set as the store and the topic record keep it: parallel lists,
// names in UTF-8.
struct ScopeSet {
    std::vector<int64_t> ids;
    std::vector<std::string> names;
};

// The set that OK stores: the assigned rows top to bottom, then the
// object's scopes that the cache does not hold (made elsewhere since the
// cache was filled: they had no row to move), with the object's name at the
// same index where it has one. Scope 0 ("any scope") is never part of it.
ScopeSet AssignedScopeSet(const ScopeSet& rows, const ScopeSet& object,
                          const std::vector<int64_t>& cacheIds);

// Stores a topic's set, for its notes too: whether the store took it.
bool StoreTopicScopes(int64_t topicId, const ScopeSet& set);
// Puts a stored set into a topic record when it is that topic: the record
// shows what the store holds and changes only with it.
void ApplyTopicScopes(TopicRecord& topic, int64_t topicId, const ScopeSet& set);
