#include "browse/search_results.h"

#include <wx/filename.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

const wxString* KeyOf(const SearchResultItem& item, int column)
{
    switch (column) {
    case SearchColumnTitle: return &item.title;
    case SearchColumnAuthor: return &item.author;
    case SearchColumnCreation: return &item.date_cre;
    case SearchColumnLastUpdate: return &item.date_upd;
    default: return nullptr;
    }
}

struct HitKey {
    int32_t kind;
    int64_t id;
    bool operator==(const HitKey&) const = default;
};

struct HitKeyHash {
    size_t operator()(const HitKey& key) const
    {
        return std::hash<int64_t>()(key.id) * 31 + static_cast<size_t>(key.kind);
    }
};

}  // namespace

bool SearchAllowed(const wxString& text, const SearchCriteria& criteria)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    const bool somewhere = criteria.topicTitles || criteria.noteTexts || criteria.documentNames ||
                           criteria.propertyNames || criteria.propertyValues;
    return trimmed.length() >= 3 && text != "***" && somewhere;
}

SearchRows RowsOfHits(const std::vector<SearchRecord>& hits,
                      const std::function<wxString(int64_t)>& userName)
{
    SearchRows rows;
    std::unordered_set<HitKey, HitKeyHash> seen;
    seen.reserve(hits.size());
    for (const SearchRecord& hit : hits) {
        if (!seen.insert(HitKey{hit.kind, hit.id}).second)
            continue;
        if (hit.kind == SearchKindTopic) {
            SearchResultItem& item = rows.topics.emplace_back();
            item.id = hit.id;
            item.user_id = hit.user_id;
            item.group_id = hit.group_id;
            item.title = wxString::FromUTF8(hit.name);
            item.date_cre = wxString::FromUTF8(hit.date_cre);
            item.date_upd = wxString::FromUTF8(hit.date_upd);
            item.author = userName(hit.user_id);
            continue;
        }
        DocumentRecord& row = rows.documents.emplace_back();
        row.id = hit.id;
        row.size = hit.size;
        row.size_text = std::to_string(hit.size);
        row.title = wxString::FromUTF8(hit.name);
        row.date_cre = wxString::FromUTF8(hit.date_cre);
        row.date_last_modif = wxString::FromUTF8(hit.date_upd);
        row.owner_name = userName(hit.user_id);
        row.lock_user = hit.lock_user;
        // An unlocked document has no holder, not an unknown one.
        if (hit.lock_user != 0)
            row.lock_user_name = userName(hit.lock_user);
        row.lock_descr = wxString::FromUTF8(hit.lock_descr);
        row.lock_timestamp = wxString::FromUTF8(hit.lock_timestamp);
        wxFileName::SplitPath(row.title, nullptr, nullptr, &row.extension);
        row.user_id = hit.user_id;
        row.group_id = hit.group_id;
        std::copy(std::begin(hit.rights), std::end(hit.rights), row.rights);
        row.rights[3] = '\0';
    }
    return rows;
}

void SortSearchResultItems(std::vector<SearchResultItem>& items, int column)
{
    if (items.size() < 2 || !KeyOf(items.front(), column))
        return;
    // Each key folded once: a hundred thousand rows compare in a blink.
    std::vector<std::pair<wxString, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(KeyOf(items[i], column)->Lower(), i);
    const auto ascending = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(keys.begin(), keys.end(), ascending))
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), ascending);
    std::vector<SearchResultItem> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(items[key.second]));
    items = std::move(sorted);
}

int64_t ScopeIdOfName(const std::string& name, const std::vector<int64_t>& ids,
                      const std::vector<std::string>& names)
{
    int64_t found = 0;
    for (size_t i = 0; i < names.size() && i < ids.size(); ++i)
        if (names[i] == name)
            found = ids[i];
    return found;
}
