/*
 * Decides whether a link between two topics, seen from one of them, is in a fixed table of rows.
 * Each row names a topic, the others it links to and the roles accepted for the other; the
 * function scans the rows in order and stops at the first match.
 */
#include "browse/built_in_links.h"

#include <algorithm>
#include <vector>

#include "lodestore.h"

namespace {

// One row: the topic, the other topics, and the roles the other plays
// (an empty list: any role).
struct BuiltInLink {
    int64_t topic;
    std::vector<int64_t> others;
    std::vector<int64_t> roles;
};

bool Holds(const std::vector<int64_t>& list, int64_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool IsBuiltInLink(int64_t topicId, int64_t otherTopicId, int64_t otherRoleId)
{
    constexpr int64_t Upper = NodeIdUpperTopicRole, Sub = NodeIdSubTopicRole;
    constexpr int64_t Instance = NodeIdInstanceRole, Class = NodeIdClassRole,
                      Subclass = NodeIdSubclassRole;
    // Each link is listed once from each end, so the roles swap: the row for 1 over 17 wants Sub,
    // and the row for 17 over 1 wants Upper.
    static const BuiltInLink links[] = {
        {1, {7}, {}},
        {7, {1}, {}},
        {1, {17}, {Sub}},
        {17, {1}, {Upper}},
        {2, {3, 4, 5}, {Subclass}},
        {3, {2}, {Class}},
        {4, {2}, {Class}},
        {5, {2}, {Class}},
        {2, {17}, {Class}},
        {17, {2}, {Subclass}},
        {17, {19}, {Subclass}},
        {19, {17}, {Class}},
        {3, {8, 9, 14}, {Instance}},
        {8, {3}, {Class}},
        {9, {3}, {Class}},
        {14, {3}, {Class}},
        {4, {10, 11, 12, 13, 15, 16, 18}, {Instance}},
        {10, {4}, {Class}},
        {11, {4}, {Class}},
        {12, {4}, {Class}},
        {13, {4}, {Class}},
        {15, {4}, {Class}},
        {16, {4}, {Class}},
        {18, {4}, {Class}},
        {5, {6}, {Instance, Subclass}},
        {6, {5}, {Class}},
    };
    for (const BuiltInLink& link : links) {
        // Example: topic 5, other 6, role Subclass matches the row for 5 over 6, and so does role
        // Instance. With role Upper no row matches, and the result is false.
        if (link.topic == topicId && Holds(link.others, otherTopicId) &&
            (link.roles.empty() || Holds(link.roles, otherRoleId)))
            return true;
    }
    return false;
}
