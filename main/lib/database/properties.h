// Reading a topic's properties, shared by the property exports and the topic
// reader. Properties are read without the access-rights filter.
#pragma once

#include <cstdint>
#include <vector>

#include "lodestore.h"

namespace lodestore {

class Connection;

// Appends the topic's own categories, one entry per category; every entry's
// inheritable_loaded copies its inheritable flag. false when the read failed.
bool ReadTopicProperties(Connection& c, int64_t topic, std::vector<PropertyCategory>& out);

// Adds the topic's inheritable properties to the entry of the same category
// (a new one when there is none), with inheritable_loaded set.
bool ReadInheritedProperties(Connection& c, int64_t topic, std::vector<PropertyCategory>& out);

}  // namespace lodestore
