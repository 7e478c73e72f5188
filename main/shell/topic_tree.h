// Chains of topic records: the head record of a shown topic and, through
// first_link and next_link, the link records that GetNode allocated.
#pragma once

#include <cstdint>

#include "lodestore.h"

// The record in the chain from record (itself included) with that topic id
// and association id, searched depth-first (next_link before first_link), or
// null.
TopicRecord* FindTopicNode(TopicRecord* record, int64_t topicId, int64_t assocId);

// Deletes every record reached through record's first_link and next_link and
// sets both pointers to null. With destroyRecord, deletes record itself too
// (it must then come from new, and the caller's pointer to it is dead).
// Never frees a chain that a copy of the record still uses.
void FreeTopicTree(TopicRecord* record, bool destroyRecord);
