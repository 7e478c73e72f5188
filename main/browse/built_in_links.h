// The structural links among the built-in topics, which no menu modifies or
// deletes.
#pragma once

#include <cstdint>

// Whether the link between topicId and otherTopicId, in which otherTopicId
// plays otherRoleId, is one of the links that every repository is built
// with (the root over the orphans holder and the class root, the class
// tree of the built-in classes, roles, types and scopes).
bool IsBuiltInLink(int64_t topicId, int64_t otherTopicId, int64_t otherRoleId);
