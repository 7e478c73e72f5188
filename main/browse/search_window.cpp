/*
 * Builds and runs the search window. The constructor lays out a criteria panel (text, six boxes, a
 * scope list, three buttons) above a notebook holding a topics page and a documents page. Every
 * change to the text or to a criteria box goes through ApplyCriteria, which enables "SEARCH" and
 * adds or removes the documents page. RunSearch fills m_results from the store, and ShowResults
 * turns those hits into the rows of both lists. Each window sits in a slot of g_SearchWindows;
 * OnClose saves its rectangle and frees the slot, and the destructor frees it too if the window
 * goes without closing.
 */
#include "browse/search_window.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "browse/history_start.h"
#include "browse/main_frame.h"
#include "browse/search_results.h"
#include "browse/topics_list.h"
#include "documents/documents_list.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/user_names.h"

namespace {

// The search window of a control inside it, or null.
SearchDlgClass* SearchWindowOf(wxWindow* control)
{
    // wxGetTopLevelParent climbs to the dialog that holds the control. The cast gives null when
    // that top-level window is not a search window.
    return dynamic_cast<SearchDlgClass*>(wxGetTopLevelParent(control));
}

// Enter searches and Escape closes, from the text field and the boxes.
void HandleSearchKey(wxWindow* control, wxKeyEvent& event)
{
    // A control outside a search window, and any key other than Enter or Escape, goes on with Skip
    // so the typing still reaches the control. RunSearch itself does nothing while "SEARCH" is
    // disabled, so Enter keeps the same rule as the button.
    SearchDlgClass* window = SearchWindowOf(control);
    if (window && event.GetKeyCode() == WXK_RETURN)
        window->RunSearch();
    else if (window && event.GetKeyCode() == WXK_ESCAPE)
        window->Close(true);
    else
        event.Skip();
}

// Only the text mask is set, so SetColumn changes the caption and leaves the column's width and
// format alone. A column the list does not have is skipped.
void SetColumnText(wxListCtrl* list, int column, const wxString& text)
{
    if (column >= list->GetColumnCount())
        return;
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    item.SetText(text);
    list->SetColumn(column, item);
}

// Any column past Creation gets the "Last update" title.
wxString TopicsColumnTitle(int column)
{
    switch (column) {
    case SearchColumnTitle: return _("Title");
    case SearchColumnAuthor: return _("Author");
    case SearchColumnCreation: return _("Creation");
    default: return _("Last update");
    }
}

// The row count follows the name, e.g. 3 rows give "Documents ( 3 )".
wxString DocumentsPageTitle(long rows)
{
    return _("Documents") + wxString::Format(" ( %ld )", rows);
}

}  // namespace

KeyCheckBoxSearch::KeyCheckBoxSearch(wxWindow* parent, int id, const wxString& label)
    : wxCheckBox(parent, id, label)
{
    // Character events go to the shared handler, which turns Enter into a search and Escape into a
    // close.
    Bind(wxEVT_CHAR, &KeyCheckBoxSearch::OnChar, this);
}

void KeyCheckBoxSearch::OnChar(wxKeyEvent& event) { HandleSearchKey(this, event); }

FilteredText::FilteredText(wxWindow* parent, int id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                 wxDefaultValidator, "text")
{
    // Same key handling as the criteria boxes.
    Bind(wxEVT_CHAR, &FilteredText::OnChar, this);
}

void FilteredText::OnChar(wxKeyEvent& event) { HandleSearchKey(this, event); }

