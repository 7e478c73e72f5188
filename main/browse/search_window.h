// The search window: a modeless window in which the user types a text,
// chooses where to look for it and in which scope, runs the search and
// works with the hits, found topics on the "Topics" page and found
// documents on the "Documents" page (there while "document names" is
// checked). Any number may be open; each lives in its slot of
// g_SearchWindows, which it frees when it closes. GUI thread.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "lodestore.h"
#include "shell/window_layouts.h"

class DocumentsList;
class TopicsList;
class wxButton;
class wxComboBox;
class wxNotebook;
class wxPanel;
class wxStaticText;

// The window's control ids.
inline constexpr int IdSearchText = 1000;
inline constexpr int IdSearchTopicTitles = 1001;
inline constexpr int IdSearchNoteTexts = 1002;
inline constexpr int IdSearchDocumentNames = 1003;
inline constexpr int IdSearchResults = 1010;
inline constexpr int IdSearchRun = 1013;
inline constexpr int IdSearchReset = 1014;
inline constexpr int IdSearchNew = 1015;
inline constexpr int IdSearchMetadata = 1016;
inline constexpr int IdSearchPropertyNames = 1017;
inline constexpr int IdSearchPropertyValues = 1018;

// A criteria box: Enter searches, Escape closes the window.
class KeyCheckBoxSearch : public wxCheckBox {
public:
    KeyCheckBoxSearch(wxWindow* parent, int id, const wxString& label);
    void OnChar(wxKeyEvent& event);
};

// The text to search for: Enter searches, Escape closes the window.
class FilteredText : public wxTextCtrl {
public:
    FilteredText(wxWindow* parent, int id);
    void OnChar(wxKeyEvent& event);
};

class SearchDlgClass : public wxDialog {
public:
    // Builds the window without a parent at that position, the scope of
    // scopeId chosen ("Any scope" for 0), and shows it. The parent, size
    // and style are not used. The caller puts it in its slot of
    // g_SearchWindows.
    SearchDlgClass(wxWindow* parent, const wxString& title, int64_t scopeId,
                   const wxPoint& position, const wxSize& size, long style);
    ~SearchDlgClass() override;

    // "Any scope" and the scope cache again, the main window's filter chosen.
    void RefreshScopeChoice();
    // Runs the search, when "SEARCH" allows it, and shows its hits.
    void RunSearch();
    // Turns m_results into the rows of both lists and shows them.
    void ShowResults();
    // The id of the scope chosen in the window; 0 for any scope.
    int64_t ChosenScopeId() const;
    // Every text again, in the current language, then the layout.
    void ApplyLabels();

    void OnCriteriaChanged(wxCommandEvent& event);
    void OnResetCriteria(wxCommandEvent& event);
    void OnNewSearch(wxCommandEvent& event);
    void OnSearchButton(wxCommandEvent& event);
    // Frees the window's slot, storing its rectangle in the slot's layout
    // record for the first ten slots, and destroys the window.
    void OnClose(wxCloseEvent& event);

    wxComboBox* m_scopeChoice = nullptr;
    std::vector<SearchRecord> m_results;  // the raw hits of the last search
    wxStaticText* m_searchForLabel = nullptr;
    wxStaticText* m_searchInLabel = nullptr;
    wxStaticText* m_scopeLabel = nullptr;
    KeyCheckBoxSearch* m_topicTitles = nullptr;
    KeyCheckBoxSearch* m_noteTexts = nullptr;
    KeyCheckBoxSearch* m_documentNames = nullptr;
    KeyCheckBoxSearch* m_propertyNames = nullptr;
    KeyCheckBoxSearch* m_propertyValues = nullptr;
    KeyCheckBoxSearch* m_metadata = nullptr;
    wxButton* m_searchButton = nullptr;
    wxButton* m_newSearchButton = nullptr;
    wxButton* m_resetButton = nullptr;
    TopicsList* m_topicsList = nullptr;
    DocumentsList* m_documentsList = nullptr;
    wxNotebook* m_notebook = nullptr;
    FilteredText* m_text = nullptr;
    wxPanel* m_panel = nullptr;
    wxPanel* m_topicsPage = nullptr;
    wxPanel* m_documentsPage = nullptr;

private:
    // The criteria rule: "SEARCH" enabled as SearchAllowed says, and the
    // documents page there exactly while "document names" is checked.
    void ApplyCriteria();
    // The minimum size for the texts shown, the window widened to it.
    void FitToTexts();
    // The main window's scope filter, or "Any scope" without one.
    void SelectMainWindowScope();
};

// Entry 0 of a list of scopes, "Any scope", in the current language, and
// the entry chosen shown again.
void RelabelAnyScope(wxComboBox* scopes);

// The rectangles of the open search windows by slot; empty slots give none.
std::vector<std::optional<WindowRect>> SearchWindowRectsOf(
    const std::vector<SearchDlgClass*>& windows);

// Opens a search window in that slot of g_SearchWindows (the list grows to
// hold it) at that place, with that scope chosen.
SearchDlgClass* OpenSearchWindow(int slot, const wxPoint& position, int64_t scopeId);
