// The program's one main window, reached everywhere through g_MainFrame: the
// toolbar row, the header, the document area and the three link panes
// docked by the AUI manager, the status bar, the scope filter and the topic
// on display. GUI thread only.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lodestore.h"
#include "shell/main_window_seam.h"
#include "shell/window_layouts.h"

class CBackButton;
class CForwardButton;
class CSecurityButton;
class ScrolledWindowFils;
class ScrolledWindowFreres;
class ScrolledWindowPeres;
class StatusBar;
class WindowDocument;
class WindowBandeau;
class wxButton;
class wxComboBox;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxPanel;
class wxSizer;
class wxStaticText;
class wxTextUrlEvent;
struct XtmImportChoice;

// "Velmora ( Database : <name> )" in the current language.
wxString MainWindowTitle();

// Fills the documents list's openers of the report windows, which the
// document area cannot name.
void OfferReportWindowsToDocuments();

class MyFrame : public wxFrame, public MainWindowServices {
public:
    // Builds the whole window, places the history cursor (the login left the
    // stored cursor in g_CurrentTopicId, which becomes the topic of that
    // entry) and applies the user's stored pane layout (g_Perspective).
    MyFrame(const wxString& title, const wxPoint& position, const wxSize& size, long style);
    ~MyFrame() override;

    // Binds the handlers that start-up connects once the frame exists.
    void BindStartupHandlers();

    // The scope filter: "Any scope", then the scope cache in its order.
    void FillScopeFilter() override;
    void OnScopeFilter(wxCommandEvent& event);
    // Shows m_scopeFilterId's entry in the scope filter; the first one
    // ("Any scope") for 0 or a name no longer listed.
    void ShowScopeFilter();

    // Puts a topic on display: stores what was edited on the topic being
    // left, loads the new one and rebuilds every view of it. It does not
    // record the visit in the history. False when no topic was loaded (as
    // LoadTopic).
    bool ShowTopic(int64_t topicId) override;
    // Reads a topic into m_currentTopic and m_noteText, falling back to the
    // history when it is gone or the user may not read it; that topic then
    // leaves the shortcuts and the history. False when a read failed (the
    // topic shown before stays, and so do the shortcuts and the history), or
    // when not even the root could be read (m_currentTopic is then empty).
    bool LoadTopic(int64_t topicId);

    // Makes the frame agree with the history entry at the cursor: its scope
    // filter, the back and forward buttons; then stores the history. It
    // does not load the topic.
    void ShowHistoryEntry();

    // Reads the properties grid into m_currentTopic, then false, after
    // highlighting them, while two property names clash; with
    // onlyAfterAnEdit, only when the properties were edited.
    bool PropertyNamesAllowLeaving(bool onlyAfterAnEdit);
    // Rebuilds the open shortcuts window after the shortcuts changed.
    void RebuildShortcutsWindow();
    // Creates a topic linked with the topic on display as the pane of that
    // kind links it, the new topic playing role.
    void NewTopic(int kind, int64_t role);
    // The New buttons of the Classes, Instances and Links panes.
    void OnNewClassTopic(wxCommandEvent& event);
    void OnNewInstanceTopic(wxCommandEvent& event);
    void OnNewLinkedTopic(wxCommandEvent& event);

