// The order in which the link panes show the links of the topic on display.
#pragma once

#include <string>

#include "lodestore.h"

// Orders the link chain of head (first_link, then next_link) by role name,
// ignoring the case of A to Z, keeping the order of equal names: neighbours
// are swapped until none is out of order, except that two neighbours that
// both play the instance or the subclass role (15, 18) are never swapped.
void OrderLinkChain(TopicRecord& head);

// <0, 0 or >0 as a sorts before, with or after b, ignoring the case of A to Z.
int CompareRoleNames(const std::string& a, const std::string& b);
