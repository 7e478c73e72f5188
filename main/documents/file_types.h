// The table that maps a file extension to the program that opens it:
// g_MimeTypes and g_MimeApplications (globals.h), index k one association,
// kept in the configuration store under NB_MIMETYPES, MIMETYPE<k> and
// MIMEAPPLICATION<k>. Plain functions, no window. GUI thread only.
#pragma once

#include <wx/string.h>

#include <vector>

// One row of the table as the user edits it.
struct MimeRow {
    wxString extension;
    wxString program;
};

// The message of a row without fault.
inline const wxString MimeRowFine = " ";

// Orders the two lists by extension (exact, case-sensitive comparison),
// each program moving with its extension.
void SortMimeAssociations();

// The text after the last dot of a file name; empty when it has none.
wxString FileExtension(const wxString& name);

// The index of the first association of that extension (exact match), or -1.
int FindMimeAssociation(const wxString& extension);

// Whether a program path names an existing regular file that may be run.
bool IsRunnableProgram(const wxString& program);

// One message per row: MimeRowFine for an accepted row, else why it is
// refused (empty extension, empty program, program missing or not
// runnable, extension on another row too).
std::vector<wxString> ValidateMimeRows(const std::vector<MimeRow>& rows);

// Makes the table hold these rows: the store keeps them in this order, the
// lists in memory hold them sorted.
void SaveFileTypes(const std::vector<MimeRow>& rows);

// Sorts the associations known so far, appends the pair last and rewrites
// every key.
void AppendMimeAssociation(const wxString& extension, const wxString& program);
