#include "admin/constraints.h"

#include <algorithm>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace {

void ReadClasses(int64_t topicId, std::vector<int64_t>* classes)
{
    classes->clear();
    if (store::GetClassesFromTopic)
        store::GetClassesFromTopic(topicId, classes);
}

// A record whose two lists differ in length is read as far as both go.
size_t PositionCount(const ConstraintRecord& constraint)
{
    return std::min(constraint.member_ids.size(), constraint.role_ids.size());
}

// Every other position of the constraint; the only one with itself.
bool IsPaired(size_t count, size_t j, size_t k) { return count == 1 || j != k; }

// Calls visit(constraint, k) for every position k paired with a position
// whose class is cls, in list and position order.
template <typename Visit>
void ForEachPairing(int64_t cls, Visit visit)
{
    for (const ConstraintRecord& constraint : g_Constraints) {
        const size_t count = PositionCount(constraint);
        for (size_t j = 0; j < count; ++j) {
            if (constraint.member_ids[j] != cls)
                continue;
            for (size_t k = 0; k < count; ++k)
                if (IsPaired(count, j, k))
                    visit(constraint, k);
        }
    }
}

}  // namespace

int FindPartnerClassesAndRoles(std::vector<int64_t>* roles, std::vector<int64_t>* partnerClasses,
                               int64_t topicId, std::vector<int64_t>* topicClasses)
{
    ReadClasses(topicId, topicClasses);
    roles->clear();
    partnerClasses->clear();
    for (int64_t cls : *topicClasses)
        ForEachPairing(cls, [&](const ConstraintRecord& constraint, size_t k) {
            partnerClasses->push_back(constraint.member_ids[k]);
            const int64_t role = constraint.role_ids[k];
            if (std::find(roles->begin(), roles->end(), role) == roles->end())
                roles->push_back(role);
        });
    return static_cast<int>(topicClasses->size());
}

int FindPartnerClassesForRole(std::vector<int64_t>* roles, std::vector<int64_t>* partnerClasses,
                              int64_t topicId, std::vector<int64_t>* topicClasses)
{
    ReadClasses(topicId, topicClasses);
    partnerClasses->clear();
    if (roles->empty())
        return static_cast<int>(topicClasses->size());
    const int64_t role = roles->front();
    for (int64_t cls : *topicClasses)
        ForEachPairing(cls, [&](const ConstraintRecord& constraint, size_t k) {
            if (constraint.role_ids[k] == role)
                partnerClasses->push_back(constraint.member_ids[k]);
        });
    return static_cast<int>(topicClasses->size());
}

int FindAllowedRoles(int64_t topicId, const std::vector<int64_t>* partnerClasses,
                     std::vector<int64_t>* roles)
{
    std::vector<int64_t> classes;
    ReadClasses(topicId, &classes);
    if (classes.empty())
        return -1;
    roles->clear();
    // Position i holds the partner's class; the topic plays the role of a
    // position j of one of its own classes paired with i. The topic's
    // classes lead over the positions: a class listed twice gives its role
    // twice.
    for (int64_t partner : *partnerClasses) {
        for (const ConstraintRecord& constraint : g_Constraints) {
            const size_t count = PositionCount(constraint);
            for (size_t i = 0; i < count; ++i) {
                if (constraint.member_ids[i] != partner)
                    continue;
                for (int64_t cls : classes)
                    for (size_t j = 0; j < count; ++j)
                        if (constraint.member_ids[j] == cls && IsPaired(count, i, j))
                            roles->push_back(constraint.role_ids[j]);
            }
        }
    }
    return 0;
}

int CollectConstraintRoles(std::vector<int64_t>* roles, std::vector<int64_t>* partnerClasses,
                           std::vector<int64_t>* constraintIds, int64_t topicId,
                           std::vector<int64_t>* topicClasses)
{
    ReadClasses(topicId, topicClasses);
    roles->clear();
    partnerClasses->clear();
    constraintIds->clear();
    for (int64_t cls : *topicClasses)
        ForEachPairing(cls, [&](const ConstraintRecord& constraint, size_t k) {
            partnerClasses->push_back(constraint.member_ids[k]);
            roles->push_back(constraint.role_ids[k]);
            constraintIds->push_back(constraint.topic_id);
        });
    return static_cast<int>(topicClasses->size());
}
