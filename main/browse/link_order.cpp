/*
 * Sorts a topic record's chain of links by role name. OrderLinkChain copies the singly linked
 * chain into a vector of pointers and runs swap passes driven by MustSwap. MustSwap compares with
 * CompareRoleNames but leaves adjacent instance and subclass links unswapped. Only head.first_link
 * and the next_link fields change; the records themselves stay where they are.
 */
#include "browse/link_order.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Folds only ASCII A to Z. Other bytes, including those of multi-byte UTF-8, compare as unsigned
// byte values.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsInstanceOrSubclass(const TopicRecord& link)
{
    return link.role_id == NodeIdInstanceRole || link.role_id == NodeIdSubclassRole;
}

bool MustSwap(const TopicRecord& first, const TopicRecord& second)
{
    if (IsInstanceOrSubclass(first) && IsInstanceOrSubclass(second))
        return false;
    return CompareRoleNames(first.role_name, second.role_name) > 0;
}

}  // namespace

int CompareRoleNames(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldCase(a[i]);
        const unsigned char y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first. For example, "role" against
    // "Roles" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void OrderLinkChain(TopicRecord& head)
{
    std::vector<TopicRecord*> links;
    for (TopicRecord* link = head.first_link; link; link = link->next_link)
        links.push_back(link);
    if (links.size() < 2)
        return;
    // Every swap puts one pair of strictly unordered names in order, so the
    // passes end even with the pairs that never move.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < links.size(); ++i) {
            if (MustSwap(*links[i], *links[i + 1])) {
                std::swap(links[i], links[i + 1]);
                swapped = true;
            }
        }
    }
    head.first_link = links.front();
    for (size_t i = 0; i + 1 < links.size(); ++i)
        links[i]->next_link = links[i + 1];
    links.back()->next_link = nullptr;
}
