// A topic's property categories as the properties grid shows them: its own
// with the inherited ones folded in, and the names that are not unique.
// Names are compared byte by byte, case counting. GUI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "lodestore.h"

// Folds the inherited categories and properties into the own list, in name
// order, and sets the flags: inheritable_loaded marks an entry taken from a
// class, overrides_inherited an own property whose name hides an inherited
// one of its category. The inherited list is left as it is.
//
// A list that went through a merge (its categories carry overrides_inherited
// for every entry) first loses the entries it took from classes, so merging
// again gives the same list and never turns an inherited entry into one of
// the topic's own.
void MergePropertyCategories(std::vector<PropertyCategory>* own,
                             const std::vector<PropertyCategory>* inherited);

// A pair (category index, property index); property index -1 names the
// category itself.
using PropertyPosition = std::pair<int32_t, int32_t>;

// Every pair of positions holding the same name: (i, -1), (m, -1) for two
// categories i < m of one name, (i, k), (i, j) for two properties j < k of
// one category. Empty when every name is unique.
std::vector<PropertyPosition> FindDuplicateProperties(
    const std::vector<PropertyCategory>& categories);
// The same over the own properties of the topic on display (none without a
// main window).
std::vector<PropertyPosition> FindDuplicateProperties();
