// What a link pane shows of the topic on display: the plan of labels,
// spacers, topic buttons and the New button that the pane then builds,
// worked out from the topic's link chain without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lodestore.h"

inline constexpr int LinkPaneClasses = 0;
inline constexpr int LinkPaneInstances = 1;
inline constexpr int LinkPaneLinks = 2;

// From this many buttons on, a label shows their number.
inline constexpr int LinkGroupCountShown = 5;

// Whether the pane of that kind shows a link record: Classes the classes of
// the topic (a class link or a sub-topic link in which the other member
// plays the class role), Instances its instances and subclasses, Links every
// other link.
bool BelongsToLinkPane(int kind, const TopicRecord& link);

struct LinkPaneItem {
    enum class Kind { Label, Spacer, TopicButton, NewButton };
    Kind kind = Kind::Label;
    // Label: its text before wrapping, the role of its group, and the
    // number of buttons to show after it (0: none, under five).
    std::string text;
    int64_t role_id = 0;
    int count = 0;
    // TopicButton: the link record it stands for, in the topic's chain.
    const TopicRecord* link = nullptr;
};

struct LinkPanePlan {
    std::vector<LinkPaneItem> items;
    int button_count = 0;
    // The Classes pane found a class of the topic.
    bool found_class = false;
};

// The pane of that kind for the topic: kinds 0 and 1 open with a header
// label (" Classes", role 16; " Instances", role 15) when the topic has
// links at all; the Links pane groups consecutive links of one role under a
// label (" " + role name) with a spacer before every group but the first.
// The New button ends every pane except on the orphans holder and on the
// Classes pane of the class root.
LinkPanePlan PlanLinkPane(int kind, const TopicRecord& topic);
