/*
 * Merges inherited property categories into a topic's own list and finds names that occur more
 * than once. A merge keeps names, values and the flag vectors of each category in step. It runs in
 * four passes: pad each own category and strip the entries taken by an earlier merge, add the
 * missing categories in name order, reset the flags, then insert or mark each inherited property.
 * FindDuplicateProperties compares every pair of category names, and every pair of property names
 * within a category.
 */
#include "shell/property_categories.h"

#include <algorithm>
#include <string>

#include "shell/main_window_seam.h"

namespace {

// An index past the end of the flags reads as false.
bool FlagAt(const std::vector<bool>& flags, size_t i) { return i < flags.size() && flags[i]; }

// The readers fill names, values, inheritable and inheritable_loaded in
// step; a short list is padded so that every index below names.size() holds.
void MakeParallel(PropertyCategory& c)
{
    const size_t n = c.names.size();
    c.values.resize(n);
    c.inheritable.resize(n, false);
    c.inheritable_loaded.resize(n, false);
}

bool WentThroughMerge(const PropertyCategory& c)
{
    // A merged category has overrides_inherited sized like its names. An empty category never
    // counts as merged, since it has nothing to strip.
    return !c.names.empty() && c.overrides_inherited.size() == c.names.size();
}

void DropInheritedEntries(PropertyCategory& c)
{
    // This is a stable compaction, so the entries that are kept stay in their order.
    size_t kept = 0;
    for (size_t i = 0; i < c.names.size(); ++i) {
        if (c.inheritable_loaded[i])
            continue;
        if (kept != i) {
            c.names[kept] = std::move(c.names[i]);
            c.values[kept] = std::move(c.values[i]);
            c.inheritable[kept] = c.inheritable[i];
        }
        ++kept;
    }
    c.names.resize(kept);
    c.values.resize(kept);
    c.inheritable.resize(kept);
    // Every surviving entry is the topic's own, so all the loaded flags are cleared.
    c.inheritable_loaded.assign(kept, false);
}

void InsertEntry(PropertyCategory& g, size_t at, const PropertyCategory& k, size_t p)
{
    g.names.insert(g.names.begin() + at, k.names[p]);
    g.values.insert(g.values.begin() + at, p < k.values.size() ? k.values[p] : std::string());
    g.inheritable.insert(g.inheritable.begin() + at, FlagAt(k.inheritable, p));
    g.inheritable_loaded.insert(g.inheritable_loaded.begin() + at, FlagAt(k.inheritable_loaded, p));
    g.overrides_inherited.insert(g.overrides_inherited.begin() + at, false);
}

void MergeEntry(PropertyCategory& g, const PropertyCategory& k, size_t p)
{
    const std::string& name = k.names[p];
    size_t l = 0;
    for (; l < g.names.size(); ++l) {
        const int order = name.compare(g.names[l]);
        if (order == 0) {
            // An equal name marks the own entry as hiding the inherited one, and nothing is
            // inserted.
            g.overrides_inherited[l] = true;
            return;
        }
        // Entries already taken from a class are stepped over, so an
        // inherited entry lands before the next own one.
        if (order < 0 && !g.inheritable_loaded[l])
            break;
    }
    InsertEntry(g, l, k, p);
}

}  // namespace

void MergePropertyCategories(std::vector<PropertyCategory>* own,
                             const std::vector<PropertyCategory>* inherited)
{
    if (!own || !inherited)
        return;
    for (PropertyCategory& c : *own) {
        MakeParallel(c);
        if (WentThroughMerge(c))
            DropInheritedEntries(c);
    }

    for (const PropertyCategory& k : *inherited) {
        auto same = [&](const PropertyCategory& c) { return c.category == k.category; };
        // A category the own list already has is not added a second time.
        if (std::any_of(own->begin(), own->end(), same))
            continue;
        // The new category goes before the first own category with a greater name, or at the end
        // when there is none.
        auto greater = std::find_if(own->begin(), own->end(), [&](const PropertyCategory& c) {
            return c.category.compare(k.category) > 0;
        });
        PropertyCategory missing;
        missing.category = k.category;
        own->insert(greater, std::move(missing));
    }

    for (PropertyCategory& c : *own) {
        // These flags are sized to the names before MergeEntry indexes them. That size is also
        // what WentThroughMerge checks on the next merge.
        c.overrides_inherited.assign(c.names.size(), false);
        c.inheritable_loaded.assign(c.names.size(), false);
    }

    for (PropertyCategory& g : *own) {
        // An inherited category appearing more than once contributes the entries of every copy.
        for (const PropertyCategory& k : *inherited) {
            if (k.category != g.category)
                continue;
            for (size_t p = 0; p < k.names.size(); ++p)
                MergeEntry(g, k, p);
        }
    }
}

std::vector<PropertyPosition> FindDuplicateProperties(
    const std::vector<PropertyCategory>& categories)
{
    std::vector<PropertyPosition> found;
    const auto count = static_cast<int32_t>(categories.size());
    for (int32_t i = 0; i < count; ++i) {
        // Each equal pair gives two positions, so three categories of one name yield three pairs,
        // six positions in all.
        for (int32_t m = i + 1; m < count; ++m) {
            if (categories[m].category == categories[i].category) {
                found.emplace_back(i, -1);
                found.emplace_back(m, -1);
            }
        }
        const std::vector<std::string>& names = categories[i].names;
        const auto size = static_cast<int32_t>(names.size());
        for (int32_t j = 0; j < size; ++j) {
            for (int32_t k = j + 1; k < size; ++k) {
                if (names[k] == names[j]) {
                    // The later index comes first in each property pair.
                    found.emplace_back(i, k);
                    found.emplace_back(i, j);
                }
            }
        }
    }
    return found;
}

std::vector<PropertyPosition> FindDuplicateProperties()
{
    const TopicRecord* topic = CurrentTopic();
    return topic ? FindDuplicateProperties(topic->properties) : std::vector<PropertyPosition>{};
}
