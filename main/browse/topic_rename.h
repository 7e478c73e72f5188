// A new title, applied to the lists of names the program keeps in memory
// once the store has taken it (ModifTitle). GUI thread.
#pragma once

#include <cstdint>
#include <string>

// Renames the topic, found by its id, in the shortcut titles and the
// history titles (every entry of it), and in the scope, role and
// association type caches and the class tree (its entry there). True when
// the topic is a cached scope, whose new name the scope filter must show.
bool RenameTopicInLists(int64_t topicId, const std::string& newName);
