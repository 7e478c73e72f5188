/*
 * Turns raw search hits into topic rows and document rows, and holds the checks and the sorting
 * around a search. RowsOfHits drops repeated hits through a fixed-size hash set and splits topics
 * from everything else; SortSearchResultItems reorders topic rows by one text column, switching
 * direction on each call over sorted rows. SearchAllowed and WildcardMayFindMore judge a query
 * text, and ScopeIdOfName maps a scope name back to its id through two parallel lists.
 */
#include "browse/search_results.h"

#include <wx/filename.h>

#include <algorithm>
#include <utility>

namespace {

// Any other column gives nullptr, which makes SortSearchResultItems leave the rows as they are.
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

// The hits seen so far, by kind and id: an open-addressing table sized
// once, so that a hundred thousand hits cost no allocation each.
class SeenHits {
public:
    explicit SeenHits(size_t count)
    {
        // The slot count is a power of two, so a mask replaces a modulo, and at least twice the
        // hit count, so the table is at most half full; for example 100 hits give 256 slots.
        size_t slots = 16;
        // The probe loop in Insert only ends at an empty slot, so no more inserts than the count
        // given here may be made.
        while (slots < 2 * count)
            slots *= 2;
        m_slots.resize(slots);
    }

    // False when a hit of that kind and id was seen before.
    bool Insert(int32_t kind, int64_t id)
    {
        const size_t mask = m_slots.size() - 1;
        // The multiplication scatters neighbouring ids across the table before the kind is added
        // and the mask keeps the low bits.
        const uint64_t spread = static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull;
        size_t place = static_cast<size_t>(spread + static_cast<uint64_t>(kind)) & mask;
        // Linear probing: a taken slot with another kind or id sends the search to the next slot,
        // wrapping at the end.
        while (m_slots[place].used) {
            if (m_slots[place].kind == kind && m_slots[place].id == id)
                return false;
            place = (place + 1) & mask;
        }
        m_slots[place] = {id, kind, true};
        return true;
    }

private:
    struct Slot {
        int64_t id = 0;
        int32_t kind = 0;
        bool used = false;
    };
    std::vector<Slot> m_slots;
};

}  // namespace

void SearchResultItem::swap(SearchResultItem& other) noexcept
{
    std::swap(id, other.id);
    std::swap(user_id, other.user_id);
    std::swap(group_id, other.group_id);
    title.swap(other.title);
    date_cre.swap(other.date_cre);
    creation.swap(other.creation);
    date_upd.swap(other.date_upd);
    last_update.swap(other.last_update);
    author.swap(other.author);
}

bool SearchAllowed(const wxString& text, const SearchCriteria& criteria)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    const bool somewhere = criteria.topicTitles || criteria.noteTexts || criteria.documentNames ||
                           criteria.propertyNames || criteria.propertyValues;
    // The text must be at least three characters once trimmed, must not be exactly "***" as given,
    // untrimmed, and at least one place must be searched; "  ab " fails on length.
    return trimmed.length() >= 3 && text != "***" && somewhere;
}

bool WildcardMayFindMore(const std::string& text)
{
    bool pattern = false, plain = true;
    bool requires_or_excludes = false;
    // Where a "+" or "-" starts an item, as the full-text search reads it.
    bool item_may_start = true;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool space =
            c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        const bool word = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_';
        const bool prefix = c == '+' || c == '-' || c == '~' || c == '<' || c == '>';
        // Bytes of 0x80 and above count as word characters, so accented letters in UTF-8 keep a
        // text plain.
        plain = plain && (word || space);
        pattern = pattern || c == '*';
        requires_or_excludes = requires_or_excludes || ((c == '+' || c == '-') && item_may_start);
        // "--x" marks both dashes as starting an item, while the dash in "foo-bar" follows a
        // letter and does not.
        item_may_start = space || prefix || c == '(' || c == ')';
    }
    // The full-text search gives a "+" or "-" its meaning on patterns too;
    // the fall-back reads a pattern text whole, operators and all.
    return !plain && !(pattern && requires_or_excludes);
}

SearchRows RowsOfHits(const std::vector<SearchRecord>& hits,
                      const std::function<wxString(int64_t)>& userName)
{
    SearchRows rows;
    // Sized beforehand: a document row moves only by copying its texts.
    const auto topics = std::count_if(hits.begin(), hits.end(), [](const SearchRecord& hit) {
        return hit.kind == SearchKindTopic;
    });
    rows.topics.reserve(static_cast<size_t>(topics));
    rows.documents.reserve(hits.size() - static_cast<size_t>(topics));
    SeenHits seen(hits.size());
    for (const SearchRecord& hit : hits) {
        // The first hit of each kind and id wins; later copies are skipped.
        if (!seen.Insert(hit.kind, hit.id))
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
        // Every kind other than a topic becomes a document row.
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
        // The extension is taken from the title, for example "pdf" from "report.pdf".
        wxFileName::SplitPath(row.title, nullptr, nullptr, &row.extension);
        row.user_id = hit.user_id;
        row.group_id = hit.group_id;
        std::copy(std::begin(hit.rights), std::end(hit.rights), row.rights);
        // The copied rights are cut to three characters whatever the record held.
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
    // Rows already ascending by the folded key are sorted descending instead: "b", "A", "c" become
    // "A", "b", "c", and a second call gives "c", "b", "A". Stable sorts keep equal keys in their
    // former order.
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
