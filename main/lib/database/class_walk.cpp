/*
 * Reads a topic's classes with one prepared query and walks them breadth first from a start topic,
 * sharing the caller's seen set so repeated or cyclic links are expanded once.
 */
#include "class_walk.h"

#include <deque>

#include "connection.h"
#include "lodestore.h"

namespace lodestore {

std::optional<std::vector<ClassRef>> ClassesOf(Connection& connection, int64_t topic)
{
    // Only the topic is a parameter, so the query text stays the same for every topic and its
    // prepared statement is reused.
    auto rows = connection.QueryPrepared(
        "select t1.member_id, t3.name from assoc_member as t1, assoc_member as t2, node as t3"
        " where t2.member_id = ? and (t2.role_id = " + std::to_string(NodeIdInstanceRole) +
            " or t2.role_id = " + std::to_string(NodeIdSubclassRole) +
            ") and t1.assoc_id = t2.assoc_id and t1.role_id = " + std::to_string(NodeIdClassRole) +
            " and t3.node_id = t1.member_id",
        {topic});
    if (!rows)
        return std::nullopt;
    std::vector<ClassRef> classes;
    while (rows->Next())
        classes.push_back({rows->Int(0), rows->Text(1)});
    return classes;
}

bool WalkClassesUp(Connection& connection, ClassRef start, std::unordered_set<int64_t>& seen,
                   const std::function<void(const ClassRef&)>& visit)
{
    bool complete = true;
    std::deque<ClassRef> queue;
    // A start already in seen is neither visited nor read, and the walk returns true.
    if (seen.insert(start.id).second)
        queue.push_back(std::move(start));
    while (!queue.empty()) {
        visit(queue.front());
        // visit runs before this read, so a topic whose classes cannot be read is still visited;
        // the failure only clears complete.
        if (auto classes = ClassesOf(connection, queue.front().id)) {
            for (auto& c : *classes)
                if (seen.insert(c.id).second)
                    queue.push_back(std::move(c));
        } else {
            complete = false;
        }
        queue.pop_front();
    }
    return complete;
}

}  // namespace lodestore
