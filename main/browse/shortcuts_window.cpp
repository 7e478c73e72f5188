/*
 * Runs the shortcuts window: a scrolled column of scope labels, each followed by buttons for that
 * scope's shortcut topics. The parallel global lists g_ShortcutTopicIds, g_ShortcutScopeIds and
 * g_ShortcutTitles hold the shortcuts; g_ShortcutGroupScopeIds and g_ShortcutGroupExpanded give
 * the groups' order and folding. PlanShortcuts turns these into a flat list of items, and
 * RebuildShortcuts makes one window per item. Handlers change the lists, store them through
 * store::UpdateShortcuts, and ask for a rebuild. The rebuild is posted as an event and held back
 * while a handler is running, since it destroys every button, including the one still handling.
 */
#include "browse/shortcuts_window.h"

#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>

#include "browse/history_buttons.h"
#include "browse/history_start.h"
#include "browse/main_frame.h"
#include "shell/shown_text.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/open_windows.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/wrap_text.h"

// Posted to the window by ShortcutButton::OnDelete and by PostRelayout, so the work runs from the
// window's event queue rather than inside a button's handler.
wxCommandEvent g_ShortcutDeleteEvent(wxEVT_MENU, ShortcutDeleteEventId);
wxCommandEvent g_ShortcutRelayoutEvent(wxEVT_MENU, ShortcutRelayoutEventId);

