// Walks up the class links. A topic's classes are the topics that play the
// class role in an association (of any type) in which it plays the instance
// or the subclass role. Every walk keeps the set of topics it has seen, so a
// class reached along two paths is visited once and a cycle in damaged data
// ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lodestore {

class Connection;

struct ClassRef {
    int64_t id = 0;
    std::string name;
};

// The classes of a topic in the order the server returns them; nothing when
// the read failed.
std::optional<std::vector<ClassRef>> ClassesOf(Connection& connection, int64_t topic);

// Breadth-first from start (visited first): visit is called once for every
// topic not yet in seen, which the walk adds to. False when a read of
// classes failed; the walk goes on with the classes it could read.
bool WalkClassesUp(Connection& connection, ClassRef start, std::unordered_set<int64_t>& seen,
                   const std::function<void(const ClassRef&)>& visit);

}  // namespace lodestore
