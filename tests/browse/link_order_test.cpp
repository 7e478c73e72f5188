// The order of the link chain: by role name ignoring case, stable, with
// instance and subclass neighbours never swapped.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "browse/link_order.h"

namespace {

// One link of the chain to build: its topic name, its role id and the role name used for sorting.
struct Link {
    const char* name;
    int64_t role;
    const char* role_name;
};

// The names of the chain after ordering a chain built from the links.
std::vector<std::string> Order(const std::vector<Link>& links)
{
    // A deque keeps the records in place as more are added, so the next_link pointers into it stay
    // valid.
    std::deque<TopicRecord> records;
    TopicRecord head;
    // next always points at the last link field, so each record is appended to the tail of the
    // chain.
    TopicRecord** next = &head.first_link;
    for (const Link& link : links) {
        TopicRecord& record = records.emplace_back();
        record.name = link.name;
        record.role_id = link.role;
        record.role_name = link.role_name;
        *next = &record;
        next = &record.next_link;
    }
    // The chain is reordered in place; the result is read by walking from head.first_link.
    OrderLinkChain(head);
    std::vector<std::string> names;
    for (TopicRecord* link = head.first_link; link; link = link->next_link)
        names.push_back(link->name);
    return names;
}

TEST(OrderLinkChain, SortsByRoleNameIgnoringCaseAndKeepsEqualNamesInOrder)
{
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::vector<std::string> expected;
    };
    // In "others still pass them", Class sorts ahead of the pair, while Subclass stays before
    // Instance although "Instance" compares lower.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {{"a", 12, "Member"}}, {"a"}},
        {"case ignored", {{"a", 20, "zeta"}, {"b", 21, "Alpha"}, {"c", 12, "member"}},
         {"b", "c", "a"}},
        {"stable", {{"x", 20, "Role"}, {"y", 12, "Member"}, {"z", 20, "role"}}, {"y", "x", "z"}},
        {"a prefix sorts first", {{"a", 20, "Members"}, {"b", 12, "Member"}}, {"b", "a"}},
        {"instance and subclass neighbours stay", {{"s", 18, "Subclass"}, {"i", 15, "Instance"}},
         {"s", "i"}},
        {"others still pass them",
         {{"s", 18, "Subclass"}, {"i", 15, "Instance"}, {"c", 16, "Class"}},
         {"c", "s", "i"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order(c.links), c.expected) << c.what;
}

TEST(CompareRoleNames, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CompareRoleNames("ROLE", "role"), 0);
    // A name that is a prefix of another sorts before it.
    EXPECT_LT(CompareRoleNames("Role", "roles"), 0);
    // Bytes above 0x7F are not case-folded and sort after every ASCII letter.
    EXPECT_GT(CompareRoleNames("\xc3\x89t\xc3\xa9", "zeta"), 0) << "bytes above ASCII sort last";
}

}  // namespace