SearchDlgClass::SearchDlgClass(wxWindow*, const wxString& title, int64_t scopeId,
                               const wxPoint& position, const wxSize&, long)
    : wxDialog(nullptr, wxID_ANY, title, position, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                   wxRESIZE_BORDER)
{
    SetIcon(ProgramIcon());
    // Escape closes the window only from the text, the boxes and the topics
    // list; the dialog's own Escape would merely hide it.
    SetEscapeId(wxID_NONE);

    // Only the criteria part lives on this panel. The notebook is a direct child of the dialog, so
    // the panel's best size is the criteria part alone, and FitToTexts relies on that.
    m_panel = NewDefaultBackgroundPanel(this);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);

    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    m_searchForLabel = new wxStaticText(m_panel, wxID_ANY, _("Search for:"));
    textRow->Add(m_searchForLabel, wxSizerFlags(0).Border(wxALL, 5).CentreVertical());
    m_text = new FilteredText(m_panel, IdSearchText);
    textRow->Add(m_text, wxSizerFlags(1).Border(wxALL, 5));

    // Three columns: the label, then two boxes per row. The blank texts fill the label column of
    // the second and third rows.
    auto* grid = new wxFlexGridSizer(3, 2, 2);
    const wxSizerFlags cell = wxSizerFlags(0).Border(wxALL, 3);
    m_searchInLabel = new wxStaticText(m_panel, wxID_ANY, _("Search in :"));
    m_topicTitles = new KeyCheckBoxSearch(m_panel, IdSearchTopicTitles, _("topic titles"));
    m_noteTexts = new KeyCheckBoxSearch(m_panel, IdSearchNoteTexts, _("note texts"));
    m_propertyNames = new KeyCheckBoxSearch(m_panel, IdSearchPropertyNames, _("properties names"));
    m_propertyValues =
        new KeyCheckBoxSearch(m_panel, IdSearchPropertyValues, _("properties value"));
    m_documentNames = new KeyCheckBoxSearch(m_panel, IdSearchDocumentNames, _("document names"));
    m_metadata = new KeyCheckBoxSearch(m_panel, IdSearchMetadata, _("Metadata"));
    grid->Add(m_searchInLabel, cell);
    grid->Add(m_topicTitles, cell);
    grid->Add(m_noteTexts, cell);
    grid->Add(new wxStaticText(m_panel, wxID_ANY, " "), cell);
    grid->Add(m_propertyNames, cell);
    grid->Add(m_propertyValues, cell);
    grid->Add(new wxStaticText(m_panel, wxID_ANY, " "), cell);
    grid->Add(m_documentNames, cell);
    grid->Add(m_metadata, cell);
    // Topic titles start checked, but "SEARCH" stays disabled until the text passes SearchAllowed.
    m_topicTitles->SetValue(true);

    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    m_scopeLabel = new wxStaticText(m_panel, wxID_ANY, _("Search in scope : "));
    scopeRow->Add(m_scopeLabel, wxSizerFlags(0).Border(wxALL, 3).Expand());
    m_scopeChoice = new wxComboBox(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    scopeRow->Add(m_scopeChoice, wxSizerFlags(1).Border(wxALL, 3));
    // Entry 0 is "Any scope"; entry i+1 is g_ScopeNames[i]. The loop does not stop at a match, so
    // the last matching id wins. For example, scopeId 7 with g_ScopeIds [3, 7] chooses entry 2; a
    // scopeId of 0, or one not in the cache, leaves entry 0.
    m_scopeChoice->Append(AnyScopeLabel());
    int chosen = 0;
    for (size_t i = 0; i < g_ScopeNames.size(); ++i) {
        m_scopeChoice->Append(wxString::FromUTF8(g_ScopeNames[i]));
        if (scopeId != 0 && i < g_ScopeIds.size() && g_ScopeIds[i] == scopeId)
            chosen = static_cast<int>(i) + 1;
    }
    m_scopeChoice->SetSelection(chosen);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_searchButton = new wxButton(m_panel, IdSearchRun, _("SEARCH"));
    m_resetButton = new wxButton(m_panel, IdSearchReset, _("Reset criteria"));
    m_newSearchButton = new wxButton(m_panel, IdSearchNew, _("New Search"));
    for (wxButton* button : {m_searchButton, m_resetButton, m_newSearchButton})
        buttonRow->Add(button, wxSizerFlags(1).Border(wxALL, 5));
    // The button becomes enabled only through ApplyCriteria, on the first change to the text or to
    // a box.
    m_searchButton->Disable();
    // As the default button, "SEARCH" is the one the dialog treats as pressed by Enter.
    m_searchButton->SetDefault();

    panelSizer->Add(textRow, wxSizerFlags(0).Expand());
    panelSizer->Add(grid, wxSizerFlags(0).Expand());
    panelSizer->Add(scopeRow, wxSizerFlags(0).Expand());
    panelSizer->Add(buttonRow, wxSizerFlags(0).Centre());
    m_panel->SetSizer(panelSizer);

    m_notebook = new wxNotebook(this, wxID_ANY);
    m_topicsPage = new wxPanel(m_notebook, wxID_ANY);
    m_topicsList = new TopicsList(m_topicsPage, IdSearchResults, wxDefaultPosition,
                                  wxDefaultSize, wxLC_REPORT | wxSUNKEN_BORDER);
    m_topicsList->SetMinSize(wxSize(400, 250));
    for (int column = SearchColumnTitle; column <= SearchColumnLastUpdate; ++column)
        m_topicsList->InsertColumn(column, TopicsColumnTitle(column));
    // The topics list asks the window for the scope chosen at the moment, through this callback.
    m_topicsList->m_chosenScope = [this] { return ChosenScopeId(); };
    auto* topicsSizer = new wxBoxSizer(wxVERTICAL);
    topicsSizer->Add(m_topicsList, wxSizerFlags(1).Expand());
    m_topicsPage->SetSizer(topicsSizer);
    // The tab starts with a zero count. ShowResults does not rewrite it; ApplyLabels does.
    m_notebook->AddPage(m_topicsPage, _("Topics") + " ( 0 )", false);

    m_documentsPage = new wxPanel(m_notebook, wxID_ANY);
    m_documentsList =
        new DocumentsList(DocumentsListSearchHits, m_documentsPage, IdSearchResults,
                          wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER);
    auto* documentsSizer = new wxBoxSizer(wxVERTICAL);
    documentsSizer->Add(m_documentsList, wxSizerFlags(1).Expand());
    m_documentsPage->SetSizer(documentsSizer);
    // The documents page is built but stays out of the notebook until "document names" is checked.
    // It is hidden so that it does not draw as a stray child of the notebook.
    m_documentsPage->Hide();

    auto* windowSizer = new wxBoxSizer(wxVERTICAL);
    windowSizer->Add(m_panel, wxSizerFlags(0).Expand());
    windowSizer->Add(m_notebook, wxSizerFlags(1).Expand().Border(wxALL, 5));
    SetSizerAndFit(windowSizer);
    // The minimum is the whole criteria panel plus the topics list's minimum height, here 250.
    SetMinSize(wxSize(m_panel->GetSize().x,
                      m_panel->GetSize().y + m_topicsList->GetMinSize().y));

    // Metadata is left out of these bindings: it does not enter SearchAllowed, so toggling it
    // needs no new check.
    m_text->Bind(wxEVT_TEXT, &SearchDlgClass::OnCriteriaChanged, this);
    for (KeyCheckBoxSearch* box :
         {m_topicTitles, m_noteTexts, m_documentNames, m_propertyNames, m_propertyValues})
        box->Bind(wxEVT_CHECKBOX, &SearchDlgClass::OnCriteriaChanged, this);
    m_searchButton->Bind(wxEVT_BUTTON, &SearchDlgClass::OnSearchButton, this);
    m_resetButton->Bind(wxEVT_BUTTON, &SearchDlgClass::OnResetCriteria, this);
    m_newSearchButton->Bind(wxEVT_BUTTON, &SearchDlgClass::OnNewSearch, this);
    Bind(wxEVT_CLOSE_WINDOW, &SearchDlgClass::OnClose, this);
    // The list's own handlers are bound on the list, so they run with the list as their object.
    m_topicsList->Bind(wxEVT_LIST_ITEM_SELECTED, &TopicsList::OnItemSelected, m_topicsList);
    m_topicsList->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &TopicsList::OnContextMenu, m_topicsList);
    m_topicsList->Bind(wxEVT_LIST_BEGIN_DRAG, &TopicsList::OnBeginDrag, m_topicsList);

    // The window is modeless and shows itself. Focus goes to the text so typing can start at once.
    Show();
    m_text->SetFocus();
}

