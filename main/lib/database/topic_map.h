// The topic-map rules shared by the association and topic exports. These
// call one another (a new class link drops a link to the class root, a
// deletion ties a topic to the orphans holder), so they are plain functions
// that throw StatementFailed (checked_sql.h); each export wraps one of them
// and turns a failure into its own failure value, inside one transaction
// that a failure takes back whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checked_sql.h"
#include "lodestore.h"

namespace lodestore {

// What an association call hands on to the calls it makes: the user
// context, the topic on display and the program's lookup caches, which are
// refilled in place (null pointers are skipped).
struct MapSession {
    int64_t user_id = 0;
    std::string groups_sql;
    bool is_admin = false;
    const TopicRecord* topic = nullptr;
    std::vector<int64_t>* role_ids = nullptr;
    std::vector<std::string>* role_names = nullptr;
    std::vector<int64_t>* scope_ids = nullptr;
    std::vector<std::string>* scope_names = nullptr;
    std::vector<int64_t>* type_ids = nullptr;
    std::vector<std::string>* type_names = nullptr;
};

inline bool IsMemberRole(int64_t role)
{
    return role == NodeIdInstanceRole || role == NodeIdSubclassRole;
}

// Topics below the first user topic are the store's own: their ids are
// fixed in both deliverables.
inline bool IsBuiltInTopic(int64_t topic) { return topic > 0 && topic < NodeIdFirstUserTopic; }

// NewAssoc's rules; role_a receives the role stored for a.
int64_t CreateAssociation(const MapSession& session, int64_t type, int64_t a, int64_t& role_a,
                          int64_t b, int64_t role_b, std::vector<int64_t> scopes);
// DelAssoc's rules.
void DeleteAssociation(const MapSession& session, int64_t assoc, int64_t member);
// The association with its members and scopes, no rule applied.
void DeleteAssociationRows(int64_t assoc);
// Every instance membership of the topic, in the listed associations or in
// all when none are listed, becomes a subclass membership.
void MakeSubclassMemberships(int64_t topic, const std::vector<int64_t>& within = {});
bool TopicExists(int64_t topic);
// Deletes the topic's link to the orphans holder, if it has one.
void RemoveOrphanLink(int64_t topic);
// The same for many topics, with one query.
void RemoveOrphanLinks(const std::vector<int64_t>& topics);
// Whether candidate is a class of topic, directly or further up, through
// class links other than the association ignored.
bool IsAncestor(int64_t topic, int64_t candidate, int64_t ignored_assoc = 0);
// Whether the two topics are members of one association.
bool ShareAssociation(int64_t a, int64_t b);
// Those of the candidates that share an association with topic, in one query.
std::vector<int64_t> SharingAssociationWith(int64_t topic, const std::vector<int64_t>& candidates);
// Refills the caches of the classes whose flag is set.
void RefillCaches(const MapSession& session, bool scopes, bool roles, bool types);

// Runs body as one transaction. When a statement fails, takes back what it
// wrote, refills the caches, which may name a topic taken back, and returns
// failure.
template <typename R, typename Body>
R UndoMapOnFailure(const MapSession& session, R failure, Body&& body)
{
    try {
        Transaction whole(MainConnection());
        R result = body();
        if (whole.Commit())
            return result;
    } catch (const StatementFailed&) {
    }
    RefillCaches(session, true, true, true);
    return failure;
}

// NewNode's work; name is escaped by the caller. The topic's id, or 0 when
// refused (a name that would end its literal early, malformed rights, a
// class that does not exist) before anything was written.
int64_t CreateTopic(const MapSession& session, int64_t group_id, const char* rights,
                    std::string_view escaped_name, bool always_create, int64_t note_source_id,
                    int64_t class_id, const std::vector<int64_t>& scopes, NowFn* now);
// The first topic of that name (escaped by the caller), whatever its rights.
std::optional<int64_t> FindTopicByName(std::string_view escaped_name);
// NukeNode's work.
void DeleteTopic(int64_t topic);

}  // namespace lodestore
