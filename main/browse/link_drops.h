// Linking a dropped topic with the topic on display, as the link panes, their
// labels and their buttons do. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class wxWindow;

// What the role constraints say about a drop; replaceable by tests.
struct LinkRoleChoice {
    // The roles topicId may play opposite partnerClasses, in roles (cleared
    // first): 0, or -1 (roles untouched) when topicId has no class.
    std::function<int(int64_t topicId, const std::vector<int64_t>& partnerClasses,
                      std::vector<int64_t>* roles)>
        findAllowedRoles;
    // Shows the role chooser modally over parent: the role chosen, 0 when
    // none was.
    std::function<int64_t(const std::vector<int64_t>& roles, wxWindow* parent)> selectRole;
};

// The choice in use; the program's own unless a test put another in.
LinkRoleChoice& CurrentLinkRoleChoice();
// The program's own: the constraint lookup and the role chooser.
LinkRoleChoice ProgramLinkRoleChoice();

// Links droppedId, playing droppedRole or a role the constraints give, with
// the topic on display playing currentRole, in an association of assocType
// under the main window's scope filter, then has the topic shown again.
// 0 when the link was attempted, 1 when nothing was linked (the orphans
// holder, "Weird association" declined, or an edit the user kept), -1 when
// the role choice was cancelled. rolesFromConstraints receives the flag
// handed to LinkTopics.
int CheckClassLink(int64_t droppedId, int64_t assocType, int64_t currentRole, int64_t droppedRole,
                   bool* rolesFromConstraints, wxWindow* parent);

// Whether the user may add links to the topic on display.
bool MayLinkShownTopic();
