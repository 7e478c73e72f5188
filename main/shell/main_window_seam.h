// What the windows below the main window read of it and ask of it, without
// its declaration: the scope filter in force, the topic on display, the
// window itself as a toolkit frame (for parenting and posting), the requests
// the main window answers at once (MainWindowServices), and the requests
// posted to it as events. The main window fills the seam when it is built
// and empties it when it goes; without one, the filter reads 0 (any scope),
// there is no topic on display and posted requests go nowhere.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <string>

#include "lodestore.h"

class wxFrame;
class wxWindow;

// The main window's answers to the windows of the subsystems. GUI thread
// only. The main window implements it; its members stay behind it.
class MainWindowServices {
public:
    // The topic on display; it owns its link chain. Callers may change its
    // lists (the properties, the scopes, the documents), never free it.
    virtual TopicRecord& ShownTopic() = 0;
    // The note of the topic on display as the store gave it: rich-text XML
    // when it begins "<?xml".
    virtual const std::string& ShownNoteText() const = 0;
    // UTF-8, the name of the scope filter in force.
    virtual std::string ScopeFilterName() const = 0;

    // Puts a topic on display now, without recording the visit in the
    // history; false when no topic was loaded.
    virtual bool ShowTopic(int64_t topicId) = 0;
    // Leaves the topic on display for topicId as a click on a topic does:
    // stores the properties grid, stays while property names clash, shows
    // the topic and records the visit. False when the topic was not shown.
    virtual bool GoToTopic(int64_t topicId) = 0;
    // Fills the scope filter again from the scope cache.
    virtual void FillScopeFilter() = 0;
    // The role the next topic created from a pane plays.
    virtual void SetSelectedRole(int64_t roleId) = 0;
    // Ends an edit of the document area; false when it could not be closed.
    virtual bool EndDocumentEditing() = 0;
    // Fills the header pane again from the topic on display.
    virtual void FillTopicHeader() = 0;
    // The first field of the status bar, painted now.
    virtual void ShowStatusText(const wxString& text) = 0;
    // "Template Note" and "Apply Template", where the menus have them.
    virtual void EnableTemplateCommands(bool enable) = 0;
    // The Edit, Format, Lists and Insert menus, where the menu bar has them.
    virtual void EnableNoteMenus(bool enable) = 0;

protected:
    ~MainWindowServices() = default;
};

struct MainWindowSeam {
    const int64_t* scope_filter = nullptr;  // the main window's scope filter
    TopicRecord* current_topic = nullptr;   // the main window's topic on display
    wxFrame* frame = nullptr;               // the main window
    MainWindowServices* services = nullptr;  // the main window's answers
};

// Called by the main window: with its members when built, with {} when gone.
void SetMainWindowSeam(const MainWindowSeam& seam);

int64_t CurrentScopeFilter();
// Null while no main window exists.
TopicRecord* CurrentTopic();
// Null while no main window exists.
wxFrame* MainFrameWindow();
// "" while no main window exists.
std::string CurrentNoteText();

// The main window's answers once start-up has made it the program's main
// window (g_MainFrame), null before and after.
MainWindowServices* MainWindow();
// The main window as the parent of the windows it opens, under the same
// condition as MainWindow().
wxWindow* MainWindowParent();

// Posted requests: each reaches the main window as an event once the
// current one is handled, and goes nowhere while there is no program main
// window (g_MainFrame). Any thread may post while the main window lives.
// A copy of a ready-made event of globals.h; nothing for a null event.
void PostToMainWindow(const wxCommandEvent* event);
// Reads the topic on display again and shows it (g_RefreshTopicEvent).
void PostRefreshTopic();
// Rebuilds the properties grid from the topic on display.
void PostRefreshProperties();
// Every text of the main window and its windows again, in the current
// language (g_LanguageChangedEvent).
void PostRelabel();
// The uploads' results are waiting (g_UploadsFinishedEvent).
void PostUploadsFinished();
// Puts a topic on display as MainWindowServices::ShowTopic does; the event
// of g_EventTypeShowTopic carries the topic id as its extra long.
wxDECLARE_EVENT(g_EventTypeShowTopic, wxCommandEvent);
void PostShowTopic(int64_t topicId);

// Lists the scope cache in the main window's scope filter again, at once;
// nothing while no main window exists.
void RefillScopeFilter();