// Any slot still pointing at this window becomes null. A window that went through OnClose has
// already cleared its slot, so nothing matches here.
SearchDlgClass::~SearchDlgClass()
{
    // A window destroyed without closing (with the program) frees its slot.
    std::replace(g_SearchWindows.begin(), g_SearchWindows.end(), this,
                 static_cast<SearchDlgClass*>(nullptr));
}

int64_t SearchDlgClass::ChosenScopeId() const
{
    // A scope may be named as "Any scope" is shown.
    if (m_scopeChoice->GetSelection() == 0)
        return 0;
    // Any other entry is looked up by its name, and the last cached scope with that name is taken.
    return ScopeIdOfName(m_scopeChoice->GetValue().utf8_string(), g_ScopeIds, g_ScopeNames);
}

void SearchDlgClass::SelectMainWindowScope()
{
    // Without a main window, or with its filter at 0, this gives entry 0. Otherwise the filter's
    // name is searched case-sensitively, and wxNOT_FOUND falls back to "Any scope".
    const int found = g_MainFrame && g_MainFrame->m_scopeFilterId != 0
                          ? m_scopeChoice->FindString(
                                wxString::FromUTF8(g_MainFrame->m_scopeFilterName), true)
                          : 0;
    m_scopeChoice->SetSelection(found == wxNOT_FOUND ? 0 : found);
}

