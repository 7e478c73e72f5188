// The main window's menu bar and its commands, in the real window against
// the real plug-in.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/richtext/richtextctrl.h>

#include "admin/security_dialogs.h"
#include "browse/command_ids.h"
#include "browse/security_button.h"
#include "documents/documents_list.h"
#include "edit_cycle_fixture.h"
#include "shell/globals.h"
#include "shell/open_windows.h"
#include "shell/preferences.h"
#include "xtm/xtm_export_dialog.h"
#include "xtm/xtm_import_dialog.h"

namespace testsupport {
namespace {

// The text and caption must match the program's message word for word for WithMessages to accept
// it.
const ExpectedMessage kNotUnique{"Some proprety names or some property groups are not unique",
                                 "failed to save properties"};

// Adds menu-bar helpers to the edit-cycle fixture, which supplies PressEdit, the note and grid
// helpers, and dialog checks.
class MenusTest : public EditCycleTest {
protected:
    void SetUp() override
    {
        EditCycleTest::SetUp();
        // Provides the global redisplay request before any window opens, so CountRefreshes would
        // not install the fixture's own.
        if (!g_RefreshTopicEvent)
            g_RefreshTopicEvent = new wxCommandEvent(wxEVT_MENU, IdRefreshTopic);
    }

    // Logs in as that kind of user and opens the main window.
    void Open(bool multiUser, bool admin)
    {
        // g_IsAdmin is set after login and before the window is built, so the menus are made for
        // that mode. Pending events are then run so start-up's queued work is done.
        LogIn(multiUser);
        g_IsAdmin = admin;
        OpenMainWindow();
        HandlePendingEvents();
    }

    // A command as the menu bar sends it.
    void Command(int id) { Frame().ProcessCommand(id); }

    // Positions 2 to 5 are the Edit, Format, Lists and Insert menus. The result is true only when
    // all four are on, and mixed flags a partial state. For example, 2 enabled gives false with
    // mixed true, and 0 enabled gives false with mixed false.
    bool EditMenusEnabled(bool* mixed)
    {
        wxMenuBar& bar = *Frame().m_menuBar;
        int enabled = 0;
        for (size_t position = 2; position <= 5; ++position)
            enabled += bar.IsEnabledTop(position) ? 1 : 0;
        *mixed = enabled != 0 && enabled != 4;
        return enabled == 4;
    }

