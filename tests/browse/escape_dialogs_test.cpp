// The dialogs that hold the Escape key, opened from the real main window
// against the real plug-in: one real Escape key, through the display server
// and GTK, cancels each, and nothing it held is applied.
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "admin/new_topic_dialog.h"
#include "admin/scope_editor.h"
#include "admin/security_dialogs.h"
#include "browse/command_ids.h"
#include "browse/security_button.h"
#include "browse/shortcuts_window.h"
#include "dialog_expectations.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/layout_corrections.h"
#include "shell/open_windows.h"
#include "shell/preferences_dialog.h"
#include "xtm/xtm_export_dialog.h"
#include "xtm/xtm_import_dialog.h"

namespace testsupport {
namespace {

// Fixture that drives the real main window; after a fatal failure in the base SetUp it returns at
// once, so PrepareForPreferences never runs.
class EscapeDialogsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        PrepareForPreferences();
    }
    void TearDown() override
    {
        // The test opens the shortcuts window through IdShortcuts, so it is deleted before the
        // base TearDown; deleting it when it is null does nothing.
        delete g_ShortcutsWindow;
        MainWindowTest::TearDown();
    }

    // Runs open(), which shows a dialog that is(); once it is up, makes the
    // change and presses Escape for real. The dialog's end code, StillOpen
    // when the key left it open.
    int EscapeOnce(const std::function<bool(wxDialog*)>& is, const std::function<void()>& open,
                   const std::function<void(wxDialog&)>& change)
    {
        // Stays wxID_NONE when the queued check finds no modal dialog of the kind, so the caller's
        // comparison with wxID_CANCEL fails as well as the ADD_FAILURE.
        int code = wxID_NONE;
        // Queued before open(): open() shows the dialog modally, and the queued call runs from the
        // pending events while the dialog is up, so it can reach the dialog and end it; code is
        // captured by reference and read once open() returns.
        wxTheApp->CallAfter([&] {
            wxDialog* dialog = nullptr;
            // Every top-level window is checked; when several dialogs match is(), the last one in
            // the list is used.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* shown = dynamic_cast<wxDialog*>(window); shown && is(shown))
                    dialog = shown;
            if (!dialog || !dialog->IsModal()) {
                ADD_FAILURE() << "the dialog is not shown";
                return;
            }
            if (change)
                change(*dialog);
            // The dialog takes the keyboard first, so the real Escape reaches it and not another
            // window.
            TakeKeyboard(dialog);
            PressKeyForReal(WXK_ESCAPE);
            // A dialog that leaves its modal state within the wait gives its own return code,
            // which is wxID_CANCEL when Escape cancelled it.
            if (WaitFor([dialog] { return !dialog->IsModal(); }, 2000)) {
                code = dialog->GetReturnCode();
                return;
            }
            // Escape left the dialog open: the result is StillOpen, and the dialog is ended by
            // hand with wxID_CANCEL so that open() returns and the next case can run.
            code = StillOpen;
            dialog->EndModal(wxID_CANCEL);
        });
        const ShownForReal real(is);
        open();
        HandlePendingEvents();
        return code;
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        Frame().ProcessWindowEvent(event);
    }

    // Every field of every row, each followed by "|", goes into one string: rows {"a","b"} and
    // {"c"} give "a|b|c|", so comparing two such strings catches any change in the selected
    // columns.
    std::string Rows(const std::string& query)
    {
        std::string text;
        for (const auto& row : Select(query))
            for (const std::string& field : row)
                text += field + "|";
        return text;
    }
};

// The file chooser: picks the path, as typed into it.
class PickPath : public wxExpectModalBase<wxFileDialog, PickPath> {
public:
    explicit PickPath(const wxString& path) : m_path(path) {}

protected:
    // When the expected file dialog comes up, ChooseFile answers it with the stored path.
    int OnInvoked(wxFileDialog* dialog) const override { return ChooseFile(dialog, m_path); }

private:
    wxString m_path;
};

// Chooses the file through the dialog's own chooser button.
void PickFile(wxDialog& dialog, int button, const wxString& path)
{
    // wxTEST_DIALOG clicks the chooser button and expects one modal wxFileDialog, which PickPath
    // answers; any other dialog, or none, fails the test.
    wxTEST_DIALOG(Click(&dialog, button), PickPath(path));
}

template <typename T>
T& As(wxDialog& dialog)
{
    // A dynamic_cast to a reference throws std::bad_cast when the dialog is not a T.
    return dynamic_cast<T&>(dialog);
}

