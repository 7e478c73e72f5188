// What the main window asks of the windows that come with other parts of
// the program: the document area (documents, note and properties), and the
// shortcuts and search windows. Each function is the one place where that
// window plugs into the main window; until it exists, the function does
// what the main window needs without it.
#include "browse/main_frame.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"

// The menu bar.
void MyFrame::BuildMenus() {}

// Copies the properties grid back into m_currentTopic.
void MyFrame::StorePropertiesGrid() {}

// False, after highlighting them, while two property names clash; with
// onlyAfterAnEdit, only when the properties were edited.
bool MyFrame::PropertyNamesAllowLeaving(bool) { return true; }

// Ends note and properties editing, offering to save.
void MyFrame::EndDocumentEditing() {}

// Releases the user's own lock on the topic shown and reloads its
// documents list, properties grid and note.
void MyFrame::ReloadDocumentWindow() {}

// Repaints the open search windows and the shortcuts window.
void MyFrame::RepaintModelessWindows() {}

// Rebuilds the open shortcuts window after the shortcuts changed.
void MyFrame::RebuildShortcutsWindow() {}

// The rectangle of the open shortcuts window.
std::optional<WindowRect> MyFrame::ShortcutsWindowRect() const { return std::nullopt; }

// The rectangles of the open search windows by slot; empty slots give none.
std::vector<std::optional<WindowRect>> MyFrame::SearchWindowRects() const
{
    return std::vector<std::optional<WindowRect>>(g_SearchWindows.size());
}

// Opens a search window in that slot of g_SearchWindows, at that place,
// with any scope.
void MyFrame::ReopenSearchWindow(int, const wxPoint&) {}

// Opens the shortcuts window.
void MyFrame::ReopenShortcutsWindow() {}
