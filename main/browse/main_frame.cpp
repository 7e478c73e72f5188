/*
 * Builds and runs the program's main frame. The constructor places the history cursor, hooks the
 * frame into the main-window seam, and builds the menus, the toolbar row with the scope filter,
 * and the AUI panes. It then applies the stored pane layout. The scope filter pairs a combo box,
 * whose first entry is "Any scope", with the parallel g_ScopeNames and g_ScopeIds lists. A pick in
 * it rewrites the scope of the history entry at the cursor before the topic is shown again. Pane
 * pointers are null before BuildPanes and after DestroyPanes, so the methods that reach them check
 * first.
 */
#include "browse/main_frame.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "browse/command_ids.h"
#include "browse/history_buttons.h"
#include "browse/history_start.h"
#include "browse/link_panes.h"
#include "browse/search_window.h"
#include "browse/security_button.h"
#include "browse/status_bar.h"
#include "browse/topic_header.h"
#include "documents/window_document.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/program_images.h"
#include "shell/topic_tree.h"

// The bare numeric ids are the ones BuildMenus gives the note's formatting, list, insertion and
// page-setup items. 11 to 17 is an inclusive range covering the items of the Lists menu.
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(wxID_EXIT, MyFrame::OnQuit)
    EVT_MENU(wxID_ABOUT, MyFrame::OnAbout)
    EVT_MENU(wxID_BOLD, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_ITALIC, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_UNDERLINE, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_JUSTIFY_LEFT, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_JUSTIFY_CENTER, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_JUSTIFY_RIGHT, MyFrame::OnNoteCommand)
    EVT_MENU(1666, MyFrame::OnNoteCommand)
    EVT_MENU(1667, MyFrame::OnNoteCommand)
    EVT_MENU(2, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_INDENT, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_UNINDENT, MyFrame::OnNoteCommand)
    EVT_MENU(8, MyFrame::OnNoteCommand)
    EVT_MENU(10, MyFrame::OnNoteCommand)
    EVT_MENU(9, MyFrame::OnNoteCommand)
    EVT_MENU(6, MyFrame::OnNoteCommand)
    EVT_MENU(7, MyFrame::OnNoteCommand)
    EVT_MENU(3, MyFrame::OnNoteCommand)
    EVT_MENU(5, MyFrame::OnNoteCommand)
    EVT_MENU(4, MyFrame::OnNoteCommand)
    EVT_MENU_RANGE(11, 17, MyFrame::OnNoteCommand)
    EVT_MENU(IdTemplateNote, MyFrame::OnTemplateNote)
    EVT_MENU(wxID_PRINT, MyFrame::OnNoteCommand)
    EVT_MENU(wxID_PREVIEW, MyFrame::OnNoteCommand)
    EVT_MENU(20, MyFrame::OnNoteCommand)
    EVT_TEXT_URL(wxID_ANY, MyFrame::OnUrl)
    EVT_BUTTON(IdEditScope, MyFrame::OnEditScope)
    // The toolkit's text fields do these themselves once a command reaches
    // them; from the menu bar it reaches only the frame.
    EVT_MENU(wxID_UNDO, MyFrame::OnEditCommand)
    EVT_MENU(wxID_REDO, MyFrame::OnEditCommand)
    EVT_MENU(wxID_CUT, MyFrame::OnEditCommand)
    EVT_MENU(wxID_COPY, MyFrame::OnEditCommand)
    EVT_MENU(wxID_PASTE, MyFrame::OnEditCommand)
    EVT_MENU(wxID_SELECTALL, MyFrame::OnEditCommand)
wxEND_EVENT_TABLE()

