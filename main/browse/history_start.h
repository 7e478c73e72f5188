// Where the main window starts, and where it goes when a topic cannot be
// read: plain functions over the process-wide history, shortcut and scope
// lists. GUI thread.
#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include <cstdint>
#include <string>

#include "lodestore.h"

// The name of the scope filter 0 as the program keeps and compares it;
// windows show it as AnyScopeLabel says.
inline constexpr const char* AnyScopeName = wxTRANSLATE("Any scope");

// The scope filter 0 as shown, in the current language.
wxString AnyScopeLabel();

// The first topic to show and the scope filter to show it under.
struct HistoryStart {
    int64_t topic_id = NodeIdRoot;
    int64_t scope_id = 0;
    std::string scope_name = AnyScopeName;
};

// Places the history cursor at start-up. With a history, the cursor becomes
// storedPosition (the user's stored cursor), brought into the history when
// it lies outside it, and the entry there gives the topic and the filter; a
// scope that is no longer cached becomes 0 (any scope), in the entry too.
// Without a history, the history starts with the root (topic 1, any scope,
// "Root") and the cursor 0.
HistoryStart StartHistory(int64_t storedPosition);

// The topic and the scope filter of the entry at the cursor, which must be
// in the history; a scope that is no longer cached becomes 0 (any scope), in
// the entry too.
HistoryStart HistoryEntryAtCursor();

// Forgets a topic that could not be read: every shortcut of it goes (the
// list is stored when one went; a failure is logged as a status message),
// and so does every history entry of it after entry 0, the cursor moving
// back over the entries it passes. The topic to try instead: the root when
// the cursor was 0 (the history is then left as it was), else the entry at
// the cursor.
int64_t ForgetUnreadableTopic(int64_t topicId);