void SearchDlgClass::RefreshScopeChoice()
{
    // The list is rebuilt from the cache. The entry chosen before is not kept: the selection
    // follows the main window's filter.
    m_scopeChoice->Clear();
    m_scopeChoice->Append(AnyScopeLabel());
    for (const std::string& name : g_ScopeNames)
        m_scopeChoice->Append(wxString::FromUTF8(name));
    SelectMainWindowScope();
}

void SearchDlgClass::ApplyCriteria()
{
    SearchCriteria criteria;
    criteria.topicTitles = m_topicTitles->IsChecked();
    criteria.noteTexts = m_noteTexts->IsChecked();
    criteria.documentNames = m_documentNames->IsChecked();
    criteria.propertyNames = m_propertyNames->IsChecked();
    criteria.propertyValues = m_propertyValues->IsChecked();
    // This is rechecked on every change, so the button always matches the current text and boxes.
    m_searchButton->Enable(SearchAllowed(m_text->GetValue(), criteria));

    // Page 0 is selected before page 1 is removed. RemovePage does not delete the page, so it can
    // come back later, with its rows, when the box is checked again.
    if (!criteria.documentNames && m_notebook->GetPageCount() > 1) {
        m_notebook->SetSelection(0);
        m_notebook->RemovePage(1);
        m_documentsPage->Hide();
        m_notebook->Refresh();
    } else if (criteria.documentNames && m_notebook->GetPageCount() <= 1) {
        m_documentsPage->Show();
        // The page returns titled with the rows it still holds.
        m_notebook->AddPage(m_documentsPage, DocumentsPageTitle(m_documentsList->GetItemCount()),
                            false);
    }
}

void SearchDlgClass::OnCriteriaChanged(wxCommandEvent& event)
{
    ApplyCriteria();
    // Skip lets the text and the boxes finish their own handling of the event.
    event.Skip();
}

void SearchDlgClass::OnResetCriteria(wxCommandEvent&)
{
    m_text->SetValue(wxEmptyString);
    m_text->SetFocus();
    // Resetting the scope follows the main window's filter, as RefreshScopeChoice does.
    SelectMainWindowScope();
    m_topicTitles->SetValue(true);
    for (KeyCheckBoxSearch* box :
         {m_noteTexts, m_documentNames, m_propertyNames, m_propertyValues, m_metadata})
        box->SetValue(false);
    // The documents page leaves with its box.
    ApplyCriteria();
}

void SearchDlgClass::OnNewSearch(wxCommandEvent&)
{
    m_text->SetFocus();
    // Both the stored rows and the displayed rows are cleared. m_results goes too, so a later
    // ShowResults has no stale hits. The text and the criteria stay as they were.
    m_topicsList->m_items.clear();
    m_topicsList->DeleteAllItems();
    m_documentsList->m_records.clear();
    m_documentsList->DeleteAllItems();
    m_results.clear();
    // The tabs drop their counts. The documents tab is renamed only while it is in the notebook.
    m_notebook->SetPageText(0, _("Topics"));
    if (m_documentNames->IsChecked() && m_notebook->GetPageCount() > 1)
        m_notebook->SetPageText(1, _("Documents"));
}

void SearchDlgClass::OnSearchButton(wxCommandEvent&) { RunSearch(); }

