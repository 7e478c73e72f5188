// Feeding the resolved records of an XTM import into the store, and
// freeing what is left of them. GUI thread, inside the import.
#pragma once

#include "xtm/xtm_records.h"

// Gives every topic its database id, binds it, makes the class links and
// feeds occurrences and associations; counts into the import's counters.
void FeedXtmTopics(XtmImport& import);

// Empties the import's topic and association records.
void FreeXtmRecords(XtmImport& import);
