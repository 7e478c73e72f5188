// The shortcuts window: the user's shortcuts (g_ShortcutTopicIds and its
// sibling lists) as buttons, grouped under one label per scope, in the group
// order of g_ShortcutGroupScopeIds. At most one is open, g_ShortcutsWindow
// (browse/open_windows.h), set by the constructor and cleared by the close.
//
// Every build destroys the labels and buttons of the last one. A build never
// runs inside the handler of one of its own buttons: changes post the
// relayout command (2015) to the window, and a rebuild asked while a button's
// handler runs waits until it returned. GUI thread only.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/platform/escape_key.h"
#include "shell/topic_drag.h"

class ShortcutButton;
class ScrolledWindowShortcuts;
class wxBoxSizer;
class wxComboBox;

// The window's own commands; they never reach the main window.
inline constexpr int ShortcutDeleteEventId = 2014;
inline constexpr int ShortcutRelayoutEventId = 2015;
// The button menu's items.
inline constexpr int IdModifyShortcutScope = 2001;
inline constexpr int IdDeleteShortcut = 2002;

// The two commands the window posts to itself.
extern wxCommandEvent g_ShortcutDeleteEvent;
extern wxCommandEvent g_ShortcutRelayoutEvent;

// One entry of a build: a group's label, or a shortcut's button.
struct ShortcutItem {
    bool is_label = false;
    int64_t scope_id = 0;
    int64_t topic_id = 0;  // buttons only
    std::string text;      // UTF-8: the scope's name, or the shortcut's title
};

// What a build shows, from the process-wide lists: for each group in order
// that holds shortcuts, its label ("Any scope" for scope 0, else the scope's
// name in the cache), then, while the group is shown, its shortcuts in list
// order. A shortcut whose scope is not in the scope cache first moves to
// any scope (in memory only; the stored list follows at the next store),
// whose group is made when it is missing.
std::vector<ShortcutItem> PlanShortcuts();

// The index of the topic's shortcut in g_ShortcutTopicIds, or -1.
int ShortcutIndex(int64_t topicId);

class Shortcuts : public wxDialog {
public:
    // A top-level window without parent; it becomes g_ShortcutsWindow.
    Shortcuts(const wxString& title, const wxPoint& position, const wxSize& size, long style);
    ~Shortcuts() override;

    // Builds the labels and buttons from the lists, labels wrapped to the
    // window's client width; with clear, the last build goes first.
    void RebuildShortcuts(bool clear);
    // Removes and destroys every label and button.
    void ClearShortcuts();
    // The relayout command: rebuilds and lays out at once, unless a
    // button's handler is running (then it follows that handler).
    void Relayout();
    // Asks for a rebuild later, from outside the window's handlers.
    void PostRelayout();

    // Held by a button's handler while it runs: the buttons must outlive it.
    class HandlerScope {
    public:
        explicit HandlerScope(Shortcuts* window);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        Shortcuts* m_window;
    };

    // The topic whose shortcut the delete command removes.
    int64_t m_deleteTopicId = 0;
    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_listSizer = nullptr;
    ScrolledWindowShortcuts* m_list = nullptr;
    // Every label and button of the last build, in creation order.
    std::vector<wxWindow*> m_items;

private:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDeleteShortcut(wxCommandEvent& event);
    void OnRelayout(wxCommandEvent& event);

    int m_runningHandlers = 0;
    bool m_rebuildWaiting = false;
};

// The drop target of a part of the window: hands a dropped topic to the
// owner's drop action.
template <typename Owner>
class DropTopicTarget_Shortcuts : public DropTopicTarget {
public:
    DropTopicTarget_Shortcuts(Owner* owner, TopicRef topic)
        : DropTopicTarget(owner, std::move(topic)), m_owner(owner)
    {
    }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    Owner* m_owner;
};

using DropTopicTarget_ShortcutWindow = DropTopicTarget_Shortcuts<ScrolledWindowShortcuts>;
using DropTopicTarget_ShortcutButton = DropTopicTarget_Shortcuts<ShortcutButton>;

// The scrolled list of labels and buttons; a drop on its free area adds a
// shortcut under the scope the dropped reference carries.
class ScrolledWindowShortcuts : public wxScrolledWindow {
public:
    explicit ScrolledWindowShortcuts(Shortcuts* window);
    ~ScrolledWindowShortcuts() override;

    // False: the drop is always taken.
    bool OnTopicDrop(int x, int y, TopicRef topic);

private:
    Shortcuts* m_window;
};

class ShortcutButton : public wxButton {
public:
    // The label is shown as plain text.
    ShortcutButton(int64_t topicId, wxWindow* parent, wxWindowID id, int64_t scopeId,
                   const wxString& label, Shortcuts* window);
    ~ShortcutButton() override;

    // A drop on the button adds a shortcut under the button's scope; false.
    bool OnTopicDrop(int x, int y, TopicRef topic);
    // Gives the button, and its shortcut in the lists, the scope.
    void SetScope(int64_t scopeId);

    void OnShortcutClicked(wxCommandEvent& event);
    void OnContextMenu(wxMouseEvent& event);
    void OnModifyScope(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);

    int64_t m_scopeId;
    int64_t m_topicId;

private:
    Shortcuts* m_window;
};

class ShortcutScopeLabelTitle;

// A group's label; a double click hides or shows the group's buttons.
class ShortcutScopeLabel : public wxPanel {
public:
    ShortcutScopeLabel(wxWindow* parent, wxWindowID id, int64_t scopeId, const wxString& text,
                       Shortcuts* window);
    ~ShortcutScopeLabel() override;

    void OnDoubleClick(wxMouseEvent& event);

    int64_t m_scopeId;
    ShortcutScopeLabelTitle* m_title = nullptr;

private:
    Shortcuts* m_window;
};

// The label's text, centred; it hands its double click to the label.
class ShortcutScopeLabelTitle : public wxStaticText {
public:
    ShortcutScopeLabelTitle(ShortcutScopeLabel* label, const wxString& text);
    ~ShortcutScopeLabelTitle() override;

private:
    void OnDoubleClick(wxMouseEvent& event);

    ShortcutScopeLabel* m_label;
};

// "Modify Scope": a modal choice among "Any scope" and the cached scopes.
// Escape is held while it runs and cancels it; Cancel changes nothing.
class ModifShortcutScope : public wxDialog {
public:
    ModifShortcutScope(wxWindow* parent, const wxString& title, const wxPoint& position,
                       const wxSize& size, const wxString& scopeName);
    ~ModifShortcutScope() override;

    // The scope chosen: the first cached scope of that name, else 0.
    int64_t ChosenScopeId() const;

    wxComboBox* m_scopeChoice = nullptr;

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxPanel* m_background = nullptr;
    EscapeKey m_escapeKey;
};