namespace {

// Every pane keeps its place: no close button, no docking at another side,
// no floating.
wxAuiPaneInfo FixedPane(const char* name)
{
    // Returns a pane info on which callers chain their own caption, side and size settings.
    return wxAuiPaneInfo()
        .Name(name)
        .CloseButton(false)
        .TopDockable(false)
        .BottomDockable(false)
        .LeftDockable(false)
        .RightDockable(false)
        .Floatable(false);
}

// The entry of the connection in use, or the fallback when the list has
// none.
template <typename T>
T AtConnection(const std::vector<T>& list, T fallback)
{
    // A negative g_ConnectionIndex would wrap to a huge size_t, so the sign is tested as well as
    // the bound. For example, index 2 with a list of 2 entries gives the fallback.
    const size_t index = static_cast<size_t>(g_ConnectionIndex);
    return g_ConnectionIndex >= 0 && index < list.size() ? list[index] : fallback;
}

// The connection's header colour, when it paints colours rather than images.
std::optional<wxColour> HeaderColour()
{
    // Images win over colours. With custom colours off, or the bitmap flag on, no colour is
    // returned. A missing colour component falls back to 255, so a connection with no stored
    // components gets white.
    if (!AtConnection(g_ConnectionCustomColors, false) || AtConnection(g_ConnectionColorBitmap, false))
        return std::nullopt;
    return wxColour(AtConnection(g_HeaderColorRed, 255), AtConnection(g_HeaderColorGreen, 255),
                    AtConnection(g_HeaderColorBlue, 255), 255);
}

}  // namespace

MyFrame::MyFrame(const wxString& title, const wxPoint& position, const wxSize& size, long style)
    : wxFrame(nullptr, wxID_ANY, title, position, size, style, "frame"),
      m_auiManager(nullptr, wxAUI_MGR_DEFAULT)
{
    // Only a colour header repaints the frame background; otherwise the toolkit's default stays.
    if (const std::optional<wxColour> colour = HeaderColour())
        SetBackgroundColour(*colour);
    m_scopeFilterName = AnyScopeName;
    SetIcon(ProgramIcon());

    // StartHistory may replace the stored cursor's topic, so the global is rewritten before
    // anything reads it. The filter takes the scope recorded with that history entry.
    const HistoryStart start = StartHistory(g_CurrentTopicId);
    g_CurrentTopicId = start.topic_id;
    m_scopeFilterId = start.scope_id;
    m_scopeFilterName = start.scope_name;

    m_currentTopic = TopicRecord();
    // The seam holds pointers into this frame's members. The destructor clears it first, so no
    // subsystem reaches them once they are gone.
    SetMainWindowSeam({&m_scopeFilterId, &m_currentTopic, this, this});
    // A show-topic event carries the topic id in its extra long.
    Bind(g_EventTypeShowTopic, [this](wxCommandEvent& event) { ShowTopic(event.GetExtraLong()); });
    OfferReportWindowsToDocuments();
    // The manager must own the frame before any pane is added to it.
    m_auiManager.SetManagedWindow(this);
    BuildMenus();
    m_statusBar = new StatusBar(this);
    SetStatusBar(m_statusBar);
    BuildToolbarRow();
    // The combo exists only once BuildToolbarRow has run, so this binding must follow it.
    m_scopeCombo->Bind(wxEVT_COMBOBOX, &MyFrame::OnScopeFilter, this);
    // A best height of 35 and no resizing keep the row from being dragged taller like the content
    // panes.
    m_auiManager.AddPane(m_toolbarPanel,
                         FixedPane("Toolbar").CaptionVisible(false).BestSize(-1, 35).Resizable(false));
    SetMinSize(wxSize(200, 150));
    BuildPanes();

    // A layout stored by a build without the toolbar row is not ours.
    if (g_Perspective.find("Toolbar") != std::string::npos)
        m_auiManager.LoadPerspective(wxString::FromUTF8(g_Perspective), true);
    // LoadPerspective already updated when a layout was loaded. This Update is what shows
    // BuildPanes' default placement when none was.
    m_auiManager.Update();
}

MyFrame::~MyFrame()
{
    SetMainWindowSeam({});
    FreeTopicTree(&m_currentTopic, false);
    // The manager must release the frame before the frame is destroyed.
    m_auiManager.UnInit();
    // Another frame may have become g_MainFrame; only a reference to this one is cleared.
    if (g_MainFrame == this)
        g_MainFrame = nullptr;
}

