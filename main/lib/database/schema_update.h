// Changes to the tables of a current repository that need no new version:
// a repository made by an older build gets them when it is first opened.
#pragma once

namespace lodestore {

class Connection;

// The collation of every text column and table: it tells apart the
// characters outside the Basic Multilingual Plane and ignores case and
// accents.
inline constexpr const char* kCollation = "utf8mb4_uca1400_ai_ci";

// Converts the database and the tables whose collation is not kCollation,
// and gives assoc_member its two covering keys when it lacks them; does
// nothing on a repository that has both. A table whose conversion fails
// (two user names that kCollation holds equal) keeps its rows and its old
// collation and is tried again at the next open. The connection must be on
// the repository.
void UpdateSchemaOnOpen(Connection& connection);

}  // namespace lodestore
