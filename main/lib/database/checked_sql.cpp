/*
 * Wraps the main connection's read, write and insert calls so that a failure throws
 * StatementFailed instead of coming back empty or zero; the id readers build on Read and throw the
 * same way.
 */
#include "checked_sql.h"

namespace lodestore {

Rows Read(std::string_view sql)
{
    auto rows = MainConnection().Query(sql);
    if (!rows)
        throw StatementFailed{};
    return std::move(*rows);
}

uint64_t Write(std::string_view sql)
{
    auto affected = MainConnection().Execute(sql);
    if (!affected)
        throw StatementFailed{};
    return *affected;
}

int64_t InsertRow(std::string_view sql)
{
    int64_t id = MainConnection().Insert(sql);
    // Connection::Insert gives 0 when the statement could not be sent, so an id of 0 or below
    // counts as failure.
    if (id <= 0)
        throw StatementFailed{};
    return id;
}

std::vector<int64_t> ReadIds(std::string_view sql)
{
    Rows rows = Read(sql);
    std::vector<int64_t> ids;
    while (rows.Next())
        ids.push_back(rows.Int(0));
    return ids;
}

std::optional<int64_t> ReadFirstId(std::string_view sql)
{
    Rows rows = Read(sql);
    if (!rows.Next())
        return std::nullopt;
    return rows.Int(0);
}

bool HasRow(std::string_view sql) { return Read(sql).Count() > 0; }

}  // namespace lodestore
