// The per-user texts that hold ids ("1;0;7;0", "1;0;19;6;") are parsed into
// integers before any of their numbers reaches a statement, and rebuilt from
// integers when they are written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lodestore {

// The numbers of a ';'-separated text; tokens that are not decimal integers
// are dropped.
std::vector<int64_t> ParseIdList(std::string_view text);

// "a;b;c;" when every number is followed by ';' (history, window columns),
// "a;b;c" when the numbers are only joined (shortcuts).
enum class IdListForm { Terminated, Joined };
std::string FormatIdList(const std::vector<int64_t>& ids, IdListForm form);

// Whether a stored text ends with ';' after its last number.
IdListForm DetectIdListForm(std::string_view text);

// An id given as text: decimal digits only, within int64_t; nothing for any
// other text (signs, blanks, letters, overflow).
std::optional<int64_t> ParseId(std::string_view text);

}  // namespace lodestore
