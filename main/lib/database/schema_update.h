// Changes to the tables of a current repository that need no new version:
// a repository made by an older build gets them when it is first opened.
#pragma once

#include <string>
#include <vector>

namespace lodestore {

class Connection;

// A user whose name another user's held equal under kCollation, and the
// name it has now.
struct RenamedUser {
    std::string before;
    std::string after;
};

// The collation of every text column and table: it tells apart the
// characters outside the Basic Multilingual Plane and ignores case and
// accents.
inline constexpr const char* kCollation = "utf8mb4_uca1400_ai_ci";

// Moves the tables of an older engine to InnoDB, converts the database and
// the tables whose collation is not kCollation, and gives assoc_member its
// two covering keys when it lacks them; does nothing on a repository that
// has all that. Every row is kept: where two user names are equal under
// kCollation, the later user gets the first free suffix " (2)", " (3)"... A table whose
// conversion fails keeps its rows and is tried again at the next open. The
// users renamed, if any. The connection must be on the repository.
std::vector<RenamedUser> UpdateSchemaOnOpen(Connection& connection);

}  // namespace lodestore
