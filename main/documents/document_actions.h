// The right-click menu of a documents list: which commands fit the selected
// rows, the list's mode, the user's rights, the locks and the topic on
// display; and the places where the windows some commands open plug in.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_rows.h"

class wxWindow;

// The menu's command ids, private to the list.
inline constexpr int IdDocumentAdd = 2001;
inline constexpr int IdDocumentOpen = 2002;
inline constexpr int IdDocumentSaveInto = 2003;
inline constexpr int IdDocumentEditReport = 2004;
inline constexpr int IdDocumentCheckOut = 2005;
inline constexpr int IdDocumentCheckIn = 2006;
inline constexpr int IdDocumentReleaseLock = 2007;
inline constexpr int IdDocumentRename = 2008;
inline constexpr int IdDocumentUnlink = 2009;
inline constexpr int IdDocumentEditScope = 2010;
inline constexpr int IdDocumentInheritable = 2011;
inline constexpr int IdDocumentAccessRights = 2012;
inline constexpr int IdDocumentProperties = 2013;
// A separator in a menu plan.
inline constexpr int IdDocumentSeparator = 0;

// The extension of report templates, without its dot.
inline constexpr const char* ReportTemplateExtension = "VelmoraReport";

bool IsReportTemplate(const DocumentRecord& row);
// A title holding "://" after its first character names a web page, which
// cannot be checked out.
bool IsLinkDocument(const DocumentRecord& row);

// What the menu depends on beyond the rows.
struct DocumentMenuContext {
    int mode = 2;  // DocumentsListMyTopic or DocumentsListSearchHits
    int64_t userId = 0;
    bool isAdmin = false;
    bool singleUser = false;
    int64_t topicId = 0;  // the topic on display
    bool topicHasSuperclass = false;
    int topicAccess = 0;  // the user's access to the topic on display
};

struct DocumentMenuEntry {
    int id = IdDocumentSeparator;
    bool enabled = true;
    bool checked = false;  // "Inheritable" only
};

// The entries of the menu for the selected rows, in menu order, with the
// user's access to each row (CheckRights) beside it. Empty for an empty
// selection.
std::vector<DocumentMenuEntry> PlanDocumentMenu(const DocumentMenuContext& context,
                                                const std::vector<DocumentRecord>& rows,
                                                const std::vector<int>& access);

// The windows of other parts of the program that the commands open.

// The report windows are built on the document area's own pieces (the note
// panel, the upload queue), so the document area opens them through these,
// which the main window fills when it is built. Unset, nothing opens.
struct ReportWindowOpeners {
    // A report generated from a template, in a window of its own.
    std::function<void(wxWindow* parent, const wxString& title, const std::string& text)>
        generation;
    // The editor of a report template.
    std::function<void(wxWindow* parent, const std::string& text, const wxString& title,
                       int64_t documentId)>
        edition;
};
ReportWindowOpeners& CurrentReportWindowOpeners();

void OpenReportGeneration(wxWindow* parent, const wxString& title, const std::string& text);
void OpenReportEdition(wxWindow* parent, const std::string& text, const wxString& title,
                       int64_t documentId);
// The scope editor of a document, which stores the scopes itself.
void OpenDocumentScopeEditor(wxWindow* parent, const DocumentRecord& row);
// The access-rights dialog of a document at the position, preset from the
// row (a search window's row may belong to another topic). After a store
// the row holds the new owner, its name, the group and the rights.
void OpenDocumentSecurityDialog(wxWindow* parent, DocumentRecord* row, const wxPoint& position);
