#include "shell/topic_tree.h"

#include <vector>

// Both walks keep their own stack: a topic with thousands of associations
// has a chain that long, too deep for recursion.

TopicRecord* FindTopicNode(TopicRecord* record, int64_t topicId, int64_t assocId)
{
    std::vector<TopicRecord*> pending;
    if (record)
        pending.push_back(record);
    while (!pending.empty()) {
        TopicRecord* current = pending.back();
        pending.pop_back();
        if (current->node_id == topicId && current->assoc_id == assocId)
            return current;
        // Pushed last, popped first: next_link is searched before first_link.
        if (current->first_link)
            pending.push_back(current->first_link);
        if (current->next_link)
            pending.push_back(current->next_link);
    }
    return nullptr;
}

void FreeTopicTree(TopicRecord* record, bool destroyRecord)
{
    if (!record)
        return;
    std::vector<TopicRecord*> pending;
    for (TopicRecord* link : {record->next_link, record->first_link})
        if (link)
            pending.push_back(link);
    record->next_link = nullptr;
    record->first_link = nullptr;
    while (!pending.empty()) {
        TopicRecord* current = pending.back();
        pending.pop_back();
        for (TopicRecord* link : {current->next_link, current->first_link})
            if (link)
                pending.push_back(link);
        delete current;
    }
    if (destroyRecord)
        delete record;
}
