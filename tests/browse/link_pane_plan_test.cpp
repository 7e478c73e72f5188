// What each link pane shows of a topic's link chain: header and group
// labels, spacers, counts and the New button.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "browse/link_pane_plan.h"

namespace {

// One entry of a test chain: type becomes the link's association type, role its role id, and
// role_name the text a group label shows, which is empty unless given.
struct Link {
    const char* name;
    int64_t type;
    int64_t role;
    const char* role_name = "";
};

// A topic with a chain of links made from the list.
class Topic {
public:
    // Builds the head record and a singly linked chain of link records in list order, with the
    // head's first_link pointing at the first record. The records live in a deque because
    // emplace_back on a deque never moves the elements already in it, so the pointers stored in
    // earlier next_link fields stay valid; a vector could reallocate and leave them dangling.
    Topic(int64_t id, const std::vector<Link>& links)
    {
        m_head.node_id = id;
        // next addresses the slot that the next record is hung on: first the head's first_link,
        // then each record's own next_link. The slot after the last record is never written here.
        TopicRecord** next = &m_head.first_link;
        for (const Link& link : links) {
            TopicRecord& record = m_links.emplace_back();
            record.name = link.name;
            record.assoc_type = link.type;
            record.role_id = link.role;
            record.role_name = link.role_name;
            *next = &record;
            next = &record.next_link;
        }
    }
    // PlanLinkPane walks from this head, so the Topic must outlive any plan made from it, because
    // its items point into m_links.
    const TopicRecord& Head() const { return m_head; }

private:
    TopicRecord m_head;
    std::deque<TopicRecord> m_links;
};

// The plan as text: "[label]" or "[label] (n)", "---", the button's name,
// "<New>".
std::vector<std::string> Describe(const LinkPanePlan& plan)
{
    std::vector<std::string> out;
    for (const LinkPaneItem& item : plan.items) {
        switch (item.kind) {
        case LinkPaneItem::Kind::Label:
            // A count of zero adds nothing. A count of 5 gives "[ Owner] (5)".
            out.push_back("[" + item.text + "]" +
                          (item.count ? " (" + std::to_string(item.count) + ")" : ""));
            break;
        case LinkPaneItem::Kind::Spacer:
            out.push_back("---");
            break;
        case LinkPaneItem::Kind::TopicButton:
            // A topic button carries no text of its own here, so its name is read through the link
            // it points to.
            out.push_back(item.link->name);
            break;
        case LinkPaneItem::Kind::NewButton:
            out.push_back("<New>");
            break;
        }
    }
    return out;
}

using Items = std::vector<std::string>;
// Related is a type that is neither of the two named ones, and the tests use it for plain links.
constexpr int64_t ClassLink = NodeIdClassLinkType, SubTopic = NodeIdSubTopicType, Related = 8;

TEST(PlanLinkPane, SortsEachLinkIntoItsPane)
{
    const Topic topic(30, {
                              {"Body", ClassLink, 16, "Class"},
                              {"Moon", Related, 12, "Member"},
                              {"Upper", SubTopic, 10, "Upper topic"},
                              {"Lower", SubTopic, 11, "Sub-topic"},
                              {"Parent", SubTopic, 16, "Class"},
                              {"Earth", ClassLink, 15, "Instance"},
                              {"Rock", ClassLink, 18, "Subclass"},
                              {"Odd", ClassLink, 12, "Member"},
                          });
    // The expectations show that the role, not the type, chooses the pane. "Parent", a SubTopic
    // link in role 16, joins the class link "Body" on the Classes pane. Roles 15 and 18 go to
    // Instances, and everything else goes to Links.
    const LinkPanePlan classes = PlanLinkPane(LinkPaneClasses, topic.Head());
    EXPECT_EQ(Describe(classes), (Items{"[ Classes]", "Body", "Parent", "<New>"}));
    EXPECT_TRUE(classes.found_class);
    EXPECT_EQ(classes.button_count, 2);
    // Even the fixed header label carries a role, so a later action on it knows which pane it
    // heads.
    EXPECT_EQ(classes.items[0].role_id, NodeIdClassRole);

    const LinkPanePlan instances = PlanLinkPane(LinkPaneInstances, topic.Head());
    EXPECT_EQ(Describe(instances), (Items{"[ Instances]", "Earth", "Rock", "<New>"}));
    EXPECT_FALSE(instances.found_class);
    EXPECT_EQ(instances.items[0].role_id, NodeIdInstanceRole);

    // A class link in a role of its own is a link like any other.
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneLinks, topic.Head())),
              (Items{"[ Member]", "Moon", "---", "[ Upper topic]", "Upper", "---", "[ Sub-topic]",
                     "Lower", "---", "[ Member]", "Odd", "<New>"}));
}

