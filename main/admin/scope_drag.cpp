/*
 * Builds the dragged scope's data object and the base of the scope drop targets, both under one
 * "wxScope" format that is created on first use.
 */
#include "admin/scope_drag.h"

const wxDataFormat& ScopeDataFormat()
{
    static const wxDataFormat format("wxScope");
    return format;
}

DragDropScope::DragDropScope(TopicRef scope) : DragDropTopic(std::move(scope), ScopeDataFormat())
{
}

DragDropScope::~DragDropScope() = default;

DropScopeTarget::DropScopeTarget(TopicRef scope)
    : DropTopicTarget(new DragDropScope(std::move(scope)))
{
}

DropScopeTarget::~DropScopeTarget() = default;
