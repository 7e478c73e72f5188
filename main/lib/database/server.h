// Internal helpers of the server frame shared by the other sources.
#pragma once

#include <string>

namespace lodestore {

// True for a database name that can be put in a statement: letters, digits,
// '_', '$' and '-', 1 to 64 characters. It is still quoted with backticks.
bool IsSafeDatabaseName(const std::string& name);

// The value of a server variable ("wait_timeout", "max_allowed_packet") as
// text; the name itself when the server gives no row.
std::string ReadServerVariable(const std::string& name);

}  // namespace lodestore