TEST(PlanLinkPane, GroupsAreRunsOfOneRoleInChainOrder)
{
    const Topic topic(30, {
                              {"A", Related, 12, "Member"},
                              {"B", Related, 20, "Owner"},
                              {"C", Related, 12, "Member"},
                          });
    // A and C share a role, but B stands between them in the chain, so the Member group opens
    // twice. Spacers separate groups, with none before the first or after the last, and the New
    // button comes last.
    const LinkPanePlan links = PlanLinkPane(LinkPaneLinks, topic.Head());
    EXPECT_EQ(Describe(links),
              (Items{"[ Member]", "A", "---", "[ Owner]", "B", "---", "[ Member]", "C", "<New>"}));
    // Index 3 is the second label: label A, spacer, label B.
    EXPECT_EQ(links.items[3].role_id, 20);
    // button_count counts topic buttons over all groups, not groups or labels.
    EXPECT_EQ(links.button_count, 3);
}

TEST(PlanLinkPane, LabelsCountTheirButtonsFromFiveOn)
{
    // The chain holds 4 Member links, then 5 Owner links, then 5 class links in role 15 that go to
    // Instances. No link is in role 16.
    std::vector<Link> chain;
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    for (int i = 0; i < 4; ++i)
        chain.push_back({names[i], Related, 12, "Member"});
    for (int i = 4; i < 9; ++i)
        chain.push_back({names[i], Related, 21, "Owner"});
    for (int i = 0; i < 5; ++i)
        chain.push_back({names[i], ClassLink, 15, "Instance"});
    const Topic topic(30, chain);

    const Items links = Describe(PlanLinkPane(LinkPaneLinks, topic.Head()));
    // Index 6 is the Owner label: Member label, a–d, spacer, then the label.
    EXPECT_EQ(links.at(0), "[ Member]") << "four buttons: no count";
    EXPECT_EQ(links.at(6), "[ Owner] (5)") << "the last group is counted after the walk";
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneInstances, topic.Head())).at(0), "[ Instances] (5)");
    // The chain is not empty, so the Classes header appears even without a class link, and it
    // shows no count.
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneClasses, topic.Head())).at(0), "[ Classes]");
}

TEST(PlanLinkPane, TopicsWithoutLinksAndTheTwoThatHaveNoNewButton)
{
    // An empty chain gives no header on any pane, only the New button.
    const Topic lonely(30, {});
    for (int kind : {LinkPaneClasses, LinkPaneInstances, LinkPaneLinks})
        EXPECT_EQ(Describe(PlanLinkPane(kind, lonely.Head())), Items{"<New>"}) << kind;

    // The orphans holder: header labels, its links, no New button anywhere.
    const Topic orphans(NodeIdOrphans, {{"Root", SubTopic, 10, "Upper topic"}});
    // The orphans holder's Classes and Instances panes keep their headers with nothing under them.
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneClasses, orphans.Head())), Items{"[ Classes]"});
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneInstances, orphans.Head())), Items{"[ Instances]"});
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneLinks, orphans.Head())),
              (Items{"[ Upper topic]", "Root"}));

    // The class root has no New button on its Classes pane only.
    const Topic classRoot(NodeIdClassRoot, {{"Event", ClassLink, 18, "Subclass"}});
    // The subclass link in role 18 lands on Instances. The Links pane has nothing, so it shows
    // neither a label nor a spacer.
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneClasses, classRoot.Head())), Items{"[ Classes]"});
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneInstances, classRoot.Head())),
              (Items{"[ Instances]", "Event", "<New>"}));
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneLinks, classRoot.Head())), Items{"<New>"});
}

TEST(PlanLinkPane, ALinkWithoutARoleOpensNoGroup)
{
    // A role id of 0 with an empty name gets no label, yet a spacer still parts it from the Member
    // group that follows.
    const Topic topic(30, {{"Nameless", Related, 0, ""}, {"Moon", Related, 12, "Member"}});
    EXPECT_EQ(Describe(PlanLinkPane(LinkPaneLinks, topic.Head())),
              (Items{"Nameless", "---", "[ Member]", "Moon", "<New>"}));
}

}  // namespace