void MyFrame::BuildToolbarRow()
{
    m_toolbarPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 30),
                                 wxRAISED_BORDER | wxTAB_TRAVERSAL, "panel");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const wxSizerFlags item = wxSizerFlags(0).CentreVertical();
    // The history buttons go in first, leftmost in the row.
    BuildHistoryButtons(sizer);
    m_filterLabel = new wxStaticText(m_toolbarPanel, wxID_ANY, "  " + _("Filter Scope") + " : ");
    sizer->Add(m_filterLabel, item);
    sizer->AddSpacer(5);
    m_scopeCombo = new wxComboBox(m_toolbarPanel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxSize(200, -1), 0, nullptr, wxCB_READONLY, wxDefaultValidator,
                                  "comboBox");
    // Filled before the combo joins the sizer; the fill also selects the entry of the current
    // filter.
    FillScopeFilter();
    sizer->Add(m_scopeCombo, item);
    sizer->AddSpacer(8);
    m_editScopeButton = new wxButton(m_toolbarPanel, IdEditScope, _("Edit Scope"));
    sizer->Add(m_editScopeButton, item);
    sizer->AddSpacer(8);
    // Only multi-user connections get the lock button. On single-user ones m_securityButton stays
    // null, and its users check for that.
    if (!g_SingleUser) {
        m_securityButton =
            new CSecurityButton(m_toolbarPanel, wxID_ANY, ProgramBitmap("lock.png"));
        m_securityButton->SetToolTip(_("Access Rights"));
        // SetDelay is toolkit-wide: it sets the delay, in milliseconds, of every tooltip in the
        // program, not only this button's.
        wxToolTip::SetDelay(2000);
        sizer->Add(m_securityButton, item);
    }
    m_toolbarPanel->SetSizer(sizer);
}

void MyFrame::BuildPanes()
{
    // DestroyPanes undoes these five creations: it detaches and destroys each pane and nulls its
    // member.
    m_headerPane = new WindowBandeau(this);
    m_classesPane = new ScrolledWindowPeres(this);
    m_linksPane = new ScrolledWindowFreres(this);
    m_instancesPane = new ScrolledWindowFils(this);
    m_documentWindow = new WindowDocument(this);
    // The popup menus of the documents list and the properties grid number
    // their commands as the frame's own; one their window leaves unhandled
    // must end there, not run the frame's command of that number.
    m_documentWindow->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, IdUsers, IdCreateReport);
    // The menu bar asks the frame whether its formatting items are enabled;
    // the note knows.
    for (int id : {2, 1666})
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
            // Once DestroyPanes has run there is no note. Skipping leaves the items to the
            // toolkit's default update handling.
            if (m_documentWindow)
                m_documentWindow->OnUpdateFormattingUI(event);
            else
                event.Skip();
        }, id);

    m_auiManager.AddPane(m_headerPane, FixedPane("Header").CaptionVisible(false));
    // The centre pane takes whatever space the docked panes leave. It alone shows a caption, which
    // OnLanguageChanged retranslates.
    m_auiManager.AddPane(m_documentWindow, wxAuiPaneInfo()
                                               .Name("Data")
                                               .CenterPane()
                                               .Caption(_("Documents"))
                                               .PaneBorder(false));
    m_auiManager.AddPane(m_classesPane,
                         FixedPane("Classes").CaptionVisible(false).Left().MaximizeButton(false));
    m_auiManager.AddPane(m_instancesPane,
                         FixedPane("Instances").CaptionVisible(false).Left().MaximizeButton(false));
    m_auiManager.AddPane(m_linksPane,
                         FixedPane("Links").CaptionVisible(false).Right().MaximizeButton(false));

    // One row of placement data per pane, applied by its name through GetPane.
    struct Place {
        const char* name;
        int direction, layer, row, position;
    };
    // The toolbar row above the header; Classes above Instances on the left,
    // Links on the right, the documents in the centre.
    const Place places[] = {
        {"Toolbar", wxAUI_DOCK_TOP, 1, 0, 0},   {"Header", wxAUI_DOCK_TOP, 0, 0, 0},
        {"Data", wxAUI_DOCK_CENTRE, 0, 2, 0},   {"Classes", wxAUI_DOCK_LEFT, 0, 2, 0},
        {"Instances", wxAUI_DOCK_LEFT, 0, 2, 1}, {"Links", wxAUI_DOCK_RIGHT, 0, 2, 0},
    };
    // Every pane is shown and placed explicitly. Layer 1 puts the toolbar outside the header's
    // layer 0, so it sits above it. Instances, at position 1, stacks under Classes, at position 0,
    // in the same left row.
    for (const Place& place : places) {
        m_auiManager.GetPane(place.name)
            .Show()
            .Direction(place.direction)
            .Layer(place.layer)
            .Row(place.row)
            .Position(place.position);
    }
}

