// Where search hits go in the result list. Names are compared as whole
// narrow texts, byte by byte; a hit goes in front of the entries that bear
// its name, except that a document joining a list of one topic of the same
// name goes after it.
#pragma once

#include <cstddef>
#include <vector>

#include "lodestore.h"

namespace lodestore {

// Inserts one hit at its place and returns the index it took.
size_t InsertHit(std::vector<SearchRecord>& results, SearchRecord record);

// Inserts the hits in their order, leaving the list exactly as one InsertHit
// per hit would, but in O(n log n): a search may return every topic.
void InsertHits(std::vector<SearchRecord>& results, std::vector<SearchRecord> hits);

}  // namespace lodestore
