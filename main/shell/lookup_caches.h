// Filling the lookup caches and the history once the login is over, through
// the bound plug-in, as the logged-in user (globals.h). GUI thread.
#pragma once

// Roles, association types and scopes (the direct subclasses and instances
// of their classes), the class tree from the class root, and the
// constraints; each list is emptied first.
void FillLookupCaches();

// The user's stored history, of the topics the user may read.
void LoadHistory();
