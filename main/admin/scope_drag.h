// Scopes dragged between the two lists of the scope editor, in the "wxScope"
// format: the same record and payload as a dragged topic, under a format of
// its own so that no topic drop target takes a scope. GUI thread.
#pragma once

#include "shell/topic_drag.h"

// The data format registered under the id "wxScope".
const wxDataFormat& ScopeDataFormat();

// The data object of one dragged scope: its id and name.
class DragDropScope : public DragDropTopic {
public:
    explicit DragDropScope(TopicRef scope);
    ~DragDropScope() override;

    TopicRef GetTopicRef() const { return GetTopic(); }
};

// The base of the scope drop targets: it owns a DragDropScope of the record
// it was built with and leaves the drop to its subclass.
class DropScopeTarget : public DropTopicTarget {
public:
    explicit DropScopeTarget(TopicRef scope);
    ~DropScopeTarget() override;
};
