// What a search window does with its hits without a window: the rule that
// allows a search, whether the fall-back search may find more, the rows
// made from the store's hits, their order by a column, and the scope a
// chosen name stands for. GUI thread.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_rows.h"
#include "lodestore.h"

// One row of a search window's topics list. Copies copy every field; moves
// swap the texts, which wxString alone would copy.
struct SearchResultItem {
    SearchResultItem() = default;
    SearchResultItem(const SearchResultItem&) = default;
    SearchResultItem& operator=(const SearchResultItem&) = default;
    SearchResultItem(SearchResultItem&& other) noexcept { swap(other); }
    SearchResultItem& operator=(SearchResultItem&& other) noexcept
    {
        swap(other);
        return *this;
    }
    void swap(SearchResultItem& other) noexcept;

    int64_t id = 0;
    int64_t user_id = 0;
    int64_t group_id = 0;
    wxString title;
    wxString date_cre;  // 14 digits, as stored
    wxString creation;  // as shown; empty until the row is first drawn
    wxString date_upd;
    wxString last_update;
    wxString author;
};

// The topics list's columns.
inline constexpr int SearchColumnTitle = 0;
inline constexpr int SearchColumnAuthor = 1;
inline constexpr int SearchColumnCreation = 2;
inline constexpr int SearchColumnLastUpdate = 3;

// Where the search looks; "Metadata" only widens it and plays no part in
// whether a search may run.
struct SearchCriteria {
    bool topicTitles = false;
    bool noteTexts = false;
    bool documentNames = false;
    bool propertyNames = false;
    bool propertyValues = false;
};

// A search may run when the text holds at least three characters besides
// surrounding blanks, is not exactly "***", and one place to look is chosen.
bool SearchAllowed(const wxString& text, const SearchCriteria& criteria);

// Whether the wildcard search may find what the full-text search did not,
// for a UTF-8 text. A text of plain words alone (ASCII letters and digits,
// "_" and bytes from 0x80 up, between white space) gives both the same
// words, any of which may match, looked up in the same full-text indexes:
// after a miss the other finds nothing too. Any other character ("*", an
// operator, a quote, punctuation) may make them differ, except in a text
// with a "*" where a "+" or "-" requires or excludes: the full-text search
// has answered it whole, and the fall-back would read it as one pattern.
bool WildcardMayFindMore(const std::string& text);

// The rows of a list of hits, in the hits' order: topics (kind 1) for the
// topics list, anything else for the documents list. A hit of the same kind
// and id as an earlier one is dropped; a topic and a document that share an
// id are both kept. userName gives an owner's name from its id.
struct SearchRows {
    std::vector<SearchResultItem> topics;
    std::vector<DocumentRecord> documents;
};
SearchRows RowsOfHits(const std::vector<SearchRecord>& hits,
                      const std::function<wxString(int64_t)>& userName);

// Sorts by a column's key (title, author, stored creation or update time),
// ignoring case: ascending, or descending when the rows already were in
// ascending order. Equal keys keep their order. Another column, or fewer
// than two rows, changes nothing.
void SortSearchResultItems(std::vector<SearchResultItem>& items, int column);

// The id of the cached scope of that name (the last entry when several
// share it); 0, any scope, for a name the cache does not hold.
int64_t ScopeIdOfName(const std::string& name, const std::vector<int64_t>& ids,
                      const std::vector<std::string>& names);
