// Fills a benchmark's repository with many rows quickly: inserts of many
// rows each, on a connection of the benchmark's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "map_builder.h"

// Appends "(...)" rows to an insert and sends it every kRowsPerStatement
// rows. A failed statement throws (MapBuilder::Exec); call Flush where that
// may reach the caller, as the destructor's own flush cannot.
class BulkInsert {
public:
    static constexpr size_t kRowsPerStatement = 2000;

    BulkInsert(testsupport::MapBuilder& map, std::string head)
        : m_map(map), m_head(std::move(head))
    {
    }
    ~BulkInsert() { Flush(); }
    void Add(const std::string& row)
    {
        m_rows += (m_count++ ? ", (" : "(") + row + ")";
        if (m_count == kRowsPerStatement)
            Flush();
    }
    void Flush()
    {
        if (m_count)
            m_map.Exec(m_head + " values " + m_rows);
        m_rows.clear();
        m_count = 0;
    }

private:
    testsupport::MapBuilder& m_map;
    std::string m_head;
    std::string m_rows;
    size_t m_count = 0;
};

// The id after the largest in that column of that table.
inline int64_t NextId(testsupport::MapBuilder& map, const char* table, const char* column)
{
    return map.Value(std::string("select coalesce(max(") + column + "), 0) + 1 from " + table);
}
