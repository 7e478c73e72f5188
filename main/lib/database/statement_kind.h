// What a statement's text says about the room it may take on the disk.
#pragma once

#include <string_view>

namespace lodestore {

// Whether the statement writes and may take room: a statement that only
// gives rows back, or deletes rows or drops tables or databases, may not.
// The first word decides, in any letter case, after blanks, opening
// parentheses and comments; the body of an executable comment counts as
// the statement's own text.
bool TakesRoom(std::string_view sql);

// Whether the statement only gives rows back ("select", "show").
bool OnlyReads(std::string_view sql);

}  // namespace lodestore
