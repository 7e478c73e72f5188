// Rewriting every row of some objects in a table whose rows have no key of
// their own: scopes, association members, properties. The old rows are
// never deleted before the new ones are in: the new rows are written under
// the negated ids, one statement swaps the two sets, and only then do the
// old rows go. A failure at any step leaves the old rows in place and no new
// row behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lodestore {

class Connection;

// A table, the column that names the object, and the other columns as they
// stand in a statement ("category, name, value").
struct RowTable {
    const char* table;
    const char* key;
    const char* columns;
    unsigned column_count;
};

// The rows of one object: each the SQL values of the table's columns, joined
// by ", ".
struct ObjectRows {
    int64_t id = 0;
    std::vector<std::string> rows;
};

// Gives each object exactly its rows, written in their order. Ids must be
// positive and distinct. False when an id is not positive or a statement
// failed (nothing changed).
bool ReplaceRows(Connection& c, const RowTable& t, const std::vector<ObjectRows>& objects);

}  // namespace lodestore
