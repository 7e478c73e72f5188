/*
 * Turns a topic's chain of link records into the ordered items a link pane shows, with no window
 * involved. BelongsToLinkPane puts each link into exactly one of the three panes by its
 * association type and role. PlanLinkPane walks the chain once. For Classes and Instances it opens
 * a header label; for Links it opens a new labelled group at each change of role. It adds one
 * topic button per link kept, gives each label its count as its group closes, and appends the New
 * button last.
 */
#include "browse/link_pane_plan.h"

namespace {

bool IsStructuralLink(const TopicRecord& link)
{
    // Only the association type makes a link structural; the role then tells which side the other
    // member stands on.
    return link.assoc_type == NodeIdClassLinkType || link.assoc_type == NodeIdSubTopicType;
}

LinkPaneItem Item(LinkPaneItem::Kind kind)
{
    LinkPaneItem item;
    item.kind = kind;
    return item;
}

LinkPaneItem Label(std::string text, int64_t roleId)
{
    LinkPaneItem item = Item(LinkPaneItem::Kind::Label);
    item.text = std::move(text);
    item.role_id = roleId;
    return item;
}

// Gives the label its count once its group is complete.
void CloseGroup(LinkPaneItem* label, int count)
{
    // A null label means no group was opened. A group of 4 buttons leaves count at 0, so its label
    // shows no number; a group of 5 sets it to 5.
    if (label && count >= LinkGroupCountShown)
        label->count = count;
}

}  // namespace

bool BelongsToLinkPane(int kind, const TopicRecord& link)
{
    const bool isClass = link.role_id == NodeIdClassRole;
    const bool isInstance =
        link.role_id == NodeIdInstanceRole || link.role_id == NodeIdSubclassRole;
    switch (kind) {
    case LinkPaneClasses:
        return IsStructuralLink(link) && isClass;
    case LinkPaneInstances:
        return IsStructuralLink(link) && isInstance;
    default:
        // The Links pane, and any other kind value, takes every link the Classes and Instances
        // panes refuse.
        return !(IsStructuralLink(link) && (isClass || isInstance));
    }
}

LinkPanePlan PlanLinkPane(int kind, const TopicRecord& topic)
{
    LinkPanePlan plan;
    std::vector<LinkPaneItem>& items = plan.items;
    if (topic.first_link) {
        // The index of the last label: items grow, so no pointer is kept.
        long lastLabel = -1;
        int64_t groupRole = 0;
        int groupCount = 0;
        if (kind == LinkPaneClasses || kind == LinkPaneInstances) {
            items.push_back(kind == LinkPaneClasses ? Label(" Classes", NodeIdClassRole)
                                                    : Label(" Instances", NodeIdInstanceRole));
            // The header sits at index 0. No other label is opened outside the Links pane, so the
            // header's count ends up as the total number of buttons.
            lastLabel = 0;
        }
        for (const TopicRecord* link = topic.first_link; link; link = link->next_link) {
            if (!BelongsToLinkPane(kind, *link))
                continue;
            if (kind == LinkPaneClasses)
                plan.found_class = true;
            // Groups follow consecutive runs, not distinct roles: roles A, B, A give three groups.
            // groupRole starts at 0, so a first link of role 0 opens no group.
            if (kind == LinkPaneLinks && link->role_id != groupRole) {
                CloseGroup(lastLabel < 0 ? nullptr : &items[lastLabel], groupCount);
                groupCount = 0;
                groupRole = link->role_id;
                // items is empty only before the first group of the Links pane, so every later
                // group gets a spacer first.
                if (!items.empty())
                    items.push_back(Item(LinkPaneItem::Kind::Spacer));
                items.push_back(Label(" " + link->role_name, link->role_id));
                lastLabel = static_cast<long>(items.size()) - 1;
            }
            LinkPaneItem button = Item(LinkPaneItem::Kind::TopicButton);
            button.link = link;
            items.push_back(button);
            ++groupCount;
            ++plan.button_count;
        }
        // Closes the last group, or the header of the Classes and Instances panes.
        CloseGroup(lastLabel < 0 ? nullptr : &items[lastLabel], groupCount);
    }
    // This check does not depend on the chain, so a topic without links still gets a pane holding
    // just the New button.
    const bool newButton = topic.node_id != NodeIdOrphans &&
        !(kind == LinkPaneClasses && topic.node_id == NodeIdClassRoot);
    if (newButton)
        items.push_back(Item(LinkPaneItem::Kind::NewButton));
    return plan;
}
