#include "row_replace.h"

#include <unordered_map>

#include "connection.h"
#include "undo_log.h"

namespace lodestore {

namespace {

std::string JoinIds(const std::vector<int64_t>& ids, bool negated)
{
    std::string text;
    for (int64_t id : ids)
        text += (text.empty() ? "" : ", ") + Id(negated ? -id : id);
    return text;
}

}  // namespace

bool ReplaceRows(Connection& c, const RowTable& t, const std::vector<ObjectRows>& objects)
{
    if (objects.empty())
        return true;
    std::vector<int64_t> ids;
    std::string values;
    for (const ObjectRows& object : objects) {
        if (object.id <= 0)
            return false;
        ids.push_back(object.id);
        for (const std::string& row : object.rows)
            values += (values.empty() ? "(" : ", (") + Id(-object.id) + ", " + row + ")";
    }
    const std::string table = t.table, key = t.key;
    const std::string staged = " where " + key + " in (" + JoinIds(ids, true) + ")";
    auto drop_staged = [&] { return c.Run("delete from " + table + staged); };
    // One statement, so that readers never see an object with both sets or
    // with neither.
    auto swap = [&] {
        return c.Run("update " + table + " set " + key + " = -" + key + " where " + key + " in (" +
                     JoinIds(ids, false) + ", " + JoinIds(ids, true) + ")");
    };

    // Rows that a replacement left under the negated ids when even its
    // clean-up failed.
    if (!drop_staged())
        return false;
    std::optional<std::vector<ObjectRows>> old;
    if (UndoLog::IsRecording() && !(old = ReadRows(c, t, ids)))
        return false;
    if (!values.empty() && !c.Run("insert into " + table + " (" + key + ", " + t.columns +
                                  ") values " + values)) {
        drop_staged();
        return false;
    }
    if (!swap()) {
        drop_staged();
        return false;
    }
    if (!drop_staged()) {
        // The old rows go back in place; the new ones wait for the next call.
        swap();
        drop_staged();
        return false;
    }
    if (old)
        UndoLog::Record([t, rows = std::move(*old)] {
            if (!ReplaceRows(MainConnection(), t, rows))
                throw StatementFailed{};
        });
    return true;
}

std::optional<std::vector<ObjectRows>> ReadRows(Connection& c, const RowTable& t,
                                               const std::vector<int64_t>& ids)
{
    std::vector<ObjectRows> objects;
    std::unordered_map<int64_t, size_t> index;
    for (int64_t id : ids)
        if (index.emplace(id, objects.size()).second)
            objects.push_back({id, {}});
    if (ids.empty())
        return objects;
    auto rows = c.Query(std::string("select ") + t.key + ", " + t.columns + " from " + t.table +
                        " where " + t.key + " in (" + JoinIds(ids, false) + ")");
    if (!rows)
        return std::nullopt;
    while (rows->Next()) {
        std::string values;
        for (unsigned column = 1; column <= t.column_count; ++column)
            values += (column == 1 ? "" : ", ") +
                      (rows->IsNull(column) ? std::string("NULL") : Quoted(c, rows->View(column)));
        objects[index.at(rows->Int(0))].rows.push_back(std::move(values));
    }
    return objects;
}

}  // namespace lodestore