    void OnTopicButton(wxCommandEvent& event);
    // Rebuilds the properties grid from m_currentTopic.
    void OnRefreshProperties(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnRestoreWindows(wxCommandEvent& event);
    // The close of the window and the Quit command: the program's orderly
    // end. Stores the layouts, waits for the uploads, stops the store and
    // ends the process with code 0, unless duplicated property names keep
    // the window open.
    void OnQuit(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    // The menu bar and its commands.
    void OnAbout(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnFileTypes(wxCommandEvent& event);
    void OnShortcuts(wxCommandEvent& event);
    void OnUsers(wxCommandEvent& event);
    void OnGroups(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnImportXtm(wxCommandEvent& event);
    void OnExportXtm(wxCommandEvent& event);
    void OnCreateReport(wxCommandEvent& event);
    void OnDesignerView(wxCommandEvent& event);
    // The check mark of "&Designer View" and the items that administrator
    // mode enables, after g_IsAdmin changed.
    void ShowAdministratorMode();
    void OnHideTopic(wxCommandEvent& event);
    void OnTemplateNote(wxCommandEvent& event);
    void OnApplyTemplate(wxCommandEvent& event);
    void OnEditScope(wxCommandEvent& event);
    void OnUploadsFinished(wxCommandEvent& event);
    // Every text of the main window and its open windows again, in the
    // language just chosen.
    void OnLanguageChanged(wxCommandEvent& event);
    // The formatting, list, insertion, print and page-setup commands of the
    // note, and a click on a web address in it.
    void OnNoteCommand(wxCommandEvent& event);
    void OnUrl(wxTextUrlEvent& event);
    // Undo, redo, cut, copy, paste and select all: they act on the focused
    // text field, else on the note editor.
    void OnEditCommand(wxCommandEvent& event);
    // The check of the XTM commands and the access-rights button: reads
    // the properties grid; false, with the clashing names highlighted,
    // while two property names clash.
    bool PropertiesCheck();
    // The document area's share of leaving, showing and quitting a topic,
    // the one road every caller takes: it reads the properties grid itself,
    // a value still being typed in included, before it asks. False when an
    // edit could not be closed: the topic stays on display.
    bool EndDocumentEditing() override;
    // Opens the access-rights dialog of the topic on display.
    void OpenTopicSecurityDialog();

    // The rest of what the windows of the subsystems ask of the main window.
    TopicRecord& ShownTopic() override { return m_currentTopic; }
    const std::string& ShownNoteText() const override { return m_noteText; }
    std::string ScopeFilterName() const override { return m_scopeFilterName; }
    bool GoToTopic(int64_t topicId) override;
    void SetSelectedRole(int64_t roleId) override { m_selectedRoleId = roleId; }
    void FillTopicHeader() override;
    void ShowStatusText(const wxString& text) override;
    void EnableTemplateCommands(bool enable) override;
    void EnableNoteMenus(bool enable) override;

    wxButton* m_editScopeButton = nullptr;
    wxComboBox* m_scopeCombo = nullptr;
    wxPanel* m_toolbarPanel = nullptr;
    wxAuiManager m_auiManager;
    StatusBar* m_statusBar = nullptr;
    wxMenuItem* m_importXtmItem = nullptr;
    wxMenuItem* m_exportXtmItem = nullptr;
    wxMenuItem* m_templateNoteItem = nullptr;
    wxMenuItem* m_applyTemplateItem = nullptr;
    wxMenuItem* m_designerViewItem = nullptr;
    wxMenuItem* m_hideTopicItem = nullptr;
    wxMenuItem* m_newReportItem = nullptr;
    CBackButton* m_backButton = nullptr;
    CForwardButton* m_forwardButton = nullptr;
    CSecurityButton* m_securityButton = nullptr;  // null on single-user connections
    wxMenuBar* m_menuBar = nullptr;
    wxStaticText* m_filterLabel = nullptr;  // "Filter Scope" before the scope filter
    ScrolledWindowPeres* m_classesPane = nullptr;
    ScrolledWindowFreres* m_linksPane = nullptr;
    ScrolledWindowFils* m_instancesPane = nullptr;
    WindowBandeau* m_headerPane = nullptr;
    WindowDocument* m_documentWindow = nullptr;
    wxMenu* m_editMenu = nullptr;
    wxMenu* m_formatMenu = nullptr;
    wxMenu* m_listsMenu = nullptr;
    wxMenu* m_insertMenu = nullptr;
    // The note as GetNode gave it: rich-text XML when it begins "<?xml".
    std::string m_noteText;
    int64_t m_scopeFilterId = 0;  // 0: any scope
    std::string m_scopeFilterName;  // UTF-8, names m_scopeFilterId
    // The topic on display; it owns its link chain, which only FreeTopicTree
    // frees.
    TopicRecord m_currentTopic;
    int64_t m_selectedRoleId = 0;
    int m_documentPage = 0;  // the page of the document area at start-up

private:
    void BuildToolbarRow();
    void BuildPanes();
    void BuildHistoryButtons(wxSizer* sizer);
    void BuildMenus();
    // A new menu bar in the current language, in place of the old one, with
    // the old one's check marks and enabled states.
    void RebuildMenus();
    bool m_menuCommandsBound = false;  // BuildMenus connects its commands once
    void Quit();
    // The windows of later parts of the program, opened from the menus.
    void OpenUsersWindow();
    void OpenGroupsWindow();
    void OpenXtmImportDialog();
    // "Start import": the import, then the topic on display, the lookup
    // caches and the scope filter's choices as the import left the store.
    void ImportXtmChoice(const XtmImportChoice& choice);
    void OpenXtmExportDialog();
    void OpenReportEditor();
    void OpenScopeEditor();
    // Destroys the content panes, each that exists, taking them from the
    // AUI manager first.
    void DestroyPanes();

    void ReloadDocumentWindow();
    // The modeless windows that follow the topic and the history.
    void RecordVisit(int64_t topicId, const wxString& title);
    void RepaintModelessWindows();
    std::optional<WindowRect> ShortcutsWindowRect() const;
    std::vector<std::optional<WindowRect>> SearchWindowRects() const;
    void ReopenSearchWindow(int slot, const wxPoint& position, int64_t scopeId);
    void ReopenShortcutsWindow();
    // The language change's share of the shortcuts, search and report
    // windows: their texts again, in the current language.
    void RelabelShortcutsWindow();
    void RelabelSearchWindows();
    void RelabelReportWindows();

    wxDECLARE_EVENT_TABLE();
};
