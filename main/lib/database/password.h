// Passwords are kept only as salted hashes (yescrypt, from libcrypt) beside
// the user's row; the embedded server keeps no accounts of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lodestore {

class Connection;

// A new salted hash of the password, or nothing when hashing failed.
std::optional<std::string> HashPassword(std::string_view password);
// Whether the password matches a stored hash; an empty hash matches nothing.
bool VerifyPassword(std::string_view password, const std::string& hash);

// Whether a name is the built-in single-user account, which has no password.
bool IsSingleUserAccount(std::string_view name);

// Checks a login against the user table: 0 accepted (*user_id set), 1 no
// such user, 2 wrong password.
int AuthenticateUser(Connection& connection, std::string_view name, std::string_view password,
                     int64_t* user_id);

// The user the last successful login authenticated; 0 before any.
int64_t LoggedInUser();
void SetLoggedInUser(int64_t user_id);

}  // namespace lodestore
