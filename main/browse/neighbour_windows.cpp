// What the main window asks of the windows that come with other parts of
// the program: the document area (documents, note and properties), the
// menus, and the shortcuts and search windows. Each function is the one
// place where that window plugs into the main window; until it exists, the
// function does what the main window needs without it.
#include <wx/textctrl.h>

#include "admin/groups_window.h"
#include "admin/scope_editor.h"
#include "admin/security_dialogs.h"
#include "admin/users_window.h"
#include "browse/main_frame.h"
#include "browse/search_window.h"
#include "browse/shortcuts_window.h"
#include "documents/document_actions.h"
#include "documents/mime_edit.h"
#include "documents/prop_grid.h"
#include "documents/upload_results.h"
#include "documents/window_document.h"
#include "reports/report_edition.h"
#include "reports/report_generation.h"
#include "shell/globals.h"
#include "shell/lookup_caches.h"
#include "shell/open_windows.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/property_categories.h"
#include "xtm/xtm_export_dialog.h"
#include "xtm/xtm_import_dialog.h"

bool MyFrame::PropertyNamesAllowLeaving(bool onlyAfterAnEdit)
{
    if (!m_documentWindow)
        return true;
    // The names are the grid's, a value still being typed in included.
    m_documentWindow->m_propGrid->StoreProperties();
    if (onlyAfterAnEdit && !m_documentWindow->m_propertiesModified)
        return true;
    std::vector<PropertyPosition> duplicates = FindDuplicateProperties();
    if (duplicates.empty())
        return true;
    m_documentWindow->m_propGrid->HighlightDuplicates(std::move(duplicates));
    return false;
}

bool MyFrame::EndDocumentEditing()
{
    return !m_documentWindow || m_documentWindow->EndEditing();
}

void MyFrame::ReloadDocumentWindow()
{
    if (!m_documentWindow)
        return;
    m_documentWindow->m_gridLoaded = false;
    // A lock the user still holds under his own name (left by a program
    // that ended while editing) is his to drop.
    if (wxString::FromUTF8(m_currentTopic.note_lock_user_name).Lower().utf8_string() ==
        g_UserName) {
        wxCommandEvent none;
        m_documentWindow->OnUnlock(none);
    }
    m_documentWindow->LoadCurrentTopic(true);
}

void OfferReportWindowsToDocuments()
{
    ReportWindowOpeners& openers = CurrentReportWindowOpeners();
    openers.generation = [](wxWindow* parent, const wxString& title, const std::string& text) {
        OpenReportWindow(parent, std::string(title.utf8_str()), text);
    };
    openers.edition = [](wxWindow* parent, const std::string& text, const wxString& title,
                         int64_t documentId) {
        OpenReportEditorFrame(parent, text.c_str(), title.utf8_string(), documentId);
    };
}

void MyFrame::OnNoteCommand(wxCommandEvent& event)
{
    if (m_documentWindow)
        m_documentWindow->ApplyNoteCommand(event);
}

void MyFrame::OnUrl(wxTextUrlEvent& event)
{
    if (m_documentWindow)
        m_documentWindow->OnUrl(event);
}

void MyFrame::OnApplyTemplate(wxCommandEvent&)
{
    if (m_documentWindow)
        m_documentWindow->ApplyNoteTemplate();
}

void MyFrame::OnUploadsFinished(wxCommandEvent&)
{
    // The report editors learn their templates' ids before the results go.
    NoteUploadedReportTemplates();
    ShowUploadResults(m_currentTopic, m_documentWindow);
}

void MyFrame::OnRefreshProperties(wxCommandEvent&)
{
    if (m_documentWindow)
        m_documentWindow->FillProperties();
}

// Repaints the open search windows and the shortcuts window.
void MyFrame::RepaintModelessWindows()
{
    for (SearchDlgClass* window : g_SearchWindows)
        if (window)
            window->Refresh(true);
    if (g_ShortcutsWindow)
        g_ShortcutsWindow->Refresh(true);
}

// Rebuilds the open shortcuts window after the shortcuts changed. The
// rebuild is posted: the caller may be a handler of one of its buttons.
void MyFrame::RebuildShortcutsWindow()
{
    if (auto* window = dynamic_cast<Shortcuts*>(g_ShortcutsWindow))
        window->PostRelayout();
}

// The rectangle of the open shortcuts window.
std::optional<WindowRect> MyFrame::ShortcutsWindowRect() const
{
    if (!g_ShortcutsWindow)
        return std::nullopt;
    const wxRect rect = g_ShortcutsWindow->GetRect();
    return WindowRect{rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight()};
}

// The rectangles of the open search windows by slot; empty slots give none.
std::vector<std::optional<WindowRect>> MyFrame::SearchWindowRects() const
{
    return SearchWindowRectsOf(g_SearchWindows);
}

// Opens a search window in that slot of g_SearchWindows, at that place,
// with any scope.
void MyFrame::ReopenSearchWindow(int slot, const wxPoint& position, int64_t scopeId)
{
    OpenSearchWindow(slot, position, scopeId);
}