void MyFrame::DestroyPanes()
{
    // The document window is destroyed last, after the three link panes and the header.
    wxWindow* panes[] = {m_classesPane, m_instancesPane, m_linksPane, m_headerPane,
                         m_documentWindow};
    for (wxWindow* pane : panes) {
        if (!pane)
            continue;
        // Detached before Destroy, so the manager never keeps a pane that refers to a destroyed
        // window.
        m_auiManager.DetachPane(pane);
        pane->Destroy();
    }
    // Nulled after the loop, so FillTopicHeader, the update-UI handler and OnEditCommand see the
    // panes as absent.
    m_classesPane = nullptr;
    m_instancesPane = nullptr;
    m_linksPane = nullptr;
    m_headerPane = nullptr;
    m_documentWindow = nullptr;
}

void MyFrame::BindStartupHandlers()
{
    // The cast picks the wxCloseEvent overload of OnQuit. A plain &MyFrame::OnQuit would be
    // ambiguous between the two overloads.
    Bind(wxEVT_CLOSE_WINDOW, static_cast<void (MyFrame::*)(wxCloseEvent&)>(&MyFrame::OnQuit),
         this);
    Bind(wxEVT_MENU, &MyFrame::OnImportXtm, this, IdImportXtm);
    Bind(wxEVT_MENU, &MyFrame::OnExportXtm, this, IdExportXtm);
    Bind(wxEVT_MENU, &MyFrame::OnUsers, this, IdUsers);
    Bind(wxEVT_MENU, &MyFrame::OnGroups, this, IdGroups);
    Bind(wxEVT_MENU, &MyFrame::OnFind, this, wxID_FIND);
    Bind(wxEVT_MENU, &MyFrame::OnRefresh, this, IdRefreshTopic);
    Bind(wxEVT_MENU, &MyFrame::OnShortcuts, this, IdShortcuts);
    Bind(wxEVT_BUTTON, &MyFrame::OnTopicButton, this, IdTopicButton);
    Bind(wxEVT_MENU, &MyFrame::OnFileTypes, this, IdFileTypes);
    Bind(wxEVT_MENU, &MyFrame::OnLanguageChanged, this, IdLanguageChanged);
    // The refresh, restore and uploads-finished events are matched by both their event type and
    // their fixed id.
    Bind(g_EventTypeRefreshProperties, &MyFrame::OnRefreshProperties, this,
         EventRefreshProperties);
    Bind(g_EventTypeRestoreWindows, &MyFrame::OnRestoreWindows, this, EventRestoreWindows);
    Bind(g_EventTypeUploadsFinished, &MyFrame::OnUploadsFinished, this, EventUploadsFinished);
}

// Bound only by SizeProgramMainWindow. Because Skip is never called, the event goes no further
// than this handler.
void MyFrame::OnSize(wxSizeEvent&)
{
    // The AUI manager lays the panes out; the frame's own handling, which
    // would stretch one child over the whole frame, must not run.
}

void MyFrame::FillScopeFilter()
{
    // Cleared only when it has entries. The "Any scope" label is always entry 0, so combo index i
    // + 1 shows g_ScopeNames[i].
    if (!m_scopeCombo->IsListEmpty())
        m_scopeCombo->Clear();
    m_scopeCombo->Append(AnyScopeLabel());
    for (const std::string& name : g_ScopeNames)
        m_scopeCombo->Append(wxString::FromUTF8(name));
    // Clear drops the selection, so the entry of the current filter is chosen again.
    ShowScopeFilter();
    // Open search windows offer the same scope list and are refreshed with it; empty slots are
    // skipped.
    for (SearchDlgClass* window : g_SearchWindows)
        if (window)
            window->RefreshScopeChoice();
}

