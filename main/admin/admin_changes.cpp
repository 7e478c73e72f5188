/*
 * Keeps one listener per owner in a registry and calls each of them, in the order they registered,
 * when a user or group change is announced.
 */
#include "admin/admin_changes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Listening {
    const void* owner;
    AdminChangeListener listener;
};

std::vector<Listening>& Listeners()
{
    static std::vector<Listening> listeners;  // GUI thread only
    return listeners;
}

}  // namespace

void ListenToAdminChanges(const void* owner, AdminChangeListener listener)
{
    // A repeated owner keeps its first place in the order; only its listener is replaced.
    for (Listening& each : Listeners())
        if (each.owner == owner) {
            each.listener = std::move(listener);
            return;
        }
    Listeners().push_back({owner, std::move(listener)});
}

void StopListeningToAdminChanges(const void* owner)
{
    // Removes nothing when owner never registered.
    std::erase_if(Listeners(), [owner](const Listening& each) { return each.owner == owner; });
}

void NotifyAdminChange(const AdminChange& change)
{
    // A copy: a listener may stop listening while it is told.
    const std::vector<Listening> listeners = Listeners();
    for (const Listening& each : listeners)
        each.listener(change);
}
