/*
 * Builds document list rows from a topic's parallel per-document lists and keeps them ordered by a
 * list column. Text columns compare without case through a pointer to the row's field, and the
 * size column compares by number. Sorting flips a list that is already ascending, so repeated
 * clicks alternate the order. Placing a new row keeps whichever order, ascending or descending,
 * the rows already have.
 */
#include "documents/document_rows.h"

#include <wx/filename.h>

#include <algorithm>
#include <string>

namespace {

wxString ExtensionOf(const wxString& title)
{
    wxString extension;
    // The extension is whatever wxFileName::SplitPath reports for the whole title, taken without
    // its dot.
    wxFileName::SplitPath(title, nullptr, nullptr, &extension);
    return extension;
}

// The text key of a column, or null for a column sorted otherwise or not
// at all.
wxString DocumentRecord::*TextKeyOf(int column)
{
    // The size column gets no text key, so every caller handles it separately before asking for
    // one.
    switch (column) {
    case DocumentColumnName: return &DocumentRecord::title;
    case DocumentColumnType: return &DocumentRecord::extension;
    case DocumentColumnAuthor: return &DocumentRecord::owner_name;
    case DocumentColumnCreation: return &DocumentRecord::date_cre;
    case DocumentColumnLastUpdate: return &DocumentRecord::date_last_modif;
    case DocumentColumnLockedBy: return &DocumentRecord::lock_user_name;
    case DocumentColumnLockedSince: return &DocumentRecord::lock_timestamp;
    case DocumentColumnInheritedFrom: return &DocumentRecord::inherited_from;
    default: return nullptr;
    }
}

// Rows already in ascending order turn round; others go ascending. Both
// orders are stable, so equal keys never move relative to each other.
template <typename Less>
void SortAscendingOrTurnRound(std::vector<DocumentRecord>& rows, Less less)
{
    // Rows with all-equal keys count as ascending, so they take the reversed stable sort, which
    // leaves them where they are.
    if (!std::is_sorted(rows.begin(), rows.end(), less))
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&less](const DocumentRecord& a, const DocumentRecord& b) {
                             // Swapping the arguments gives a strict descending order, so the
                             // stable sort still keeps equal keys in their order.
                             return less(b, a);
                         });
}

}  // namespace

std::vector<DocumentRecord> DocumentRecordsOfTopic(const TopicRecord& topic)
{
    // Every parallel list of the topic must hold at least as many entries as doc_ids.
    std::vector<DocumentRecord> rows(topic.doc_ids.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        DocumentRecord& row = rows[i];
        row.id = topic.doc_ids[i];
        row.title = wxString::FromUTF8(topic.doc_titles[i]);
        row.owner_name = wxString::FromUTF8(topic.doc_owner_names[i]);
        row.size = topic.doc_sizes[i];
        row.size_text = std::to_string(row.size);
        row.date_last_modif = wxString::FromUTF8(topic.doc_dates_modified[i]);
        row.date_cre = wxString::FromUTF8(topic.doc_dates_created[i]);
        row.user_id = topic.doc_owner_ids[i];
        row.group_id = topic.doc_group_ids[i];
        row.lock_user = topic.doc_lock_user_ids[i];
        row.lock_user_name = wxString::FromUTF8(topic.doc_lock_user_names[i]);
        row.inherited_from = wxString::FromUTF8(topic.doc_inherited_from[i]);
        row.lock_timestamp = wxString::FromUTF8(topic.doc_lock_timestamps[i]);
        row.inherited = topic.doc_inherited[i];
        row.inheritable = topic.doc_inheritable[i];
        // At most three characters are copied and no NUL is added, so the zeroed last byte always
        // ends the text.
        topic.doc_rights[i].copy(row.rights, sizeof row.rights - 1);
        row.lock_descr = wxString::FromUTF8(topic.doc_lock_descrs[i]);
        row.extension = ExtensionOf(row.title);
    }
    return rows;
}

void SortDocumentRecords(std::vector<DocumentRecord>& rows, int column)
{
    // Zero or one row is already in every order.
    if (rows.size() < 2)
        return;
    if (column == DocumentColumnSize) {
        SortAscendingOrTurnRound(rows, [](const DocumentRecord& a, const DocumentRecord& b) {
            return a.size < b.size;
        });
        return;
    }
    wxString DocumentRecord::*key = TextKeyOf(column);
    // An unknown column, such as one past the last, leaves the rows untouched.
    if (!key)
        return;
    SortAscendingOrTurnRound(rows, [key](const DocumentRecord& a, const DocumentRecord& b) {
        return (a.*key).CmpNoCase(b.*key) < 0;
    });
}

void PlaceDocumentRecord(std::vector<DocumentRecord>& rows, DocumentRecord row, int column)
{
    wxString DocumentRecord::*key = TextKeyOf(column);
    const auto place = [&rows, &row](auto less) {
        // upper_bound places the new row after any rows with an equal key; an empty list is sorted
        // and puts it first.
        if (std::is_sorted(rows.begin(), rows.end(), less))
            return std::upper_bound(rows.begin(), rows.end(), row, less);
        const auto greater = [&less](const DocumentRecord& a, const DocumentRecord& b) {
            return less(b, a);
        };
        if (std::is_sorted(rows.begin(), rows.end(), greater))
            return std::upper_bound(rows.begin(), rows.end(), row, greater);
        // Rows in neither order get the new row at the end.
        return rows.end();
    };
    std::vector<DocumentRecord>::iterator at = rows.end();
    // With a keyless column, at stays end and the row is appended.
    if (column == DocumentColumnSize)
        at = place([](const DocumentRecord& a, const DocumentRecord& b) { return a.size < b.size; });
    else if (key)
        at = place([key](const DocumentRecord& a, const DocumentRecord& b) {
            return (a.*key).CmpNoCase(b.*key) < 0;
        });
    rows.insert(at, std::move(row));
}

size_t RenameSelectionLength(const DocumentRecord& row)
{
    const size_t title = row.title.length();
    const size_t extension = row.extension.length();
    // "report.pdf" with extension "pdf" gives 10-3-1 = 6, selecting "report". The guard stops the
    // subtraction from wrapping when the extension is as long as the title.
    if (extension == 0 || extension + 1 > title)
        return title;
    return title - extension - 1;
}
