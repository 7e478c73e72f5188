// What the role constraints allow: which classes and roles may be linked
// with a topic. A constraint is an association with one member in the
// constraint role; its other members are classes, each with the role its
// instances play in such a link. Position k of a constraint is the pair
// (member_ids[k], role_ids[k]); a position is paired with every other
// position of its constraint, and a constraint with one position pairs it
// with itself.
//
// Every routine reads the classes of the topic once through the plug-in's
// GetClassesFromTopic (its classes and superclasses, then the topic itself)
// and reads g_Constraints without changing it. None sorts; duplicates stay
// unless said otherwise. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

// The classes and roles a new topic may take when linked with topicId.
// Clears roles and partnerClasses, then appends, for each pairing of a
// position of one of the topic's classes: the paired class (duplicates kept)
// and the paired role (each role once). The number of classes of the topic.
int FindPartnerClassesAndRoles(std::vector<int64_t>* roles, std::vector<int64_t>* partnerClasses,
                               int64_t topicId, std::vector<int64_t>* topicClasses);

// The classes a new topic may take in the role (*roles)[0], which must
// exist, when linked with topicId. Clears partnerClasses only. The number of
// classes of the topic.
int FindPartnerClassesForRole(std::vector<int64_t>* roles, std::vector<int64_t>* partnerClasses,
                              int64_t topicId, std::vector<int64_t>* topicClasses);

// The roles topicId may play opposite the partner classes (duplicates kept).
// 0; -1, with roles left as they were, when the topic has no class.
int FindAllowedRoles(int64_t topicId, const std::vector<int64_t>* partnerClasses,
                     std::vector<int64_t>* roles);

// Every link open to topicId as three parallel lists: the partner's role and
// class, and the constraint (its member in the constraint role) that allows
// it. Clears the three first. The number of classes of the topic.
int CollectConstraintRoles(std::vector<int64_t>* roles, std::vector<int64_t>* partnerClasses,
                           std::vector<int64_t>* constraintIds, int64_t topicId,
                           std::vector<int64_t>* topicClasses);
