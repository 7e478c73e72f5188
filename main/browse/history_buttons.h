// The back and forward buttons of the main window's toolbar row: a click
// steps through the history (g_HistoryTopicIds and its sibling lists,
// cursor g_HistoryPosition), a right click lists the entries on the
// button's side and offers to reset the history. Each entry brings back the
// scope filter it was visited under. GUI thread.
#pragma once

#include <wx/bmpbuttn.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxMenu;

inline constexpr int IdHistoryReset = 1199;
inline constexpr int IdHistoryBackBase = 1200;     // + entry index, back menu
inline constexpr int IdHistoryForwardBase = 1300;  // + entry index, forward menu

// A popup lists at most this many entries, the nearest first.
inline constexpr int HistoryPopupLength = 49;

// The entries a popup lists for that cursor in a history of count entries:
// step -1 the ones before the cursor, from the nearest down; step +1 the
// ones after it, from the nearest up.
std::vector<int> HistoryPopupEntries(int cursor, int count, int step);

// What the two buttons share; step is -1 (back) or +1 (forward).
class HistoryButton : public wxBitmapButton {
public:
    ~HistoryButton() override;

    // The popup: the reset item, a separator, then the entries of this
    // side, each titled with the entry's title as plain text.
    std::unique_ptr<wxMenu> BuildPopupMenu() const;

    void OnClick(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnHistoryItem(wxCommandEvent& event);
    void OnResetHistory(wxCommandEvent& event);

protected:
    // A button 50 pixels wide with the bitmap; enabled when a step on its
    // side is possible.
    HistoryButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, int step, int menuBase);

private:
    // Moves the cursor to the entry, has the frame follow it and shows its
    // topic under its scope filter.
    void ShowEntry(int index);

    int m_step;
    int m_menuBase;

    wxDECLARE_EVENT_TABLE();
};

class CBackButton : public HistoryButton {
public:
    CBackButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap);
    ~CBackButton() override;

    // Records a visit of the topic shown (PushHistory), then has the main
    // window follow the cursor and store the history.
    void GoToTopic(int64_t topicId, wxString title);
};

class CForwardButton : public HistoryButton {
public:
    CForwardButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap);
    ~CForwardButton() override;
};
