// Reading the per-user lists of topic and scope pairs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "access.h"

namespace lodestore {

class Connection;

// Appends the pairs of an id text ("topic;scope;topic;scope") whose topics
// the user may read, with the topics' names, in the order of the text. A
// missing last scope reads as 0. One statement for the whole list.
void GetReadableNodeNames(Connection& connection, std::string_view list,
                          std::vector<int64_t>* topic_ids, std::vector<int64_t>* scope_ids,
                          std::vector<std::string>* titles, const UserContext& user);

}  // namespace lodestore
