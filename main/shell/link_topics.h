// Linking two topics by a new two-member association on behalf of the
// windows (drops on the link panes, the search results' commands, new topics
// and roles), keeping the class tree and the constraint list current. GUI
// thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lodestore.h"

// Makes an association of the type between the two topics in their roles
// through the store's NewAssoc, with the logged-in user's context and the
// lookup caches. A role of 0 stands for the default role; a scope of 0 for
// the scopes of the topic on display (none without a main window). With
// rolesFromConstraints, a constraint that fits the two topics' classes and
// the second role chooses the type and the first role.
//
// The result is NewAssoc's: the new or existing association's id, 1 when
// the store refused a class link (after the message "These topics already
// inherit from each other"), 0 when nothing was created; 0 too, after the
// message "Circular link", for a topic linked with itself, before anything
// is read or written. The callers refresh their windows themselves.
int64_t LinkTopics(int64_t assocType, int64_t topicA, int64_t roleA, int64_t topicB,
                   int64_t roleB, int64_t scopeId, bool rolesFromConstraints);

// Reloads g_Constraints when one of the members (parallel to roles) is an
// association type of g_AssocTypeIds playing the constraint role; at most
// once per call.
void ReloadConstraintsIfNeeded(std::vector<int64_t> memberIds, std::vector<int64_t> roleIds);

// Refills the class-tree cache (g_ClassLevels, g_ClassIds, g_ClassNames,
// g_ClassNoteInheritable) from the class root.
void RefillClassTree();

// The association type and first role that a constraint gives two topics
// whose classes (each list ending with the topic itself) are classesA and
// classesB, the second playing roleB: the first constraint in order with a
// member among classesB in roleB and another member (or the same, for a
// constraint of a single member) among classesA. None when no constraint
// fits.
struct ConstraintChoice {
    int64_t assocType = 0;
    int64_t roleA = 0;
};
std::optional<ConstraintChoice> ChooseFromConstraints(
    const std::vector<ConstraintRecord>& constraints, const std::vector<int64_t>& classesA,
    const std::vector<int64_t>& classesB, int64_t roleB);