namespace {

// The first cached scope with that id, or none.
const std::string* ShortcutScopeName(int64_t scopeId)
{
    // Only indexes present in both lists are compared, and the first id match wins.
    for (size_t i = 0; i < g_ScopeIds.size() && i < g_ScopeNames.size(); ++i)
        if (g_ScopeIds[i] == scopeId)
            return &g_ScopeNames[i];
    return nullptr;
}

// The connection paints its windows in its own colours, not with images.
bool ShortcutsUseCustomColours()
{
    const size_t i = static_cast<size_t>(g_ConnectionIndex);
    // A negative connection index, or one past either list, means no custom colours.
    return g_ConnectionIndex >= 0 && i < g_ConnectionCustomColors.size() &&
           i < g_ConnectionColorBitmap.size() && g_ConnectionCustomColors[i] &&
           !g_ConnectionColorBitmap[i];
}

// The lists stay in memory whether or not the store took them; the user
// hears of it once the current handler (or drop) is over.
void ReportShortcutsNotStored(wxWindow* window)
{
    // CallAfter delays the message box until the current event (a click or a drop) has been
    // handled.
    window->CallAfter([] {
        wxMessageBox(_("The shortcuts could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                     g_ShortcutsWindow);
    });
}

void StoreShortcutLists(wxWindow* window)
{
    // Any nonzero result from the store counts as a failure.
    if (store::UpdateShortcuts(g_ShortcutTopicIds, g_ShortcutScopeIds, g_CurrentUserId) != 0)
        ReportShortcutsNotStored(window);
}

}  // namespace

// ---------------------------------------------------------------------------

std::vector<ShortcutItem> PlanShortcuts()
{
    // Only indexes present in all three parallel lists take part.
    const size_t count = std::min(
        {g_ShortcutTopicIds.size(), g_ShortcutScopeIds.size(), g_ShortcutTitles.size()});
    for (size_t i = 0; i < count; ++i) {
        // A shortcut whose scope is no longer in the cache is moved to scope 0, and
        // AddShortcutGroup is called with 0.
        if (g_ShortcutScopeIds[i] != 0 && !ShortcutScopeName(g_ShortcutScopeIds[i])) {
            g_ShortcutScopeIds[i] = 0;
            AddShortcutGroup(0);
        }
    }
    std::vector<ShortcutItem> items;
    // Groups appear in g_ShortcutGroupScopeIds order, and shortcuts within a group in list order.
    // A group with no shortcuts gets no label. A folded group keeps its label but shows no
    // buttons. For example, groups [0, 7] with expanded [true, false] and shortcut scopes [7, 0,
    // 7] give the "Any scope" label, the shortcut at index 1, then the label of scope 7 alone.
    for (size_t g = 0; g < g_ShortcutGroupScopeIds.size(); ++g) {
        const int64_t scope = g_ShortcutGroupScopeIds[g];
        const bool shown = g < g_ShortcutGroupExpanded.size() && g_ShortcutGroupExpanded[g];
        bool labelled = false;
        for (size_t i = 0; i < count; ++i) {
            if (g_ShortcutScopeIds[i] != scope)
                continue;
            if (!labelled) {
                const std::string* name = ShortcutScopeName(scope);
                items.push_back(
                    {true, scope, 0, scope == 0 || !name ? AnyScopeLabel().utf8_string() : *name});
                labelled = true;
            }
            if (!shown)
                break;
            items.push_back({false, scope, g_ShortcutTopicIds[i], g_ShortcutTitles[i]});
        }
    }
    return items;
}

int ShortcutIndex(int64_t topicId)
{
    auto it = std::find(g_ShortcutTopicIds.begin(), g_ShortcutTopicIds.end(), topicId);
    // The first shortcut of that topic, or -1 when there is none.
    return it == g_ShortcutTopicIds.end() ? -1 : static_cast<int>(it - g_ShortcutTopicIds.begin());
}

// ---------------------------------------------------------------------------

Shortcuts::Shortcuts(const wxString& title, const wxPoint& position, const wxSize& size,
                     long style)
    : wxDialog(nullptr, wxID_ANY, title, position, size, style)
{
    SetIcon(ProgramIcon());
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_list = new ScrolledWindowShortcuts(this);
    // The background is set only when the connection uses custom colours and ConnectionColour
    // gives a value.
    if (ShortcutsUseCustomColours())
        if (const std::optional<wxColour> colour =
                ConnectionColour(g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue))
            m_list->SetBackgroundColour(*colour);
    m_list->SetScrollRate(0, 1);
    m_mainSizer->Add(m_list, wxSizerFlags(1).Expand());
    m_listSizer = new wxBoxSizer(wxVERTICAL);
    m_list->SetSizer(m_listSizer);
    SetSizer(m_mainSizer);
    // The global is set before the first build, so code run during construction can already find
    // the window.
    g_ShortcutsWindow = this;
    // No buttons exist yet, so nothing needs clearing.
    RebuildShortcuts(false);

    Bind(wxEVT_MENU, &Shortcuts::OnDeleteShortcut, this, ShortcutDeleteEventId);
    Bind(wxEVT_MENU, &Shortcuts::OnRelayout, this, ShortcutRelayoutEventId);
    Bind(wxEVT_CLOSE_WINDOW, &Shortcuts::OnClose, this);
    Bind(wxEVT_SIZE, &Shortcuts::OnSize, this);
    Relayout();
}

Shortcuts::~Shortcuts()
{
    // Only this window's own registration is cleared.
    if (g_ShortcutsWindow == this)
        g_ShortcutsWindow = nullptr;
}

void Shortcuts::ClearShortcuts()
{
    // Each window is detached before Destroy so the sizer never holds a pointer to a destroyed
    // window.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        m_listSizer->Detach(*it);
        (*it)->Destroy();
    }
    m_items.clear();
}

void Shortcuts::RebuildShortcuts(bool clear)
{
    // The client width is read before clearing and is used to wrap the button titles.
    const int width = GetClientSize().GetWidth();
    if (clear)
        ClearShortcuts();
    int height = 0;
    for (const ShortcutItem& item : PlanShortcuts()) {
        wxWindow* window;
        if (item.is_label) {
            window = new ShortcutScopeLabel(m_list, wxID_ANY, item.scope_id,
                                            wxString::FromUTF8(item.text), this);
        } else {
            std::string wrapped;
            WrapText(TabsAsBlanks(item.text), &wrapped, width);
            window = new ShortcutButton(item.topic_id, m_list, wxID_ANY, item.scope_id,
                                        wxString::FromUTF8(wrapped), this);
        }
        m_items.push_back(window);
        m_listSizer->Add(window, wxSizerFlags().Expand());
        // The heights add up to size the scroll area.
        height += window->GetBestSize().GetHeight();
    }
    // This uses 10 pixels per scroll unit, replacing the rate set in the constructor. For example,
    // three buttons of 25 pixels give 75, which is 7 units.
    m_list->SetScrollbars(0, 10, 0, height / 10, 0, 0);
    Layout();
    // FitInside lets the virtual size follow the sizer's content.
    m_list->FitInside();
}

void Shortcuts::Relayout()
{
    // While any handler holds a HandlerScope, the rebuild waits. The last scope to end posts it.
    if (m_runningHandlers > 0) {
        m_rebuildWaiting = true;
        return;
    }
    RebuildShortcuts(true);
}

void Shortcuts::PostRelayout() { wxPostEvent(this, g_ShortcutRelayoutEvent); }

void Shortcuts::OnRelayout(wxCommandEvent&) { Relayout(); }

// Every width wraps the titles anew.
void Shortcuts::OnSize(wxSizeEvent&) { Relayout(); }

// m_deleteTopicId was set by the button before it posted the event. The topic's first entry is
// removed from each parallel list that reaches that index, and the lists are then stored.
void Shortcuts::OnDeleteShortcut(wxCommandEvent&)
{
    const int index = ShortcutIndex(m_deleteTopicId);
    if (index >= 0) {
        g_ShortcutTopicIds.erase(g_ShortcutTopicIds.begin() + index);
        if (static_cast<size_t>(index) < g_ShortcutScopeIds.size())
            g_ShortcutScopeIds.erase(g_ShortcutScopeIds.begin() + index);
        if (static_cast<size_t>(index) < g_ShortcutTitles.size())
            g_ShortcutTitles.erase(g_ShortcutTitles.begin() + index);
        StoreShortcutLists(this);
    }
    // The window is rebuilt even when the topic was not found.
    Relayout();
}

void Shortcuts::OnClose(wxCloseEvent&)
{
    const wxRect rect = GetRect();
    // The rectangle is kept only when the layout record exists, and its status is set to 0.
    if (g_WindowLayouts.size() > LayoutShortcuts) {
        WindowLayout& layout = g_WindowLayouts[LayoutShortcuts];
        layout.x = rect.GetX();
        layout.y = rect.GetY();
        layout.width = rect.GetWidth();
        layout.height = rect.GetHeight();
        layout.status = 0;
    }
    g_ShortcutsWindow = nullptr;
    Destroy();
}

Shortcuts::HandlerScope::HandlerScope(Shortcuts* window) : m_window(window)
{
    ++m_window->m_runningHandlers;
}

Shortcuts::HandlerScope::~HandlerScope()
{
    // The rebuild is posted, not run, because the handler's own button is still on the stack while
    // this destructor runs.
    if (--m_window->m_runningHandlers == 0 && m_window->m_rebuildWaiting) {
        m_window->m_rebuildWaiting = false;
        m_window->PostRelayout();
    }
}

// ---------------------------------------------------------------------------

template <typename Owner>
wxDragResult DropTopicTarget_Shortcuts<Owner>::OnData(wxCoord x, wxCoord y,
                                                      wxDragResult suggested)
{
    auto* data = static_cast<DragDropTopic*>(GetDataObject());
    data->Forget();
    // GetData fills the data object from the drop. A failure, or data without a topic, is logged
    // and the drop refused.
    if (!GetData() || !data->HasTopic()) {
        wxLogError(_("Failed to get drag and drop data"));
        return wxDragNone;
    }
    // The owner's true refuses the drop; false gives the suggested result.
    return m_owner->OnTopicDrop(x, y, data->GetTopic()) ? wxDragNone : suggested;
}

// The template is defined in this file, so the two owner types it serves are instantiated here.
template class DropTopicTarget_Shortcuts<ScrolledWindowShortcuts>;
template class DropTopicTarget_Shortcuts<ShortcutButton>;

// ---------------------------------------------------------------------------

ScrolledWindowShortcuts::ScrolledWindowShortcuts(Shortcuts* window)
    : wxScrolledWindow(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "panel"),
      m_window(window)
{
    // Topics dropped on the empty area of the list come to OnTopicDrop.
    SetDropTarget(new DropTopicTarget_ShortcutWindow(this, TopicRef()));
}

ScrolledWindowShortcuts::~ScrolledWindowShortcuts() = default;

bool ScrolledWindowShortcuts::OnTopicDrop(int, int, TopicRef topic)
{
    // A drop here keeps the dragged topic's own scope.
    if (!AddShortcut(topic.id, topic.scope_id, topic.name))
        ReportShortcutsNotStored(m_window);
    // The rebuild is posted, so it does not run inside the drop.
    m_window->PostRelayout();
    return false;
}

// ---------------------------------------------------------------------------

ShortcutButton::ShortcutButton(int64_t topicId, wxWindow* parent, wxWindowID id, int64_t scopeId,
                               const wxString& label, Shortcuts* window)
    : wxButton(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
               "button"),
      m_scopeId(scopeId),
      m_topicId(topicId),
      m_window(window)
{
    SetLabelText(label);
    SetDropTarget(new DropTopicTarget_ShortcutButton(this, TopicRef()));
    Bind(wxEVT_BUTTON, &ShortcutButton::OnShortcutClicked, this, GetId());
    Bind(wxEVT_RIGHT_UP, &ShortcutButton::OnContextMenu, this);
    Bind(wxEVT_MENU, &ShortcutButton::OnModifyScope, this, IdModifyShortcutScope);
    Bind(wxEVT_MENU, &ShortcutButton::OnDelete, this, IdDeleteShortcut);
}

ShortcutButton::~ShortcutButton() = default;

bool ShortcutButton::OnTopicDrop(int, int, TopicRef topic)
{
    // A drop on a button files the topic under that button's scope, i.e. in its group.
    if (!AddShortcut(topic.id, m_scopeId, topic.name))
        ReportShortcutsNotStored(m_window);
    m_window->PostRelayout();
    return false;
}

void ShortcutButton::SetScope(int64_t scopeId)
{
    m_scopeId = scopeId;
    const int index = ShortcutIndex(m_topicId);
    // The first entry of this topic in the global list takes the new scope too, so the next plan
    // places it in that group.
    if (index >= 0 && static_cast<size_t>(index) < g_ShortcutScopeIds.size())
        g_ShortcutScopeIds[index] = scopeId;
}

void ShortcutButton::OnShortcutClicked(wxCommandEvent&)
{
    MyFrame* frame = g_MainFrame;
    if (!frame)
        return;
    const int64_t topic = m_topicId;
    const int64_t scope = m_scopeId;
    // A click on the topic and scope already on display does nothing.
    if (topic == g_CurrentTopicId && scope == frame->m_scopeFilterId)
        return;
    Shortcuts::HandlerScope running(m_window);
    // Before the filter changes: an edit the user keeps stops the jump.
    if (!frame->EndDocumentEditing())
        return;
    // A scope missing from the cache falls back to any scope, with AnyScopeName as its name.
    const std::string* name = scope != 0 ? ShortcutScopeName(scope) : nullptr;
    frame->m_scopeFilterId = name ? scope : 0;
    frame->m_scopeFilterName = name ? *name : AnyScopeName;
    // The back button records the topic only when it was shown.
    if (frame->ShowTopic(topic))
        frame->m_backButton->GoToTopic(g_CurrentTopicId,
                                       wxString::FromUTF8(frame->m_currentTopic.name));
    // The history entry at the current position takes the filter now in force.
    if (g_HistoryPosition >= 0 && static_cast<size_t>(g_HistoryPosition) < g_HistoryScopeIds.size())
        g_HistoryScopeIds[g_HistoryPosition] = frame->m_scopeFilterId;
    frame->ShowScopeFilter();
    frame->Raise();
}

void ShortcutButton::OnContextMenu(wxMouseEvent&)
{
    // The scope keeps rebuilds away while the menu is open; the chosen command's handler runs
    // during PopupMenu.
    Shortcuts::HandlerScope running(m_window);
    wxMenu menu;
    menu.Append(IdModifyShortcutScope, _("Modify Scope"), _("Modify the scope of this shortcut"));
    menu.Append(IdDeleteShortcut, _("Delete Shortcut"), _("Delete this shortcut"));
    PopupMenu(&menu);
}

void ShortcutButton::OnModifyScope(wxCommandEvent&)
{
    Shortcuts::HandlerScope running(m_window);
    wxString current = AnyScopeLabel();
    if (m_scopeId != 0) {
        current.clear();
        // The search runs from the end, so the last cached entry with this id gives the name. A
        // scope missing from the cache leaves the text blank.
        for (size_t i = g_ScopeIds.size(); i-- > 0;)
            if (g_ScopeIds[i] == m_scopeId && i < g_ScopeNames.size()) {
                current = wxString::FromUTF8(g_ScopeNames[i]);
                break;
            }
    }
    ModifShortcutScope dialog(this, GetLabelText() + _(" Shortcut"), wxDefaultPosition,
                              wxDefaultSize, current);
    if (dialog.ShowModal() == wxID_OK) {
        const int64_t scope = dialog.ChosenScopeId();
        SetScope(scope);
        StoreShortcutLists(m_window);
        // The new scope is made a group, so PlanShortcuts gives it a label.
        AddShortcutGroup(scope);
    }
    // The window is rebuilt whether or not the dialog was confirmed.
    m_window->PostRelayout();
}

void ShortcutButton::OnDelete(wxCommandEvent&)
{
    // The deletion runs in the window's handler, posted so that it runs after this button's
    // handler has returned.
    m_window->m_deleteTopicId = m_topicId;
    wxPostEvent(m_window, g_ShortcutDeleteEvent);
}

// ---------------------------------------------------------------------------

ShortcutScopeLabel::ShortcutScopeLabel(wxWindow* parent, wxWindowID id, int64_t scopeId,
                                       const wxString& text, Shortcuts* window)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, 20), wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      m_scopeId(scopeId),
      m_window(window)
{
    if (ShortcutsUseCustomColours())
        if (const std::optional<wxColour> colour =
                ConnectionColour(g_LabelsColorRed, g_LabelsColorGreen, g_LabelsColorBlue))
            SetBackgroundColour(*colour);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_title = new ShortcutScopeLabelTitle(this, text);
    sizer->AddStretchSpacer();
    sizer->Add(m_title, wxSizerFlags().Expand());
    sizer->AddStretchSpacer();
    SetSizer(sizer);
    SetMinSize(wxSize(-1, 20));
    Bind(wxEVT_LEFT_DCLICK, &ShortcutScopeLabel::OnDoubleClick, this);
}

