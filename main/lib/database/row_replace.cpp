#include "row_replace.h"

#include "connection.h"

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
    return true;
}

}  // namespace lodestore