void SearchDlgClass::RunSearch()
{
    // Enter from the text or the boxes reaches this directly, so the same rule as the button
    // applies.
    if (!m_searchButton->IsEnabled())
        return;
    wxBusyCursor busy;
    // The scope, the text and the boxes are read once here, so both searches use the same
    // criteria.
    const int64_t scope = ChosenScopeId();
    // As typed: the store escapes the text itself.
    const std::string query = m_text->GetValue().utf8_string();
    const bool titles = m_topicTitles->IsChecked(), notes = m_noteTexts->IsChecked(),
               documents = m_documentNames->IsChecked(),
               propertyNames = m_propertyNames->IsChecked(),
               propertyValues = m_propertyValues->IsChecked(), metadata = m_metadata->IsChecked();
    store::Search(&m_results, query, titles, notes, documents, propertyNames, propertyValues,
                  metadata, 0, g_CurrentUserId, 0, 0, "  ", "  ", "  ", "  ", scope,
                  g_CurrentUserId, g_GroupsSql, g_IsAdmin);
    // The fall-back reads the same indexes again, for the same words, unless
    // the text holds more than plain words: only then is it worth its time.
    if (m_results.empty() && WildcardMayFindMore(query))
        store::WildcardSearch(&m_results, query, titles, notes, documents, propertyNames,
                              propertyValues, metadata, 0, g_CurrentUserId, 0, 0, " ", " ", " ",
                              " ", scope, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
    // Runs even with no hits, so the lists are emptied and focus goes back to the text.
    ShowResults();
}

void SearchDlgClass::ShowResults()
{
    // Hits share few owners: each name is looked up once.
    std::unordered_map<int64_t, wxString> names;
    // try_emplace adds an empty name on the first sight of an id. Only then is GetUserNameById
    // called, and later hits with that owner reuse the name.
    const auto userName = [&names](int64_t id) {
        auto [place, added] = names.try_emplace(id);
        if (added) {
            std::string name;
            GetUserNameById(id, &name);
            place->second = wxString::FromUTF8(name);
        }
        return place->second;
    };
    SearchRows rows = RowsOfHits(m_results, userName);
    // Topic rows are always shown. Document rows are kept only while "document names" is checked;
    // otherwise the list is emptied even though the hits held documents.
    m_topicsList->m_items = std::move(rows.topics);
    // With no hits, the text is focused and selected so the next typing replaces it.
    if (m_results.empty()) {
        m_text->SetFocus();
        m_text->SelectAll();
    }
    m_topicsList->Refill();
    if (m_documentNames->IsChecked()) {
        m_documentsList->m_records = std::move(rows.documents);
        m_documentsList->Refill();
    } else {
        m_documentsList->m_records.clear();
        m_documentsList->DeleteAllItems();
    }
    // If the documents page is on display with no rows while topics were found, the view switches
    // to the topics page.
    if (m_notebook->GetPageCount() > 1 && m_notebook->GetSelection() == 1 &&
        m_documentsList->GetItemCount() == 0 && m_topicsList->GetItemCount() > 0)
        m_notebook->SetSelection(0);
    if (m_topicsList->GetItemCount() > 0)
        m_topicsList->SetFocus();
}

void SearchDlgClass::OnClose(wxCloseEvent&)
{
    // A window whose slot was already cleared, or that never had one, skips the layout and goes
    // straight to Destroy.
    auto entry = std::find(g_SearchWindows.begin(), g_SearchWindows.end(), this);
    if (entry != g_SearchWindows.end()) {
        const size_t slot = static_cast<size_t>(entry - g_SearchWindows.begin());
        // Slot s maps to layout record LayoutSearchFirst + s, e.g. slot 2 to LayoutSearchFirst +
        // 2. Slots from LayoutSearchCount up, or beyond the records present, keep no rectangle.
        const size_t record = LayoutSearchFirst + slot;
        if (slot < LayoutSearchCount && record < g_WindowLayouts.size()) {
            const wxRect rect = GetRect();
            g_WindowLayouts[record] = {rect.x, rect.y, rect.width, rect.height, 0};
        }
        *entry = nullptr;
    }
    // Nothing refers to a closed window: it goes, rather than staying hidden.
    Destroy();
}

void SearchDlgClass::ApplyLabels()
{
    SetTitle(_("Search"));
    m_searchForLabel->SetLabel(_("Search for:"));
    m_searchInLabel->SetLabel(_("Search in :"));
    m_scopeLabel->SetLabel(_("Search in scope : "));
    m_topicTitles->SetLabel(_("topic titles"));
    m_noteTexts->SetLabel(_("note texts"));
    m_propertyNames->SetLabel(_("properties names"));
    m_propertyValues->SetLabel(_("properties value"));
    m_documentNames->SetLabel(_("document names"));
    m_metadata->SetLabel(_("Metadata"));
    // The tabs keep the counts of the search on display.
    m_notebook->SetPageText(0, _("Topics") + wxString::Format(" ( %d )", m_topicsList->GetItemCount()));
    if (m_notebook->GetPageCount() > 1)
        m_notebook->SetPageText(1, DocumentsPageTitle(m_documentsList->GetItemCount()));
    for (int column = SearchColumnTitle; column <= SearchColumnLastUpdate; ++column)
        SetColumnText(m_topicsList, column, TopicsColumnTitle(column));
    // The documents list retitles its own columns.
    m_documentsList->ApplyColumnTitles();
    m_searchButton->SetLabel(_("SEARCH"));
    m_resetButton->SetLabel(_("Reset criteria"));
    m_newSearchButton->SetLabel(_("New Search"));
    RelabelAnyScope(m_scopeChoice);
    // Translated texts may be longer, so the window is fitted after every label has changed.
    FitToTexts();
}

void SearchDlgClass::FitToTexts()
{
    // Texts of another length: the window takes the width they need rather
    // than cutting them, and keeps the size the user gave it otherwise.
    for (wxWindow* control : m_panel->GetChildren())
        control->InvalidateBestSize();
    // Cached best sizes would still reflect the old texts, so each is invalidated before the panel
    // is measured again.
    m_panel->InvalidateBestSize();
    const wxSize panel = m_panel->GetBestSize();
    // The old minimum is cleared first. Otherwise ComputeFittingWindowSize would return at least
    // that minimum, and the window could never narrow its floor.
    SetMinSize(wxDefaultSize);
    const wxSize fitting = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(wxSize(fitting.x, panel.y + m_topicsList->GetMinSize().y));
    const wxSize size = GetSize();
    // The window only grows: width up to the fitting width, height up to the new minimum, and
    // otherwise the user's size stays.
    SetSize(wxSize(std::max(size.x, fitting.x), std::max(size.y, GetMinSize().y)));
    Layout();
}

void RelabelAnyScope(wxComboBox* scopes)
{
    const int chosen = scopes->GetSelection();
    // Only entry 0 changes. The cached scope names are not translated.
    scopes->SetString(0, AnyScopeLabel());
    // The box shows its entry again only when the selection changes.
    scopes->SetSelection(wxNOT_FOUND);
    scopes->SetSelection(chosen);
}

std::vector<std::optional<WindowRect>> SearchWindowRectsOf(
    const std::vector<SearchDlgClass*>& windows)
{
    // There is one entry per slot, and an empty slot stays without a rectangle, so indexes line up
    // with g_SearchWindows.
    std::vector<std::optional<WindowRect>> rects(windows.size());
    for (size_t slot = 0; slot < windows.size(); ++slot) {
        if (!windows[slot])
            continue;
        const wxRect rect = windows[slot]->GetRect();
        rects[slot] = WindowRect{rect.x, rect.y, rect.width, rect.height};
    }
    return rects;
}

SearchDlgClass* OpenSearchWindow(int slot, const wxPoint& position, int64_t scopeId)
{
    if (slot < 0)
        return nullptr;
    // The list grows with null entries up to the slot. A slot that already held a window has its
    // pointer replaced by the new one.
    if (g_SearchWindows.size() <= static_cast<size_t>(slot))
        g_SearchWindows.resize(static_cast<size_t>(slot) + 1, nullptr);
    auto* window =
        new SearchDlgClass(g_MainFrame, _("Search"), scopeId, position, wxDefaultSize, 64);
    g_SearchWindows[static_cast<size_t>(slot)] = window;
    return window;
}