ShortcutScopeLabel::~ShortcutScopeLabel() = default;

void ShortcutScopeLabel::OnDoubleClick(wxMouseEvent&)
{
    // This toggles the first group of this label's scope. A scope with no group changes nothing
    // but the rebuild.
    auto it = std::find(g_ShortcutGroupScopeIds.begin(), g_ShortcutGroupScopeIds.end(), m_scopeId);
    const size_t group = static_cast<size_t>(it - g_ShortcutGroupScopeIds.begin());
    if (it != g_ShortcutGroupScopeIds.end() && group < g_ShortcutGroupExpanded.size())
        g_ShortcutGroupExpanded[group] = !g_ShortcutGroupExpanded[group];
    m_window->PostRelayout();
}

ShortcutScopeLabelTitle::ShortcutScopeLabelTitle(ShortcutScopeLabel* label, const wxString& text)
    : wxStaticText(label, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText"),
      m_label(label)
{
    // The title covers the label's middle, so its double-clicks are forwarded to the label.
    SetLabelText(text);
    Bind(wxEVT_LEFT_DCLICK, &ShortcutScopeLabelTitle::OnDoubleClick, this);
}

ShortcutScopeLabelTitle::~ShortcutScopeLabelTitle() = default;

void ShortcutScopeLabelTitle::OnDoubleClick(wxMouseEvent& event) { m_label->OnDoubleClick(event); }

// ---------------------------------------------------------------------------

ModifShortcutScope::ModifShortcutScope(wxWindow* parent, const wxString& title,
                                       const wxPoint& position, const wxSize& size,
                                       const wxString& scopeName)
    : wxDialog(parent, wxID_ANY, title, position, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_escapeKey(this, [this](wxKeyEvent& event) { m_escapeKey.PassOn(event); })
{
    m_background = NewDefaultBackgroundPanel(this);

    // The choices match the search window's list: "Any scope" first, then the cached names.
    wxArrayString choices;
    choices.Add(AnyScopeLabel());
    for (const std::string& name : g_ScopeNames)
        choices.Add(wxString::FromUTF8(name));
    m_scopeChoice = new wxComboBox(m_background, wxID_ANY, scopeName, wxPoint(115, 5),
                                   wxSize(180, -1), choices, wxCB_READONLY);
    // A name not in the list leaves nothing selected.
    m_scopeChoice->SetStringSelection(scopeName);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(m_background, wxID_ANY, _("Scope to assign : ")),
             wxSizerFlags().CentreVertical().Border(wxALL, 3));
    row->Add(m_scopeChoice, wxSizerFlags().Border(wxALL, 3));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(m_background, 1002, _("OK"));
    auto* cancel = new wxButton(m_background, wxID_CANCEL, _("Cancel"));
    buttons->Add(ok, wxSizerFlags(1).Border(wxALL, 3));
    buttons->Add(cancel, wxSizerFlags(1).Border(wxALL, 3));
    ok->Bind(wxEVT_BUTTON, &ModifShortcutScope::OnOK, this);
    cancel->Bind(wxEVT_BUTTON, &ModifShortcutScope::OnCancel, this);

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(row);
    content->Add(buttons, wxSizerFlags().Centre());
    m_background->SetSizer(content);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_background, wxSizerFlags(1).Expand());
    SetSizerAndFit(top);
    // Registered once the controls exist, and unregistered before each EndModal.
    m_escapeKey.Register();
}

ModifShortcutScope::~ModifShortcutScope() = default;

int64_t ModifShortcutScope::ChosenScopeId() const
{
    // The first cached scope with the chosen name gives the id; a name the cache does not hold
    // gives 0, any scope.
    const std::string chosen = m_scopeChoice->GetValue().utf8_string();
    for (size_t i = 0; i < g_ScopeNames.size() && i < g_ScopeIds.size(); ++i)
        if (g_ScopeNames[i] == chosen)
            return g_ScopeIds[i];
    return 0;
}

void ModifShortcutScope::OnOK(wxCommandEvent&)
{
    m_escapeKey.Unregister();
    EndModal(wxID_OK);
}

void ModifShortcutScope::OnCancel(wxCommandEvent&)
{
    m_escapeKey.Unregister();
    EndModal(wxID_CANCEL);
}