    std::string Owner(int64_t topic)
    {
        // Returns "user/group" for the node, such as "1/1". at(0) throws if the node has no row.
        const auto row = Select("SELECT user_id, group_id FROM node WHERE node_id = " +
                                std::to_string(topic))
                             .at(0);
        return row.at(0) + "/" + row.at(1);
    }
};

TEST_F(MenusTest, TheItemsFollowTheConnectionAndTheUser)
{
    struct Case {
        const char* who;
        bool multiUser, admin;
        bool xtm, xtmEnabled, designer, users;
    };
    // Columns after the name give multiUser, admin, then whether the XTM items exist, whether they
    // are enabled, whether the designer items exist and whether Users and Groups exist.
    const Case cases[] = {
        {"single-user, administrator mode off", false, false, true, false, true, false},
        {"single-user, administrator mode on", false, true, true, true, true, false},
        {"multi-user user", true, false, false, false, false, false},
        {"multi-user administrator", true, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        Open(c.multiUser, c.admin);
        wxMenuBar& bar = *Frame().m_menuBar;
        ASSERT_EQ(bar.GetMenuCount(), 8u);
        const char* titles[] = {"&File", "&Display", "&Edit", "F&ormat",
                                "&Lists", "&Insert", "A&dmin.", "&Help"};
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(bar.GetMenuLabel(i), titles[i]);
        for (int id : {IdImportXtm, IdExportXtm}) {
            wxMenuItem* item = bar.FindItem(id);
            EXPECT_EQ(item != nullptr, c.xtm) << id;
            if (item) {
                EXPECT_EQ(item->IsEnabled(), c.xtmEnabled) << id;
            }
        }
        EXPECT_EQ(Frame().m_importXtmItem != nullptr, c.xtm);
        for (int id : {IdDesignerView, IdHideTopic})
            EXPECT_EQ(bar.FindItem(id) != nullptr, c.designer) << id;
        EXPECT_EQ(Frame().m_designerViewItem != nullptr, c.designer);
        if (c.designer) {
            EXPECT_EQ(Frame().m_designerViewItem->IsChecked(), c.admin);
            EXPECT_EQ(Frame().m_hideTopicItem->IsEnabled(), c.admin);
        }
        for (int id : {IdUsers, IdGroups})
            EXPECT_EQ(bar.FindItem(id) != nullptr, c.users) << id;
        EXPECT_NE(bar.FindItem(IdFileTypes), nullptr);
        EXPECT_NE(bar.FindItem(wxID_PREFERENCES), nullptr);
        EXPECT_EQ(bar.FindItem(wxID_PASTE)->GetItemLabel(), "&Paste");
        EXPECT_EQ(bar.FindItem(wxID_ABOUT)->GetItemLabel(), "About \tF1");
        // The frame and g_MainFrame are cleared each round, so the next Open builds a fresh window
        // and TearDown does not delete this one again.
        delete m_frame;
        m_frame = nullptr;
        g_MainFrame = nullptr;
    }
}

TEST_F(MenusTest, DesignerViewTwiceComesBackToTheStartingMode)
{
    Open(false, false);
    MyFrame& frame = Frame();
    // Collects the five values that the designer-view command switches together. All five start
    // false and flip as one.
    auto state = [&] {
        return std::vector<bool>{g_IsAdmin, frame.m_designerViewItem->IsChecked(),
                                 frame.m_hideTopicItem->IsEnabled(),
                                 frame.m_importXtmItem->IsEnabled(),
                                 frame.m_exportXtmItem->IsEnabled()};
    };
    EXPECT_EQ(state(), std::vector<bool>(5, false));
    Command(IdDesignerView);
    HandlePendingEvents();
    EXPECT_EQ(state(), std::vector<bool>(5, true));
    Command(IdDesignerView);
    HandlePendingEvents();
    EXPECT_EQ(state(), std::vector<bool>(5, false));
}

TEST_F(MenusTest, ALoadThatSwitchesAdministratorModeOnShowsIt)
{
    // The test expects that showing this topic switches administrator mode on, as the assertion
    // message says.
    const int64_t hidden = Map().Topic("Hidden", "---", 2, 2);
    Open(false, false);
    ASSERT_FALSE(Frame().m_designerViewItem->IsChecked());
    ShowTopic(hidden);
    ASSERT_TRUE(g_IsAdmin) << "read as administrator";
    EXPECT_TRUE(Frame().m_designerViewItem->IsChecked());
    EXPECT_TRUE(Frame().m_hideTopicItem->IsEnabled());
    EXPECT_TRUE(Frame().m_importXtmItem->IsEnabled());
    // A single designer-view command switches the mode off again, with no pending events handled
    // in between.
    Command(IdDesignerView);
    EXPECT_FALSE(g_IsAdmin) << "one use switches it off";
    EXPECT_FALSE(Frame().m_designerViewItem->IsChecked());
}

TEST_F(MenusTest, HideTopicMovesOwnerAndGroupBetweenTwoAndOne)
{
    const int64_t topic = Map().Topic("Secret");
    Open(false, false);
    ShowTopic(topic);
    ASSERT_EQ(Owner(topic), "1/1");
    // Only in administrator mode.
    Command(IdHideTopic);
    EXPECT_EQ(Owner(topic), "1/1");
    Command(IdDesignerView);
    HandlePendingEvents();
    EXPECT_TRUE(Frame().m_hideTopicItem->IsChecked());
    Command(IdHideTopic);
    // Hiding moves owner and group to 2/2 and unchecks the item. The later redisplay keeps that
    // state in the shown topic.
    EXPECT_EQ(Owner(topic), "2/2");
    EXPECT_FALSE(Frame().m_hideTopicItem->IsChecked());
    HandlePendingEvents();
    EXPECT_EQ(Frame().m_currentTopic.user_id, 2);
    EXPECT_FALSE(Frame().m_hideTopicItem->IsChecked());
    Command(IdHideTopic);
    EXPECT_EQ(Owner(topic), "1/1");
    EXPECT_TRUE(Frame().m_hideTopicItem->IsChecked());
    // After the switch back, the rights column reads "wr-".
    EXPECT_EQ(Select("SELECT rights FROM node WHERE node_id = " + std::to_string(topic)).at(0).at(0),
              "wr-");
}

TEST_F(MenusTest, TemplateNoteIsStoredByOk)
{
    const int64_t topic = Map().Topic("Letter");
    Map().ClassLink(NodeIdClassRoot, topic, true);
    Open(false, true);
    ShowTopic(topic);
    // Seeds the class cache with the topic as a class whose note is not inheritable, so the test
    // can see when the cache changes.
    g_ClassIds = {NodeIdClassRoot, topic};
    g_ClassNoteInheritable = {false, false};
    auto cached = [&] {
        // The lambda returns the cached flag as 0 or 1, or -1 when the topic is not in the cache.
        for (size_t i = 0; i < g_ClassIds.size(); ++i)
            if (g_ClassIds[i] == topic)
                return static_cast<int>(g_ClassNoteInheritable.at(i));
        return -1;
    };
    ASSERT_EQ(cached(), 0) << "a class of the cache";
    PressEdit();
    TypeIntoNote("Dear");
    Command(IdTemplateNote);
    EXPECT_TRUE(Frame().m_currentTopic.note_inheritable);
    EXPECT_TRUE(Doc().m_noteModified);
    // The command marks the shown topic and the note as changed, but the cache and the database
    // wait for OK.
    EXPECT_EQ(cached(), 0) << "nothing before OK";
    PressOk();
    EXPECT_EQ(cached(), 1);
    EXPECT_EQ(Select("SELECT t1.inheritable FROM node_doc t1, documents t2 WHERE t1.id_doc = "
                     "t2.id AND t2.doctype = 'note' AND t1.id_node = " +
                     std::to_string(topic))
                  .at(0)
                  .at(0),
              "1");
}

TEST_F(MenusTest, ClashingPropertyNamesStopTheXtmCommandsAndTheRightsButton)
{
    const int64_t topic = Map().Topic("Car");
    Map().Property(topic, "Specs", "Brand", "Acme");
    Map().Property(topic, "Specs", "Engine", "V8");
    struct Case {
        const char* what;
        bool multiUser;
        int command;  // 0: the access-rights button
    };
    // The access-rights case uses a multi-user connection and clicks the security button, which
    // the test requires to exist.
    const Case cases[] = {
        {"import", false, IdImportXtm},
        {"export", false, IdExportXtm},
        {"access rights", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.multiUser, true);
        ShowTopic(topic);
        auto run = [&](const std::vector<ExpectedMessage>& messages) {
            WithMessages(messages, [&] {
                if (c.command) {
                    Command(c.command);
                } else {
                    ASSERT_NE(Frame().m_securityButton, nullptr);
                    Click(Frame().m_securityButton, Frame().m_securityButton->GetId());
                }
            });
        };
        // Rows: 0 #Specs, 1 Brand, 2 Engine.
        PressEdit();
        // Renaming row 2 to "Brand" repeats row 1's name, so the command stops with kNotUnique.
        // Both rows turn red and the edit stays open.
        ASSERT_TRUE(TypeIntoCell(2, 0, "Brand"));
        run({kNotUnique});
        EXPECT_EQ(RedRows(), (std::vector<int>{1, 2}));
        EXPECT_TRUE(InEditMode()) << "the edit stays open";

        // With the names unique again, each command first asks a question, answered No, and then
        // opens its dialog, which is cancelled.
        ASSERT_TRUE(TypeIntoCell(2, 0, "Engine"));
        if (c.command == IdExportXtm) {
            // Past the question the export dialog opens.
            wxTEST_DIALOG(Command(c.command), wxExpectModal<wxMessageDialog>(wxID_NO),
                          wxExpectDismissableModal<XtmExportDlg>(wxID_CANCEL));
        } else if (c.command == IdImportXtm) {
            wxTEST_DIALOG(Command(c.command), wxExpectModal<wxMessageDialog>(wxID_NO),
                          wxExpectDismissableModal<XtmImportDlg>(wxID_CANCEL));
        } else if (c.command == 0) {
            // Past the question the access-rights dialog opens.
            wxTEST_DIALOG(Click(Frame().m_securityButton, Frame().m_securityButton->GetId()),
                          wxExpectModal<wxMessageDialog>(wxID_NO),
                          wxExpectDismissableModal<DlgTopicSecurity>(wxID_CANCEL));
        }
        EXPECT_FALSE(InEditMode()) << "unique names let the command end the edit";
        delete m_frame;
        m_frame = nullptr;
        g_MainFrame = nullptr;
    }
}

TEST_F(MenusTest, TheEditMenusFollowEditModeAndActOnTheNote)
{
    const int64_t topic = Map().Topic("Memo");
    Open(false, true);
    ShowTopic(topic);
    bool mixed = false;
    EXPECT_FALSE(EditMenusEnabled(&mixed));
    EXPECT_FALSE(mixed);

    PressEdit();
    EXPECT_TRUE(EditMenusEnabled(&mixed));
    TypeIntoNote("Hello world");
    // The focus elsewhere: the commands still reach the note.
    Doc().m_cancelButton->SetFocus();
    Command(wxID_SELECTALL);
    EXPECT_EQ(Editor().GetStringSelection(), "Hello world");
    Command(wxID_COPY);
    // Copy runs before Cut, so the clipboard holds the text when Cut empties the note.
    Command(wxID_CUT);
    EXPECT_EQ(Editor().GetValue(), "");
    Command(wxID_PASTE);
    const wxString once = Editor().GetValue();
    // Only the start is checked, since a paste may bring more than the plain text. The second
    // paste is then compared with exactly twice the first.
    EXPECT_TRUE(once.StartsWith("Hello world")) << once;
    Command(wxID_PASTE);
    const wxString twice = Editor().GetValue();
    EXPECT_EQ(twice, once + once);
    Command(wxID_UNDO);
    EXPECT_EQ(Editor().GetValue(), once);
    Command(wxID_REDO);
    EXPECT_EQ(Editor().GetValue(), twice);

    // After Cancel all four edit menus are off together, and Select All followed by Cut leaves the
    // note unchanged.
    PressCancel();
    EXPECT_FALSE(EditMenusEnabled(&mixed));
    EXPECT_FALSE(mixed);
    // Viewing: the note is not changed.
    Command(wxID_SELECTALL);
    Command(wxID_CUT);
    EXPECT_NE(Editor().GetValue(), "");
}

TEST_F(MenusTest, APopupCommandDoesNotRunTheFramesCommandOfItsNumber)
{
    const int64_t topic = Map().Topic("Car");
    Map().Property(topic, "Specs", "Brand", "Acme");
    Open(false, true);
    ShowTopic(topic);
    ASSERT_EQ(Owner(topic), "1/1");
    PressEdit();
    const int rows = Grid().GetNumberRows();
    // "Add an entry" in the grid's menu is 2004, as "&Hide Topic" is.
    Grid().m_clickedRow = 0;
    Grid().m_clickedCategory = 0;
    const std::unique_ptr<wxMenu> menu = Grid().BuildContextMenu();
    // Grid and frame share this id. Adding a row while the owner stays "1/1" shows that only the
    // grid's handler ran.
    Click(&Grid(), IdPropAddEntry, wxEVT_MENU);
    HandlePendingEvents();
    EXPECT_EQ(Grid().GetNumberRows(), rows + 1) << "the grid's command ran";
    EXPECT_EQ(Owner(topic), "1/1") << "the frame's did not";

    // A command the documents list leaves unhandled ends at the document
    // window.
    for (int id : {IdUsers, IdHideTopic, IdCreateReport}) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(Doc().m_documentsList);
        // Each of these ids is handled, since ProcessWindowEvent returns true, yet the owner check
        // after the loop shows the frame's Hide Topic did not run.
        EXPECT_TRUE(Doc().m_documentsList->ProcessWindowEvent(command)) << id;
    }
    EXPECT_EQ(Owner(topic), "1/1");
    PressCancel();
}

TEST_F(MenusTest, ALanguageChangeRelabelsTheWindowAndKeepsTheMenusStates)
{
    const int64_t topic = Map().Topic("Letter");
    Map().ClassLink(NodeIdClassRoot, topic, true);
    Open(false, true);
    ShowTopic(topic);
    PressEdit();
    Command(IdTemplateNote);
    MyFrame& frame = Frame();
    ASSERT_TRUE(frame.m_templateNoteItem->IsChecked());
    const wxMenuBar* oldBar = frame.m_menuBar;
    // Opens the shortcuts window so the language change can be seen relabelling it too.
    Command(IdShortcuts);
    HandlePendingEvents();
    ASSERT_NE(g_ShortcutsWindow, nullptr);

    wxLocale::AddCatalogLookupPathPrefix(VELMORA_TEST_LOCALE_DIR);
    wxLocale* locale = nullptr;
    // SwitchLanguage stores the new locale through this pointer. The test clears the global and
    // deletes the locale at its end.
    g_AppLocale = &locale;
    SwitchLanguage("fr");
    ASSERT_NE(locale, nullptr);
    wxCommandEvent changed(wxEVT_MENU, IdLanguageChanged);
    // The language-changed command rebuilds the menu bar. The checks after it compare the new bar
    // with oldBar and with the states set before the switch.
    frame.GetEventHandler()->ProcessEvent(changed);

    // A new bar in the new language, with the old one's states.
    wxMenuBar& bar = *frame.m_menuBar;
    EXPECT_NE(&bar, oldBar);
    EXPECT_EQ(frame.GetMenuBar(), &bar);
    EXPECT_EQ(bar.GetMenuLabel(0), "&Fichier");
    EXPECT_EQ(bar.GetMenuLabel(2), wxString::FromUTF8("É&dition"));
    // Format keeps its English label because the test catalog has no entry for it.
    EXPECT_EQ(bar.GetMenuLabel(3), "F&ormat") << "a text the catalog lacks stays as written";
    EXPECT_EQ(frame.m_designerViewItem->GetItemLabel(), "&Vue du concepteur");
    EXPECT_EQ(frame.m_designerViewItem->GetHelp(), "Passer en vue du concepteur ou la quitter");
    EXPECT_EQ(bar.FindItem(IdDesignerView), frame.m_designerViewItem);
    EXPECT_TRUE(frame.m_designerViewItem->IsChecked());
    EXPECT_TRUE(frame.m_hideTopicItem->IsEnabled());
    EXPECT_TRUE(frame.m_importXtmItem->IsEnabled());
    EXPECT_TRUE(frame.m_templateNoteItem->IsChecked());
    EXPECT_TRUE(frame.m_templateNoteItem->IsEnabled());
    bool mixed = false;
    EXPECT_TRUE(EditMenusEnabled(&mixed));
    EXPECT_FALSE(mixed);

    // The topic is shown again in the new language, which ends the edit.
    WithMessages({{"Save your modifications ?", "Saving note modifications", wxICON_QUESTION,
                   wxID_NO}},
                 [&] { HandlePendingEvents(); });
    EXPECT_FALSE(InEditMode());
    EXPECT_EQ(frame.GetTitle(), "Velmora ( Base : " + g_DatabaseName + " )");
    EXPECT_EQ(g_ShortcutsWindow->GetLabel(), "Raccourcis");
    EXPECT_EQ(frame.m_filterLabel->GetLabel(), wxString::FromUTF8("  Filtre de portée : "));
    EXPECT_EQ(frame.m_editScopeButton->GetLabel(), wxString::FromUTF8("Modifier la portée"));
    EXPECT_EQ(frame.m_auiManager.GetPane("Data").caption.utf8_string(), "Fichiers")
        << "the pane's caption";
    WindowDocument& doc = Doc();
    std::vector<wxString> buttons;
    for (wxButton* button : {doc.m_uploadButton, doc.m_editButton, doc.m_okButton,
                             doc.m_cancelButton, doc.m_unlockButton})
        buttons.push_back(button->GetLabel());
    EXPECT_EQ(buttons, (std::vector<wxString>{"Envoyer", "Modifier", "Valider", "Annuler",
                                              wxString::FromUTF8("Déverrouiller")}));
    EXPECT_EQ(doc.m_notebook->GetPageText(0), "Remarques");
    EXPECT_EQ(doc.m_notebook->GetPageText(1), "Fichiers ( 0 )");
    EXPECT_EQ(doc.m_notebook->GetPageText(2), wxString::FromUTF8("Propriétés"));
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    // Columns 0, 1 and 5 of the documents list are checked by index against their expected French
    // titles.
    for (auto [index, title] : {std::pair{0, "Nom"}, {1, "Type"}, {5, "Mise à jour"}}) {
        ASSERT_TRUE(doc.m_documentsList->GetColumn(index, column));
        EXPECT_EQ(column.GetText(), wxString::FromUTF8(title)) << index;
    }

    // Each command still runs once: twice would switch the mode back.
    Command(IdDesignerView);
    HandlePendingEvents();
    EXPECT_FALSE(g_IsAdmin);
    EXPECT_FALSE(frame.m_designerViewItem->IsChecked());
    PressEdit();
    Command(IdTemplateNote);
    EXPECT_TRUE(frame.m_templateNoteItem->IsChecked());
    EXPECT_TRUE(frame.m_currentTopic.note_inheritable);

    PressCancel();
    g_AppLocale = nullptr;
    delete locale;
}

TEST(SearchSlotTest, FindTakesTheFirstFreeSlotAndItsRecord)
{
    // A non-null pointer marks an open search window in the list, and nullptr a freed slot. The
    // value is only compared, never used as a window.
    auto* open = reinterpret_cast<SearchDlgClass*>(0x10);
    std::vector<WindowLayout> layouts(16);
    // Slot i's record is at (10i+1, 10i+2), so slot 1 gives (11, 12). Slot 3's record is then
    // cleared.
    for (int i = 0; i < 10; ++i)
        layouts[LayoutSearchFirst + i] = {10 * i + 1, 10 * i + 2, 300, 200, 0};
    layouts[LayoutSearchFirst + 3] = {};
    struct Case {
        const char* what;
        std::vector<SearchDlgClass*> windows;
        int slot;
        wxPoint position;
        size_t length;
    };
    // Cases: a freed slot takes its saved position, and a slot with no record gets (100, 100).
    // When no slot is free, one is appended, so two open windows give slot 2 at (21, 22) and
    // length 3.
    const Case cases[] = {
        {"none open", {}, 0, {1, 2}, 1},
        {"a freed slot with its record", {open, nullptr, open}, 1, {11, 12}, 3},
        {"a freed slot whose record was never set", {open, open, open, nullptr}, 3, {100, 100}, 4},
        {"all open: a new slot", {open, open}, 2, {21, 22}, 3},
        {"the eleventh window", std::vector<SearchDlgClass*>(10, open), 10, {100, 100}, 11},
        {"a freed slot in a list of ten", {open, nullptr, open, open, open, open, open, open,
                                           open, open},
         1, {11, 12}, 10},
        {"the tenth slot, freed", {open, open, open, open, open, open, open, open, open, nullptr,
                                   open},
         9, {91, 92}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SearchDlgClass*> windows = c.windows;
        const SearchSlot taken = TakeSearchSlot(windows, layouts);
        EXPECT_EQ(taken.slot, c.slot);
        EXPECT_EQ(taken.position, c.position);
        EXPECT_EQ(windows.size(), c.length);
        // The taken slot is left null in the list, and the list is grown when the slot is new.
        EXPECT_EQ(windows.at(taken.slot), nullptr);
    }
}

}  // namespace
}  // namespace testsupport