TEST_F(EscapeDialogsTest, OneEscapeCancelsEachDialogThatHoldsTheKey)
{
    const SeasonalMap map = BuildSeasonalMap();
    LogIn(true);
    PlaceUnplacedWindows(g_WindowLayouts);
    // Only the Hub shortcut added next remains, so the button found below is that one, and index 0
    // of g_ShortcutScopeIds holds its scope.
    g_ShortcutTopicIds.clear();
    g_ShortcutScopeIds.clear();
    g_ShortcutTitles.clear();
    AddShortcut(map.hub, 0, "Hub");
    OpenMainWindow();
    WithMessages({}, [&] { Frame().ShowTopic(map.hub); });
    g_CurrentTopicId = map.hub;
    HandlePendingEvents();
    Command(IdShortcuts);
    HandlePendingEvents();
    ASSERT_NE(g_ShortcutsWindow, nullptr);
    ShortcutButton* shortcut = nullptr;
    // The last ShortcutButton among the window's items is kept.
    for (wxWindow* item : dynamic_cast<Shortcuts&>(*g_ShortcutsWindow).m_items)
        if (auto* button = dynamic_cast<ShortcutButton*>(item))
            shortcut = button;
    ASSERT_NE(shortcut, nullptr);
    ASSERT_NE(Frame().m_securityButton, nullptr) << "a multi-user connection";

    const std::string hub = std::to_string(map.hub);
    // What the XTM dialogs' Start would write, and read.
    const wxString exported = wxString::FromUTF8(Home() + "/dropped.xtm");
    const wxString imported = wxString::FromUTF8(Home() + "/to-import.xtm");
    // The one topic in the file has the base name Dropped, the name namedDropped looks for;
    // nothing here writes the export path, so whether that file exists is the export's state.
    std::ofstream(imported.utf8_string())
        << "<topicMap xmlns=\"http://www.topicmaps.org/xtm/1.0/\"><topic id=\"d\"><baseName>"
           "<baseNameString>Dropped</baseNameString></baseName></topic></topicMap>";
    const auto namedDropped = [&] { return Rows("SELECT node_id FROM node WHERE name = 'Dropped'"); };
    const auto typeDropped = [](wxDialog& d) { As<DlgNew>(d).m_nameText->SetValue("Dropped"); };
    struct Case {
        const char* dialog;
        std::function<bool(wxDialog*)> is;
        std::function<void()> open;
        std::function<void(wxDialog&)> change;  // what Escape must drop
        std::function<std::string()> state;      // what an applied dialog changes
    };
    // Each case gives the dialog's name for messages, how to recognise it, how to open it, the
    // change that Escape must drop, and the state an applied dialog would alter.
    const Case cases[] = {
        {"User Preferences", IsA<DlgPrefs>, [&] { Command(wxID_PREFERENCES); },
         [](wxDialog& d) {
             DlgPrefs& prefs = As<DlgPrefs>(d);
             // The password fields may be absent; the case then only opens and cancels the dialog.
             if (prefs.m_password) {
                 prefs.m_password->SetValue("changed");
                 prefs.m_passwordConfirm->SetValue("changed");
             }
         },
         [&] { return Rows("SELECT password_hash, language FROM user"); }},
        {"XTM export", IsA<XtmExportDlg>, [&] { Command(IdExportXtm); },
         [&](wxDialog& d) { PickFile(d, IdXtmChooseFile, exported); },
         [&] { return std::to_string(std::filesystem::exists(exported.utf8_string())); }},
        {"XTM import", IsA<XtmImportDlg>, [&] { Command(IdImportXtm); },
         [&](wxDialog& d) { PickFile(d, IdXtmImportChooseFile, imported); }, namedDropped},
        {"New topic", IsA<DlgNew>,
         [&] { Click(NewButton(LinkPaneLinks), IdNewLinkedTopic); }, typeDropped, namedDropped},
        {"New instance", IsA<DlgNew>,
         [&] {
             wxButton* button = NewButton(LinkPaneInstances);
             Click(button, button->GetId());
         },
         typeDropped, namedDropped},
        {"the topic's Modify Scope", IsA<ScopeditTopic>, [&] { Click(&Frame(), IdEditScope); },
         [](wxDialog& d) {
             auto& editor = As<ScopeditTopic>(d);
             // A failed ASSERT here returns from this lambda only; the Escape is still pressed
             // afterwards.
             ASSERT_GT(editor.m_availableList->GetItemCount(), 0);
             editor.m_availableList->SelectRow(0);
             editor.MoveSelectedScopes(editor.m_availableList, editor.m_assignedList);
         },
         [&] { return Rows("SELECT scope_id FROM node_scope WHERE node_id = " + hub); }},
        {"the shortcut's Modify Scope", IsA<ModifShortcutScope>,
         [&] { Click(shortcut, IdModifyShortcutScope, wxEVT_MENU); },
         [](wxDialog& d) { As<ModifShortcutScope>(d).m_scopeChoice->SetValue("Summer"); },
         [&] {
             // Both the stored shortcuts and the scope held in memory for shortcut 0 must stay as
             // they were.
             return Rows("SELECT shortcuts FROM user WHERE user_id = 1") +
                    std::to_string(g_ShortcutScopeIds.at(0));
         }},
        {"the topic's access rights", IsA<DlgTopicSecurity>,
         [&] { Click(Frame().m_securityButton, Frame().m_securityButton->GetId()); },
         [](wxDialog& d) {
             wxChoice* others = As<DlgTopicSecurity>(d).m_othersRightsChoice;
             ASSERT_TRUE(others->IsEnabled());
             // Moves to the next entry and wraps round: selection 2 of 3 entries becomes 0, so
             // with two or more entries the choice differs from the rights already held.
             others->SetSelection((others->GetSelection() + 1) % others->GetCount());
         },
         [&] { return Rows("SELECT user_id, group_id, rights FROM node WHERE node_id = " + hub); }},
    };
    for (const Case& c : cases) {
        // The state is read before the dialog opens; after the Escape, the same query must give
        // the same text.
        const std::string before = c.state();
        // c.is, which is passed to WithMessages as well, picks out the dialog under test.
        WithMessages({}, [&] { EXPECT_EQ(EscapeOnce(c.is, c.open, c.change), wxID_CANCEL) << c.dialog; },
                     c.is);
        EXPECT_EQ(c.state(), before) << c.dialog << ": nothing applied";
    }
}

}  // namespace
}  // namespace testsupport