// Opens the shortcuts window at its stored rectangle.
void MyFrame::ReopenShortcutsWindow()
{
    WindowLayout layout;
    if (g_WindowLayouts.size() > LayoutShortcuts)
        layout = g_WindowLayouts[LayoutShortcuts];
    auto* window = new Shortcuts(_("Shortcuts"), wxPoint(layout.x, layout.y),
                                 wxSize(layout.width, layout.height),
                                 wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    window->Show();
}

// The title of the open shortcuts window, in the current language.
void MyFrame::RelabelShortcutsWindow()
{
    if (g_ShortcutsWindow)
        g_ShortcutsWindow->SetLabel(_("Shortcuts"));
    // Its group of shortcuts without a scope is labelled "Any scope".
    RebuildShortcutsWindow();
}

// The texts of every open search window, in the current language; then each
// lays itself out again.
void MyFrame::RelabelSearchWindows()
{
    for (SearchDlgClass* window : g_SearchWindows)
        if (window)
            window->ApplyLabels();
}

// The texts of the open report editors and generated reports, in the
// current language.
void MyFrame::RelabelReportWindows()
{
    for (ReportGeneration* window : g_ReportWindows)
        window->ApplyLabels();
    for (ReportEdition* editor : g_ReportEditors)
        editor->ApplyLabels();
}

// "File types": raises the open file-types window, else runs a new one
// modally.
void MyFrame::OnFileTypes(wxCommandEvent&) { ShowFileTypesWindow(this); }

// "Users" and "Groups" when their window is not open yet.
void MyFrame::OpenUsersWindow() { OpenUsersManagement(); }
void MyFrame::OpenGroupsWindow() { OpenGroupsManagement(); }

// The XTM import dialog, after the properties check and the end of an edit.
// The dialog, and the file it read, go when it closes.
void MyFrame::OpenXtmImportDialog()
{
    XtmImportDlg dialog(this, wxDefaultPosition,
                        [this](const XtmImportChoice& choice) { ImportXtmChoice(choice); });
    dialog.ShowModal();
}

// "E&xport XTM file", after the properties check and the end of an edit.
void MyFrame::OpenXtmExportDialog()
{
    XtmExportDlg dialog(this, wxDefaultPosition, wxString::FromUTF8(m_scopeFilterName));
    dialog.ShowModal();
}

void MyFrame::ImportXtmChoice(const XtmImportChoice& choice)
{
    g_XtmImportRunner(choice.text, choice.scopes, XtmImportLogCallback, choice.owner, choice.group,
                      choice.rights.c_str());
    ShowTopic(g_CurrentTopicId);
    // The import may have made roles, association types, scopes, classes
    // and constraints.
    FillLookupCaches();
    // New scopes become choices of the main window's filter, which stays as
    // it was.
    FillScopeFilter();
}

// "Create a report": a new report editor for a new template.
void MyFrame::OpenReportEditor() { OpenReportEditorFrame(this, nullptr, std::string(), 0); }

// "Edit Scope": the scope editor of the topic on display.
void MyFrame::OpenScopeEditor()
{
    const int64_t topicId = m_currentTopic.node_id;
    const std::string rights = m_currentTopic.rights;
    ScopeditTopic editor(this, _("Modify Topic's Scope"), ScopeEditorPosition(true),
                         wxSize(ScopeEditorWidth, ScopeEditorHeight), m_currentTopic.user_id,
                         m_currentTopic.group_id, rights.c_str());
    editor.Preset(ScopeChoice{m_currentTopic.scope_ids, m_currentTopic.scope_names});
    editor.SetStore(TellingRefusal(
        [topicId](const ScopeChoice& set) { return StoreTopicScopes(topicId, set); }));
    editor.ShowModal();
    if (editor.Choice())
        ApplyTopicScopes(m_currentTopic, topicId, *editor.Choice());
}

// The access-rights dialog, after the properties check and the end of an
// edit: the topic on display, its choice stored on OK.
void MyFrame::OpenTopicSecurityDialog()
{
    const int64_t topicId = g_CurrentTopicId;
    const RightsChoice preset{m_currentTopic.user_id, m_currentTopic.group_id,
                              m_currentTopic.rights};
    DlgTopicSecurity dialog(this, wxGetMousePosition(), preset,
                            MayChangeTopicRights(preset.owner, preset.rights),
                            topicId == NodeIdRoot,
                            TellingRefusal([topicId](const RightsChoice& choice) {
                                return StoreTopicRights(topicId, choice);
                            }));
    dialog.ShowModal();
    if (!dialog.Choice())
        return;
    // An administrator's display is not reloaded; it shows the new values
    // all the same. The user's reload, which deals with a topic he may no
    // longer read, is posted once the modal run has ended.
    ApplyTopicRights(m_currentTopic, topicId, *dialog.Choice());
    if (!g_IsAdmin)
        PostRefreshTopic();
}

