/*
 * Works out the scope editor's lists without a window. PlanScopeRows splits the scope cache into
 * available and assigned rows by counting how often the object holds each id. AssignedScopeSet
 * builds the set to store from the assigned rows plus the object's uncached scopes.
 * StoreTopicScopes hands that set to the store, and ApplyTopicScopes copies it into the record of
 * the same topic.
 */
#include "admin/scope_sets.h"

#include <unordered_map>
#include <unordered_set>

#include "shell/plugin_binding.h"

ScopeRowPlan PlanScopeRows(const std::vector<int64_t>& cacheIds,
                           const std::vector<int64_t>& objectIds)
{
    std::unordered_map<int64_t, size_t> held;
    held.reserve(objectIds.size());
    // This loop counts occurrences. For example, object ids {7, 7, 9} give held {7:2, 9:1}, so a
    // cache of [7, 8] gives assigned [0, 0] and available [1].
    for (int64_t id : objectIds)
        ++held[id];
    ScopeRowPlan plan;
    for (size_t i = 0; i < cacheIds.size(); ++i) {
        const auto found = held.find(cacheIds[i]);
        if (found == held.end())
            plan.available.push_back(i);
        else
            plan.assigned.insert(plan.assigned.end(), found->second, i);
    }
    return plan;
}

ScopeSet AssignedScopeSet(const ScopeSet& rows, const ScopeSet& object,
                          const std::vector<int64_t>& cacheIds)
{
    ScopeSet set;
    for (size_t i = 0; i < rows.ids.size(); ++i) {
        if (rows.ids[i] == 0)
            continue;
        set.ids.push_back(rows.ids[i]);
        set.names.push_back(i < rows.names.size() ? rows.names[i] : std::string());
    }
    // An object scope that the cache holds already reached the set through rows when it was
    // assigned, so only uncached ones are added here.
    const std::unordered_set<int64_t> cached(cacheIds.begin(), cacheIds.end());
    for (size_t i = 0; i < object.ids.size(); ++i) {
        if (object.ids[i] == 0 || cached.count(object.ids[i]))
            continue;
        set.ids.push_back(object.ids[i]);
        set.names.push_back(i < object.names.size() ? object.names[i] : std::string());
    }
    return set;
}

bool StoreTopicScopes(int64_t topicId, const ScopeSet& set)
{
    return store::ReplaceTopicScope(set.ids, topicId) == 0;
}

void ApplyTopicScopes(TopicRecord& topic, int64_t topicId, const ScopeSet& set)
{
    if (topic.node_id != topicId)
        return;
    topic.scope_ids = set.ids;
    topic.scope_names = set.names;
}
