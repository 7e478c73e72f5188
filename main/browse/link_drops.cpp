// The drop actions of the link panes: a topic dropped on a pane, a group
// label or a topic button. Linking the dropped topic with the topic on
// display has its own windows (role choice, refusals); until they are
// wired here, every drop is refused, which ends it with wxDragNone.
#include "browse/link_panes.h"

bool WindowBouton::OnTopicDrop(int, int, TopicRef) { return true; }

bool TopicLabel::OnTopicDrop(int, int, TopicRef) { return true; }

bool TopicLabelTitle::OnTopicDrop(int, int, TopicRef) { return true; }

bool BoutonNode::OnTopicDrop(int, int, TopicRef) { return true; }