void MyFrame::ShowScopeFilter()
{
    // A scope may be named as "Any scope" is shown.
    const int shown = m_scopeFilterId == 0
                          ? 0
                          : m_scopeCombo->FindString(wxString::FromUTF8(m_scopeFilterName), true);
    // FindString is case-sensitive here. A filter whose name is no longer listed shows "Any scope"
    // without changing m_scopeFilterId.
    m_scopeCombo->SetSelection(shown == wxNOT_FOUND ? 0 : shown);
}

void MyFrame::OnScopeFilter(wxCommandEvent&)
{
    // The filter changes with the topic shown under it: an edit the user
    // keeps leaves both as they were.
    if (!EndDocumentEditing()) {
        // Puts back the entry of the filter still in force, undoing the user's pick in the combo.
        ShowScopeFilter();
        return;
    }
    // Index 0 is "Any scope". Any other index maps by name into g_ScopeNames, then to the id at
    // the same position in g_ScopeIds. For example, with entries Any, A, B and a pick of 2, the
    // name is B, found at index 1, giving g_ScopeIds[1]. With duplicate names the first match
    // wins. A name without an id leaves the filter at 0.
    const int chosen = m_scopeCombo->GetSelection();
    m_scopeFilterName =
        chosen > 0 ? m_scopeCombo->GetStringSelection().utf8_string() : std::string(AnyScopeName);
    m_scopeFilterId = 0;
    if (chosen > 0) {
        auto it = std::find(g_ScopeNames.begin(), g_ScopeNames.end(), m_scopeFilterName);
        if (it != g_ScopeNames.end() && static_cast<size_t>(it - g_ScopeNames.begin()) < g_ScopeIds.size())
            m_scopeFilterId = g_ScopeIds[it - g_ScopeNames.begin()];
    }
    // The scope is stored in the history entry at the cursor, so returning to that entry restores
    // this filter. A cursor outside the list records nothing.
    if (g_HistoryPosition >= 0 && static_cast<size_t>(g_HistoryPosition) < g_HistoryScopeIds.size())
        g_HistoryScopeIds[g_HistoryPosition] = m_scopeFilterId;
    // The same topic again, now under the new filter.
    ShowTopic(g_CurrentTopicId);
}

bool MyFrame::GoToTopic(int64_t topicId)
{
    // The property names are checked only after an edit; a failure there or in the load leaves the
    // history untouched.
    if (!PropertyNamesAllowLeaving(true) || !ShowTopic(topicId))
        return false;
    // Records g_CurrentTopicId and the loaded name rather than topicId, because the load may fall
    // back to another topic.
    if (m_backButton)
        m_backButton->GoToTopic(g_CurrentTopicId, wxString::FromUTF8(m_currentTopic.name));
    return true;
}

void MyFrame::FillTopicHeader()
{
    if (m_headerPane)
        m_headerPane->FillTopicHeader();
}

void MyFrame::ShowStatusText(const wxString& text)
{
    if (!m_statusBar)
        return;
    m_statusBar->SetStatusText(text, 0);
    // Repaints at once, so the text shows during long work before control returns to the event
    // loop.
    m_statusBar->Update();
}

void MyFrame::EnableTemplateCommands(bool enable)
{
    // Either item may be null before the menus exist, or after RebuildMenus has rebuilt them
    // without it.
    for (wxMenuItem* item : {m_templateNoteItem, m_applyTemplateItem})
        if (item)
            item->Enable(enable);
}

void MyFrame::EnableNoteMenus(bool enable)
{
    if (!m_menuBar)
        return;
    // Menus the menu bar does not have yet are skipped.
    for (wxMenu* menu : {m_editMenu, m_formatMenu, m_listsMenu, m_insertMenu}) {
        // Positions are found by pointer, so the order of the menu bar does not matter.
        for (size_t position = 0; menu && position < m_menuBar->GetMenuCount(); ++position)
            if (m_menuBar->GetMenu(position) == menu)
                m_menuBar->EnableTop(position, enable);
    }
}
