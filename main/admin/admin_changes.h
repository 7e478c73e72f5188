// How the user and group windows learn of each other's saves without
// knowing each other: each open window listens, and a save is told to every
// listener through NotifyAdminChange. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One stored change of a user or a group.
struct AdminChange {
    enum class Subject { User, Group };
    Subject subject = Subject::User;
    char mode = 'A';           // 'A' a new one, 'U' a new name, 'D' deleted
    int64_t id = 0;
    std::string name;          // UTF-8
    int64_t main_group_id = 0;  // a new user's main group; 0 otherwise
};

using AdminChangeListener = std::function<void(const AdminChange&)>;

// Registers the listener of owner (an open window) until it stops; a second
// registration of the same owner replaces the first.
void ListenToAdminChanges(const void* owner, AdminChangeListener listener);
void StopListeningToAdminChanges(const void* owner);
// Tells every listener, in the order they registered.
void NotifyAdminChange(const AdminChange& change);
