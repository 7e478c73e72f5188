// One row of a documents list, and what can be done with a list of rows
// without a window: building them from the topic on display, sorting them
// by a column, and the part of a name that a rename selects.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "lodestore.h"

struct DocumentRecord {
    int64_t id = 0;
    int64_t size = 0;
    wxString title;  // extension included
    wxString date_cre;  // 14 digits, as stored
    wxString date_cre_text;  // as shown; empty until a list formats the row
    wxString date_last_modif;
    wxString date_last_modif_text;
    wxString owner_name;
    wxString group_name;  // left empty in rows; the properties dialog fills its copy
    wxString size_text;
    wxString lock_user_name;  // empty when unlocked
    wxString inherited_from;  // the superclass's name for an inherited row
    wxString lock_descr;
    wxString lock_timestamp;  // as stored, empty when unlocked
    wxString lock_timestamp_text;
    wxString extension;  // the title's text after its last dot, without it
    int64_t user_id = 0;
    int64_t lock_user = 0;  // 0 when unlocked
    int64_t group_id = 0;
    char rights[4] = {};  // three letters and a NUL
    bool inherited = false;  // listed because a superclass has it
    bool inheritable = false;  // the topic-document link passes it down
};

// The documents list column of each field.
inline constexpr int DocumentColumnName = 0;
inline constexpr int DocumentColumnType = 1;
inline constexpr int DocumentColumnSize = 2;
inline constexpr int DocumentColumnAuthor = 3;
inline constexpr int DocumentColumnCreation = 4;
inline constexpr int DocumentColumnLastUpdate = 5;
inline constexpr int DocumentColumnLockedBy = 6;
inline constexpr int DocumentColumnLockedSince = 7;
inline constexpr int DocumentColumnInheritedFrom = 8;

// One row per entry of the topic's parallel document lists, in order, texts
// decoded from UTF-8; the shown dates stay empty.
std::vector<DocumentRecord> DocumentRecordsOfTopic(const TopicRecord& topic);

// Sorts the rows by the column's key, ignoring case (sizes by number, dates
// by their stored digits): ascending, or descending when they already were
// ascending, so that clicking a column again turns the order round. Equal
// keys keep their order. A column without a key changes nothing.
void SortDocumentRecords(std::vector<DocumentRecord>& rows, int column);

// Puts a new row among rows at the place the column's key gives it, when
// rows stand in that key's order (ascending or descending, as a click left
// them); otherwise, or for a column without a key, after the last row. The
// rows already there keep their order.
void PlaceDocumentRecord(std::vector<DocumentRecord>& rows, DocumentRecord row, int column);

// The number of characters from the start of the title that a rename
// selects: the name without its dot and extension, or the whole title.
size_t RenameSelectionLength(const DocumentRecord& row);
