// The edit cycle of note and properties under the topic's lock, against the
// real store: Edit, OK, Cancel, and leaving the topic while editing.
#include <algorithm>

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "admin/new_topic_dialog.h"
#include "browse/history_buttons.h"
#include "browse/shortcuts_window.h"
#include "browse/topic_click.h"
#include "browse/topic_header.h"
#include "document_actions_fixture.h"
#include "edit_cycle_fixture.h"
#include "shell/history.h"
#include "shell/open_windows.h"
#include "shell/platform/process.h"

namespace testsupport {
namespace {

class NoteEditingTest : public EditCycleTest {
protected:
    std::string StoredUpdate(int64_t topic)
    {
        // The first column of the first row; at() throws std::out_of_range if the topic has no
        // node row.
        return Select("SELECT date_upd FROM node WHERE node_id = " + std::to_string(topic))
            .at(0)
            .at(0);
    }
};

TEST_F(NoteEditingTest, EditIsRefusedWhileTheLockCannotBeTaken)
{
    struct Case {
        const char* what;
        bool otherHolds;
        ExpectedMessage message;
    };
    const Case cases[] = {
        {"another user holds the lock", true,
         {"This topic is being edited by another user.", "Failed to lock this topic"}},
        {"the store refuses the lock", false,
         {"This topic could not be locked.", "Failed to lock this topic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t topic = Map().Topic(c.what);
        SeedNote(topic, "Stored words");
        ShowTopic(topic);
        ASSERT_TRUE(Doc().m_editButton->IsEnabled());
        // The lock column before pressing Edit: "2" once the other user holds the lock, "0" when
        // nobody does.
        const std::string before = c.otherHolds ? "2" : "0";
        if (c.otherHolds)
            LockAsOtherUser(topic);
        else
            Exec("CREATE TRIGGER refuse BEFORE UPDATE ON documents FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
        Press(Doc().m_editButton, {c.message});
        // The trigger is dropped before the checks and the next case, so that their reads and the
        // next lock go through.
        Exec("DROP TRIGGER IF EXISTS refuse");

        EXPECT_FALSE(InEditMode());
        EXPECT_FALSE(Editor().IsEditable());
        EXPECT_EQ(LockUser(topic), before);
        EXPECT_EQ(Editor().GetValue(), "Stored words");
        // Only a lock held by someone else makes the window read the topic again and swap the Edit
        // button for the lock label.
        if (c.otherHolds) {
            // The topic was read again: the window names the holder.
            EXPECT_FALSE(Doc().m_editButton->IsShown());
            EXPECT_TRUE(Doc().m_lockLabel->IsShown());
            EXPECT_EQ(Doc().m_lockLabel->GetLabel(), "This topic is being edited by other");
        } else {
            EXPECT_TRUE(Doc().m_editButton->IsEnabled());
        }
    }
}

TEST_F(NoteEditingTest, OkWithoutAChangeStampsTheDateAndFreesTheLock)
{
    const int64_t topic = Map().Topic("Quiet");
    SeedNote(topic, "Unchanged");
    // Old dates on the node and the note show afterwards which of the two OK stamped.
    Exec("UPDATE node SET date_upd = '20000101000000' WHERE node_id = " + std::to_string(topic));
    Exec("UPDATE documents SET date_last_modif = '19990101000000' WHERE doctype = 'note'");
    ShowTopic(topic);

    PressEdit();
    EXPECT_TRUE(InEditMode());
    EXPECT_TRUE(Editor().IsEditable());
    EXPECT_FALSE(Doc().m_editButton->IsEnabled());
    EXPECT_TRUE(Doc().m_cancelButton->IsEnabled());
    EXPECT_EQ(LockUser(topic), "1");
    EXPECT_EQ(NoteColumn(topic, "lock_descr"), "Topic editing");
    // The window keeps the lock's timestamp exactly as stored.
    EXPECT_EQ(Doc().m_lockTimestamp, NoteColumn(topic, "lock_timestamp"));
    Frame().SetSize(1000, 700);
    HandlePendingEvents();
    EXPECT_TRUE(SaveScreenshot(&Frame(), "document_window_edit_mode"));

    PressOk();
    EXPECT_FALSE(InEditMode());
    EXPECT_FALSE(Editor().IsEditable());
    EXPECT_TRUE(Doc().m_editButton->IsEnabled());
    EXPECT_EQ(LockUser(topic), "0");
    // An unchanged note is not written: its modification date stays at the seeded 1999 value.
    EXPECT_EQ(NoteColumn(topic, "date_last_modif"), "19990101000000") << "no note stored";
    EXPECT_EQ(NoteColumn(topic, "data"), "Unchanged");
    // The node's update date is stamped even so, and the window's copy of the topic takes the
    // stored value.
    EXPECT_NE(StoredUpdate(topic), "20000101000000");
    EXPECT_EQ(Frame().m_currentTopic.date_upd, StoredUpdate(topic));
}

TEST_F(NoteEditingTest, ANoteTypedBackToItsStoredTextIsNotStored)
{
    const int64_t topic = Map().Topic("Typed back");
    ShowTopic(topic);
    PressEdit();
    TypeIntoNote("Kept as it was");
    PressOk();
    const std::string stored = NoteColumn(topic, "data");
    // The note is stored as XML, while textsearch holds its plain text.
    ASSERT_EQ(stored.rfind("<?xml", 0), 0u) << stored;
    EXPECT_EQ(NoteColumn(topic, "textsearch"), "Kept as it was");
    // An old date shows afterwards whether the second OK wrote anything.
    Exec("UPDATE documents SET date_last_modif = '19990101000000' WHERE doctype = 'note'");

    PressEdit();
    ASSERT_EQ(Editor().GetValue(), "Kept as it was");
    TypeIntoNote(" for now");
    const long end = Editor().GetLastPosition();
    // " for now" is 8 characters, so removing the last 8 brings the text back to what is stored.
    // The editor still counts as modified, so OK must compare content to skip the write.
    Editor().Remove(end - 8, end);
    ASSERT_TRUE(Editor().IsModified());
    PressOk();
    EXPECT_EQ(NoteColumn(topic, "date_last_modif"), "19990101000000");
    EXPECT_EQ(NoteColumn(topic, "data"), stored);
    EXPECT_EQ(LockUser(topic), "0");
}

TEST_F(NoteEditingTest, CancelBringsBackTheStoredNoteAndProperties)
{
    const int64_t topic = Map().Topic("Undone");
    SeedNote(topic, "Stored words");
    Map().Property(topic, "Specs", "Size", "Large");
    ShowTopic(topic);
    const std::vector<std::string> shown = GridRows();
    ASSERT_EQ(shown, (std::vector<std::string>{"#Specs", "Size=Large"}));

    PressEdit();
    TypeIntoNote(" and more");
    ASSERT_TRUE(TypeIntoCell(1, 1, "Small"));
    // Adding a category appends a placeholder category row and a placeholder entry row, both
    // "(None)".
    ChooseOnRow(1, IdPropAddCategory);
    ASSERT_EQ(GridRows(), (std::vector<std::string>{"#Specs", "Size=Small", "#(None)",
                                                    "(None)=(None)"}));
    PressCancel();

    EXPECT_FALSE(InEditMode());
    EXPECT_FALSE(Editor().IsEditable());
    EXPECT_FALSE(Editor().IsModified());
    EXPECT_EQ(Editor().GetValue(), "Stored words");
    EXPECT_EQ(GridRows(), shown);
    // Cancel writes nothing: the store still holds only the original property and note text.
    EXPECT_EQ(StoredProperties(topic), (std::vector<std::string>{"Specs/Size=Large"}));
    EXPECT_EQ(NoteColumn(topic, "data"), "Stored words");
    EXPECT_EQ(LockUser(topic), "0");
    // The properties flag is cleared together with the grid, so a later OK has nothing left to
    // store.
    EXPECT_FALSE(Doc().m_propertiesModified);
}

TEST_F(NoteEditingTest, LeavingTheTopicWhileEditingAsksOnceWhenSomethingChanged)
{
    struct Case {
        const char* what;
        bool change;
        int answer;  // 0: no question
        std::string storedNote;
    };
    const Case cases[] = {
        {"nothing changed", false, 0, "Stored words"},
        {"changed, saved", true, wxID_YES, "Stored words, edited"},
        {"changed, dropped", true, wxID_NO, "Stored words"},
    };
    const int64_t elsewhere = Map().Topic("Elsewhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t topic = Map().Topic(c.what);
        SeedNote(topic, "Stored words");
        ShowTopic(topic);
        PressEdit();
        if (c.change)
            TypeIntoNote(", edited");
        std::vector<ExpectedMessage> question;
        // With nothing changed the list stays empty, so the topic switch is expected to ask
        // nothing.
        if (c.answer != 0)
            question.push_back({"Save your modifications ?", "Saving note modifications",
                                wxICON_QUESTION, c.answer});
        bool shown = false;
        WithMessages(question, [&] { shown = Frame().ShowTopic(elsewhere); });
        EXPECT_TRUE(shown);
        EXPECT_EQ(Frame().m_currentTopic.node_id, elsewhere);
        EXPECT_FALSE(InEditMode());
        // On every path, including No, the lock is freed and the new topic is shown.
        EXPECT_EQ(LockUser(topic), "0");
        // Yes stores the typed text, while No and "nothing changed" leave the seeded words.
        EXPECT_EQ(NoteColumn(topic, "textsearch"), c.storedNote);
    }
}

// The text control of the grid's cell editor at the cursor, while it is
// open; null otherwise.
wxTextCtrl* OpenCellEditor(wxGrid& grid)
{
    if (!grid.IsCellEditControlEnabled())
        return nullptr;
    // The editor at the cursor is the one that is open.
    wxGridCellEditor* editor = grid.GetCellEditor(grid.GetGridCursorRow(), grid.GetGridCursorCol());
    // The cast gives null when the editor's control is not a text control.
    auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    // wxGrid::GetCellEditor hands back the editor with its reference count raised, so it is
    // released here. The control stays owned by the grid.
    editor->DecRef();
    return text;
}

// A quit that goes through ends the test, not the process.
struct QuitEnded {
    int code;
};

// Installed as the process-end handler, it throws instead of ending the process, carrying the exit
// code up to EndCodeOf.
[[noreturn]] void ThrowQuitEnded(int code) { throw QuitEnded{code}; }

// Every road that leaves or reads the topic on display while a changed note
// waits, each through the real main window.
class KeptEditTest : public DocumentActionsTest {
protected:
    void SetUp() override
    {
        DocumentActionsTest::SetUp();
        SetProcessEndHandler(ThrowQuitEnded);
        // The real shutdown is saved here and restored in TearDown.
        m_shutdown = store::ShutdownEmbeddedServer;
        // The server goes on, so that the test reads what a quit stored.
        store::ShutdownEmbeddedServer = [] {};
        // Tests replace the report openers, so the originals are saved for TearDown.
        m_openers = CurrentReportWindowOpeners();
    }
    void TearDown() override
    {
        CurrentReportWindowOpeners() = m_openers;
        store::ShutdownEmbeddedServer = m_shutdown;
        SetProcessEndHandler(nullptr);
        // Deleting a null pointer does nothing, so this also holds when no Shortcuts window was
        // opened.
        delete g_ShortcutsWindow;
        DocumentActionsTest::TearDown();
    }

    // The exit code a quit ended with, -1 while the program goes on.
    static int EndCodeOf(const std::function<void()>& code)
    {
        try {
            code();
        } catch (const QuitEnded& ended) {
            // A quit that went through reports its code here; a quit that was stopped lets code
            // return normally, which gives -1.
            return ended.code;
        }
        return -1;
    }

    // Logs in and shows topic by clicks, from the start topic through it to
    // next and back: a topic before it and one after it in the history.
    void OpenOnByClicks(int64_t topic, int64_t next)
    {
        LogIn();
        OpenMainWindow();
        // The empty message list expects no box at all while clicking through.
        WithMessages({}, [&] {
            for (const int64_t shown : {topic, next}) {
                wxCommandEvent click = TopicClickEvent(shown);
                Frame().ProcessWindowEvent(click);
            }
            // Back from next returns to topic, leaving next ahead of it in the history, so both
            // Back and Forward are enabled.
            Click(Frame().m_backButton, Frame().m_backButton->GetId());
        });
    }

    // Opens the Shortcuts window with one shortcut, to Always under the
    // scope, beside the main window, where a click reaches it.
    void OpenShortcutToAlways(int64_t always, int64_t scope)
    {
        AddShortcut(always, scope, "Always");
        wxCommandEvent openShortcuts(wxEVT_MENU, IdShortcuts);
        // The Shortcuts window opens through the same menu command a user picks, and the window
        // only appears once pending events have run.
        Frame().ProcessWindowEvent(openShortcuts);
        HandlePendingEvents();
        ASSERT_NE(g_ShortcutsWindow, nullptr);
        g_ShortcutsWindow->SetSize(1010, 50, 260, 300);
    }
    // Its button, as the window shows it now: it rebuilds its buttons.
    static ShortcutButton* ShortcutShown()
    {
        // The cast to a reference throws std::bad_cast if the window is not a Shortcuts. Buttons
        // are looked up afresh each time because the window rebuilds them.
        for (wxWindow* item : dynamic_cast<Shortcuts&>(*g_ShortcutsWindow).m_items)
            if (auto* button = dynamic_cast<ShortcutButton*>(item))
                return button;
        return nullptr;
    }

    // Quits, answering Yes at the question; the exit code.
    int QuitSaving()
    {
        wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
        int code = -1;
        // The question is expected once and answered Yes; the code stays -1 if the quit did not
        // end.
        WithMessages({{"Save your modifications ?", "Saving note modifications", wxICON_QUESTION,
                       wxID_YES}},
                     [&] { code = EndCodeOf([&] { Frame().ProcessWindowEvent(quit); }); });
        return code;
    }

    void (*m_shutdown)() = nullptr;
    ReportWindowOpeners m_openers;
};

TEST_F(KeptEditTest, EscapeAtTheQuestionKeepsTheEditAndStopsWhatAsked)
{
    const SeasonalMap map = BuildSeasonalMap();
    SeedNote(map.hub, "Stored words");
    Map().Property(map.hub, "Specs", "Size", "Small");
    // The linked report document is what the "opening a report template" step selects.
    Map().LinkDoc(map.hub, Map().Document("plan.VelmoraReport", "<report/>", "VelmoraReport"));
    Show(map.hub, false);
    int reportsOpened = 0;
    // Counting report windows proves that no step opened one behind the question.
    CurrentReportWindowOpeners().generation = [&](wxWindow*, const wxString&,
                                                  const std::string&) { ++reportsOpened; };
    const int64_t always = Map().Value("SELECT node_id FROM node WHERE name = 'Always'");
    OpenShortcutToAlways(always, map.summer);
    // An ASSERT inside a helper returns only from the helper, so the test checks for a fatal
    // failure itself before going on.
    ASSERT_FALSE(HasFatalFailure());
    const auto history = g_HistoryTopicIds;
    const int historyPosition = g_HistoryPosition;
    // The counter gives each topic the step tries to make a distinct name.
    int made = 0;

    struct Step {
        const char* what;
        std::function<void()> run;
        std::function<bool(wxDialog*)> alsoForReal;
    };
    const Step steps[] = {
        {"a click on a linked topic",
         [&] {
             BoutonNode* button = PaneButton(LinkPaneLinks, "Always");
             ASSERT_NE(button, nullptr);
             Click(button, button->GetId());
             HandlePendingEvents();
         },
         {}},
        {"the scope filter",
         [&] {
             Frame().m_scopeCombo->SetStringSelection("Summer");
             wxCommandEvent choose(wxEVT_COMBOBOX, Frame().m_scopeCombo->GetId());
             Frame().m_scopeCombo->ProcessWindowEvent(choose);
         },
         {}},
        {"a shortcut",
         [&] {
             ShortcutButton* button = ShortcutShown();
             ASSERT_NE(button, nullptr);
             Click(button, button->GetId());
             HandlePendingEvents();
         },
         {}},
        {"a topic made from the links pane",
         [&] {
             WithDialog<DlgNew>([&] { Click(NewButton(LinkPaneLinks), IdNewLinkedTopic); },
                                [&](DlgNew& dialog) {
                                    dialog.m_nameText->SetValue(
                                        wxString::Format("Made meanwhile %d", ++made));
                                    Click(&dialog, IdNewTopicOk);
                                });
             HandlePendingEvents();
         },
         IsA<DlgNew>},
        {"the XTM import",
         [&] {
             wxCommandEvent import(wxEVT_MENU, IdImportXtm);
             Frame().ProcessWindowEvent(import);
         },
         {}},
        {"opening a report template",
         [&] {
             SelectRows(List(), {"plan.VelmoraReport"});
             ChooseCommand(List(), IdDocumentOpen);
         },
         {}},
        {"the quit",
         [&] {
             wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
             // -1 means the quit was stopped at the question and the process goes on.
             EXPECT_EQ(EndCodeOf([&] { Frame().ProcessWindowEvent(quit); }), -1);
         },
         {}},
    };
    // What each road meets changed: a value still being typed into the
    // properties grid and nothing else, or the note.
    for (const bool typing : {true, false}) {
        // Before the note pass, Cancel drops the edit left from the typing pass, so the grid value
        // being typed is thrown away.
        if (!typing && InEditMode())
            PressCancel();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            SCOPED_TRACE(typing ? "a value being typed" : "the note changed");
            // In the typing pass each step starts from a fresh edit with its cell editor open. In
            // the note pass the edit carries over, so ", kept" is typed only once.
            if (typing && InEditMode())
                PressCancel();
            if (!InEditMode()) {
                PressEdit();
                if (typing) {
                    Doc().m_notebook->SetSelection(DocumentPageProperties);
                    Grid().SetGridCursor(1, 1);
                    // The editor is opened on row 1's value and filled without committing it, so
                    // the grid cell still holds the stored value.
                    Grid().EnableCellEditControl();
                    wxTextCtrl* text = OpenCellEditor(Grid());
                    ASSERT_NE(text, nullptr);
                    text->SetValue("Typed");
                } else {
                    TypeIntoNote(", kept");
                }
            }
            TakeKeyboard(&Frame());
            // The returned buttons show that the question offered Cancel as well as Yes and No.
            EXPECT_EQ(AnswerWithEscape("Save your modifications ?", step.run, step.alsoForReal),
                      wxYES_NO | wxCANCEL);
            EXPECT_EQ(Frame().m_currentTopic.node_id, map.hub);
            EXPECT_EQ(g_CurrentTopicId, map.hub);
            EXPECT_TRUE(InEditMode());
            EXPECT_TRUE(Editor().IsEditable());
            // In the typing pass only the grid changed, so the note still shows the stored words.
            EXPECT_EQ(Editor().GetValue(), typing ? "Stored words" : "Stored words, kept");
            if (typing) {
                const wxTextCtrl* text = OpenCellEditor(Grid());
                // The cell editor may have closed on the way to the question; the typed value must
                // then be in the cell itself.
                EXPECT_EQ(text ? text->GetValue() : Grid().GetCellValue(1, 1), "Typed");
            }
            EXPECT_EQ(LockUser(map.hub), "1");
            EXPECT_EQ(NoteColumn(map.hub, "textsearch"), "Stored words");
            EXPECT_EQ(StoredProperties(map.hub), (std::vector<std::string>{"Specs/Size=Small"}));
            // Neither the scope filter nor the combo moved off its first entry.
            EXPECT_EQ(Frame().m_scopeFilterId, 0);
            EXPECT_EQ(Frame().m_scopeCombo->GetSelection(), 0);
            EXPECT_EQ(g_HistoryTopicIds, history);
            EXPECT_EQ(g_HistoryPosition, historyPosition);
            EXPECT_EQ(reportsOpened, 0);
        }
    }

    // Yes still saves, and the quit goes on.
    EXPECT_EQ(QuitSaving(), 0);
    EXPECT_EQ(NoteColumn(map.hub, "textsearch"), "Stored words, kept");
    EXPECT_EQ(LockUser(map.hub), "0");
}

// A click of the pointer on the window, through the display server.
void ClickForReal(wxWindow* window)
{
    wxUIActionSimulator mouse;
    // The pointer goes to the window's centre in screen coordinates.
    mouse.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    // Letting events run between the move and the click lets the window see the pointer arrive
    // first.
    HandleEventsFor(50);
    mouse.MouseClick();
}

// Runs take, which must lead to the question whether to save, and turns
// it down for real once it is asked (a real Escape unless told); the box's
// buttons.
long EscapeAtTheQuestion(const std::function<void()>& take,
                         const std::function<bool(wxDialog*)>& alsoForReal = {},
                         TurnDown how = TurnDown::Escape)
{
    const wxString question = "Save your modifications ?";
    bool asked = false;
    return TurnDownQuestion(
        how, question,
        [&] {
            take();
            // The take step only returns once the question box has been seen.
            EXPECT_TRUE(WaitFor([&] { return asked; }));
        },
        [&](wxDialog* shown) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(shown))
                asked = asked || box->GetMessage() == question;
            // With no alsoForReal given, false is returned for every dialog.
            return alsoForReal && alsoForReal(shown);
        });
}

TEST_F(KeptEditTest, AfterEscapeAtTheQuestionTheKeysGoBackToTheNote)
{
    const SeasonalMap map = BuildSeasonalMap();
    SeedNote(map.hub, "Stored words");
    const int64_t always = Map().Value("SELECT node_id FROM node WHERE name = 'Always'");
    // The hub is reached by clicks, so it has history on both sides for the Back and Forward
    // roads.
    OpenOnByClicks(map.hub, always);
    ASSERT_EQ(Frame().m_currentTopic.node_id, map.hub);
    ASSERT_TRUE(Frame().m_backButton->IsEnabled());
    ASSERT_TRUE(Frame().m_forwardButton->IsEnabled());
    OpenShortcutToAlways(always, map.summer);
    ASSERT_FALSE(HasFatalFailure());
    PressEdit();
    TypeIntoNote(", kept");

    struct Road {
        const char* what;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"a linked topic", [&] { ClickForReal(PaneButton(LinkPaneLinks, "Always")); }},
        {"New topic", [&] { ClickForReal(NewButton(LinkPaneLinks)); }},
        {"Back", [&] { ClickForReal(Frame().m_backButton); }},
        {"Forward", [&] { ClickForReal(Frame().m_forwardButton); }},
        {"the scope filter",
         [&] {
             // The arrow opens the list; Down and Return choose Summer.
             bool open = false;
             const auto opened = [&open](wxCommandEvent& event) {
                 open = true;
                 // Skip lets the combo go on handling its own dropdown.
                 event.Skip();
             };
             Frame().m_scopeCombo->Bind(wxEVT_COMBOBOX_DROPDOWN, opened);
             wxUIActionSimulator mouse;
             // The click lands 10 pixels inside the combo's right edge, at half its height, where
             // the arrow is.
             mouse.MouseMove(Frame().m_scopeCombo->GetScreenRect().GetRight() - 10,
                             Frame().m_scopeCombo->GetScreenRect().GetTop() +
                                 Frame().m_scopeCombo->GetSize().y / 2);
             HandleEventsFor(50);
             mouse.MouseClick();
             EXPECT_TRUE(WaitFor([&open] { return open; })) << "the list did not open";
             // The handler refers to the local flag, so it is unbound before the flag goes out of
             // scope.
             Frame().m_scopeCombo->Unbind(wxEVT_COMBOBOX_DROPDOWN, opened);
             HandleEventsFor(100);
             PressKeyForReal(WXK_DOWN);
             PressKeyForReal(WXK_RETURN);
         }},
        {"a shortcut, in a window of its own",
         [&] {
             // The Shortcuts window is raised first so the real click reaches its button rather
             // than the main window.
             g_ShortcutsWindow->Raise();
             HandleEventsFor(100);
             ShortcutButton* button = ShortcutShown();
             ASSERT_NE(button, nullptr);
             ClickForReal(button);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        TakeKeyboard(&Frame());
        Editor().SetFocus();
        // Every road starts with the keys in the note, since the check afterwards is that they
        // come back there.
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == &Editor(); }));
        const auto history = g_HistoryTopicIds;
        const int historyPosition = g_HistoryPosition;

        bool named = false;
        const auto newTopicNamed = [&](wxDialog* shown) {
            auto* dialog = dynamic_cast<DlgNew*>(shown);
            // Only the first DlgNew is filled in and confirmed; later calls return true without
            // touching it again.
            if (dialog && !named) {
                named = true;
                // CallAfter lets the dialog finish showing before it is filled in and confirmed.
                dialog->CallAfter([dialog] {
                    dialog->m_nameText->SetValue("Made meanwhile");
                    Click(dialog, IdNewTopicOk);
                });
            }
            return dialog != nullptr;
        };
        EXPECT_EQ(EscapeAtTheQuestion(road.take, newTopicNamed), wxYES_NO | wxCANCEL);
        // The wait's result is not checked here: a timeout is reported by the next line, together
        // with the name of the window that has the keys.
        WaitFor([&] { return wxWindow::FindFocus() == &Editor(); }, 2000);
        const wxWindow* focus = wxWindow::FindFocus();
        EXPECT_EQ(focus, &Editor()) << (focus ? focus->GetClassInfo()->GetClassName() : L"none");

        // A space would press the button again, a Return answer the next
        // question with Yes: every key lands in the note.
        const int64_t topics = Map().Value("SELECT COUNT(*) FROM node");
        const wxString note = Editor().GetValue();
        WithMessages({}, [&] {
            // Real key presses go to whatever has the keys, so a wrong focus would show as a
            // changed count, a moved topic or a box.
            wxUIActionSimulator().Text(" and more");
            WaitFor([&] { return Editor().GetValue() == note + " and more"; }, 3000);
            HandleEventsFor(100);
        });
        EXPECT_EQ(Editor().GetValue(), note + " and more");
        EXPECT_EQ(Map().Value("SELECT COUNT(*) FROM node"), topics);
        EXPECT_EQ(Frame().m_currentTopic.node_id, map.hub);
        EXPECT_EQ(Frame().m_scopeFilterId, 0);
        EXPECT_EQ(Frame().m_scopeCombo->GetSelection(), 0);
        EXPECT_TRUE(InEditMode());
        EXPECT_EQ(LockUser(map.hub), "1");
        EXPECT_EQ(g_HistoryTopicIds, history);
        EXPECT_EQ(g_HistoryPosition, historyPosition);
    }
    EXPECT_TRUE(SaveScreenshot(&Frame(), "note_keeps_the_keys_after_escape"));
}

TEST_F(KeptEditTest, AfterEscapeOrCancelAtTheQuestionTheKeysGoBackToThePropertiesGrid)
{
    const SeasonalMap map = BuildSeasonalMap();
    Map().Property(map.hub, "Specs", "Size", "Small");
    // An inherited entry without a value: typing one in makes it the hub's.
    const int64_t kind = Map().Topic("Kind");
    // Kind becomes a class of the hub, so its Weight entry is inherited by the hub.
    Map().ClassLink(kind, map.hub);
    // Weight is given an empty value, and the last argument is set.
    Map().Property(kind, "Specs", "Weight", "", true);
    const int64_t always = Map().Value("SELECT node_id FROM node WHERE name = 'Always'");
    OpenOnByClicks(map.hub, always);
    ASSERT_EQ(Frame().m_currentTopic.node_id, map.hub);
    OpenShortcutToAlways(always, map.summer);
    ASSERT_FALSE(HasFatalFailure());
    const auto edit = [&] {
        PressEdit();
        Doc().m_notebook->SetSelection(DocumentPageProperties);
    };
    // After OK, Yes or No: back on the hub, as a user comes back to it.
    const auto editAgain = [&] {
        // A Yes or No answer leaves for Always, so Back has to come home to the hub first.
        if (Frame().m_currentTopic.node_id != map.hub)
            WithMessages({}, [&] { Click(Frame().m_backButton, Frame().m_backButton->GetId()); });
        ASSERT_EQ(Frame().m_currentTopic.node_id, map.hub);
        edit();
    };
    edit();
    // The inherited Weight entry shows as " inherited" under Size.
    ASSERT_EQ(GridRows(), (std::vector<std::string>{"#Specs", "Size=Small", "Weight= inherited"}));

    // A double click on the value opens its editor, and letters follow.
    const auto typeIntoValue = [&](int row, const wxString& letters) {
        const wxRect cell = Grid().CellToRect(row, 1);
        wxUIActionSimulator mouse;
        // The cell's rectangle is in logical grid coordinates; it is shifted by the scroll, then
        // mapped from the grid window to the screen before the pointer moves there.
        mouse.MouseMove(Grid().GetGridWindow()->ClientToScreen(
            Grid().CalcScrolledPosition(cell.GetPosition()) + cell.GetSize() / 2));
        HandleEventsFor(50);
        mouse.MouseDblClick();
        ASSERT_TRUE(WaitFor([&] {
            // The editor has to be open and have the keys, or the letters would go elsewhere.
            return OpenCellEditor(Grid()) && wxWindow::FindFocus() == OpenCellEditor(Grid());
        }));
        ASSERT_EQ(Grid().GetGridCursorRow(), row);
        const wxString opened = OpenCellEditor(Grid())->GetValue();
        wxUIActionSimulator().Text(letters.utf8_str());
        ASSERT_TRUE(WaitFor([&] {
            const wxString value = OpenCellEditor(Grid())->GetValue();
            // Waiting for a changed value that ends with the letters copes with the editor either
            // keeping or replacing what the cell held.
            return value != opened && value.EndsWith(letters);
        }));
    };

    // A value typed into a cell without Return closes its editor on the way
    // to the question: it must be open again, as it was. Yes and No end the
    // edit and leave for the shortcut's or the linked topic, Always.
    enum class Answer { Escape, CancelButton, No, Yes };
    struct Road {
        const char* what;
        int row;
        bool cellBeingTyped;  // else the value was entered and the grid has the keys
        Answer answer;
        std::function<void()> take;
    };
    const auto linkedTopic = [&] { ClickForReal(PaneButton(LinkPaneLinks, "Always")); };
    const auto back = [&] { ClickForReal(Frame().m_backButton); };
    const auto quit = [] { PressKeyForReal('Q', wxMOD_CONTROL); };
    // Not raised first: that would take the keys from the cell and close its
    // editor before the click, as a click straight onto the window does not.
    const auto shortcut = [] {
        ShortcutButton* button = ShortcutShown();
        ASSERT_NE(button, nullptr);
        ClickForReal(button);
    };
    // Yes and No roads leave for Always, so the next road's editAgain comes back to the hub and
    // takes the lock anew. The last road answers Yes, so its value is stored.
    const Road roads[] = {
        {"a shortcut, No", 1, true, Answer::No, shortcut},
        {"another cell, a shortcut, Cancel", 2, true, Answer::CancelButton, shortcut},
        {"a shortcut, Escape", 1, true, Answer::Escape, shortcut},
        {"a linked topic, the value entered", 1, false, Answer::Escape, linkedTopic},
        {"a linked topic, Escape", 1, true, Answer::Escape, linkedTopic},
        {"a linked topic, Cancel", 1, true, Answer::CancelButton, linkedTopic},
        {"Back, Escape", 1, true, Answer::Escape, back},
        {"Back, Cancel", 1, true, Answer::CancelButton, back},
        {"Ctrl+Q, Escape", 1, true, Answer::Escape, quit},
        {"Ctrl+Q, Cancel", 1, true, Answer::CancelButton, quit},
        {"a linked topic, No", 1, true, Answer::No, linkedTopic},
        {"another cell, a shortcut, Yes", 2, true, Answer::Yes, shortcut},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        if (!InEditMode())
            editAgain();
        ASSERT_FALSE(HasFatalFailure());
        TakeKeyboard(&Frame());
        if (!road.cellBeingTyped) {
            // This road commits "Medium" first, then gives the grid itself the keys, so no cell
            // editor is open at the question.
            ASSERT_TRUE(TypeIntoCell(road.row, 1, "Medium"));
            Grid().SetFocus();
            ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == &Grid(); }));
        }
        // What Escape in the cell gives back: the grid as it was before the
        // typing.
        const std::vector<std::string> rowsBefore = GridRows();
        const bool modifiedBefore = Doc().m_propertiesModified;
        if (road.cellBeingTyped)
            typeIntoValue(road.row, "Large");
        ASSERT_FALSE(HasFatalFailure());
        // The whole text of the editor, not just the letters; it is empty when the value was
        // already entered.
        const wxString typed = road.cellBeingTyped ? OpenCellEditor(Grid())->GetValue() : "";
        // The stored prefix of the row's entry, e.g. "Specs/Size=" on row 1.
        const std::string entry = "Specs/" + Grid().GetCellValue(road.row, 0).utf8_string() + "=";
        // The row's inheritable flag decides whether the stored entry carries the " (i)" suffix.
        const bool inheritable = Grid().m_rowInheritable.at(road.row);
        const std::vector<std::string> stored = StoredProperties(map.hub);
        const auto history = g_HistoryTopicIds;
        const int historyPosition = g_HistoryPosition;

        if (road.answer == Answer::No || road.answer == Answer::Yes) {
            WithMessages({{"Save your modifications ?", "Saving note modifications",
                           wxICON_QUESTION, road.answer == Answer::Yes ? wxID_YES : wxID_NO}},
                         [&] {
                             road.take();
                             WaitFor([&] { return Frame().m_currentTopic.node_id == always; });
                         });
            EXPECT_EQ(Frame().m_currentTopic.node_id, always);
            EXPECT_FALSE(InEditMode());
            EXPECT_EQ(LockUser(map.hub), "0");
            std::vector<std::string> expected = stored;
            if (road.answer == Answer::Yes) {
                // Yes replaces every stored entry under this prefix with the typed value. For a
                // row that isn't inheritable, typed "Large" on Size turns "Specs/Size=Small" into
                // "Specs/Size=Large".
                std::erase_if(expected, [&](const std::string& kept) {
                    return kept.rfind(entry, 0) == 0;
                });
                expected.push_back(entry + typed.utf8_string() + (inheritable ? " (i)" : ""));
                // The entries are sorted, as StoredProperties lists them in sorted order.
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(StoredProperties(map.hub), expected);
            continue;
        }

        const TurnDown turnDown =
            road.answer == Answer::Escape ? TurnDown::Escape : TurnDown::CancelButton;
        EXPECT_EQ(EscapeAtTheQuestion(road.take, {}, turnDown), wxYES_NO | wxCANCEL);
        const auto keysBack = [&] {
            wxWindow* focus = wxWindow::FindFocus();
            // The keys count as back when the reopened cell editor has them, or the grid itself
            // has them when the value had already been entered.
            return road.cellBeingTyped ? focus && focus == OpenCellEditor(Grid())
                                       : focus == &Grid();
        };
        WaitFor(keysBack, 2000);
        const wxWindow* focus = wxWindow::FindFocus();
        EXPECT_TRUE(keysBack()) << (focus ? focus->GetClassInfo()->GetClassName() : L"none");
        if (wxTextCtrl* text = OpenCellEditor(Grid()); road.cellBeingTyped && text) {
            EXPECT_EQ(Grid().GetGridCursorRow(), road.row);
            EXPECT_EQ(text->GetValue().utf8_string(), typed.utf8_string());
            long from = 0;
            long to = 0;
            // Nothing may be selected and the caret must sit at the end, or the next letters would
            // replace the text instead of adding to it.
            text->GetSelection(&from, &to);
            EXPECT_EQ(from, to) << "the typed text is selected";
            EXPECT_EQ(text->GetInsertionPoint(), text->GetLastPosition());
        }

        // The letters continue the value (or, on the grid, begin a new one),
        // and press no button.
        WithMessages({}, [&] {
            // On the entered road typed is empty, so "tiny" must start a fresh editor from the
            // grid, as the grid's comment says.
            wxUIActionSimulator().Text("tiny");
            WaitFor(
                [&] {
                    wxTextCtrl* text = OpenCellEditor(Grid());
                    return text && text->GetValue() == typed + "tiny";
                },
                3000);
        });
        const wxTextCtrl* text = OpenCellEditor(Grid());
        EXPECT_EQ(text ? text->GetValue().utf8_string() : "(no cell being edited)",
                  (typed + "tiny").utf8_string());
        EXPECT_EQ(Frame().m_currentTopic.node_id, map.hub);
        EXPECT_TRUE(InEditMode());
        EXPECT_EQ(LockUser(map.hub), "1");
        EXPECT_EQ(StoredProperties(map.hub), stored);
        EXPECT_EQ(g_HistoryTopicIds, history);
        EXPECT_EQ(g_HistoryPosition, historyPosition);

        // Escape there gives back what the cell held before the typing, as
        // it does when no question came between.
        PressKeyForReal(WXK_ESCAPE);
        // Escape in the editor has to close it, with the grid and the modified flag as they were
        // before the typing, so the question left no trace.
        EXPECT_TRUE(WaitFor([&] { return !Grid().IsCellEditControlEnabled(); }, 2000));
        EXPECT_EQ(GridRows(), rowsBefore);
        EXPECT_EQ(Doc().m_propertiesModified, modifiedBefore);
    }
    EXPECT_TRUE(SaveScreenshot(&Frame(), "cell_keeps_the_keys_after_cancel"));

    // OK after Escape in the cell opened again stores nothing and shows the
    // value from before the typing; after Return it stores the typed text.
    for (const int key : {WXK_ESCAPE, WXK_RETURN}) {
        SCOPED_TRACE(key == WXK_ESCAPE ? "Escape, OK" : "Return, OK");
        if (!InEditMode())
            editAgain();
        ASSERT_FALSE(HasFatalFailure());
        TakeKeyboard(&Frame());
        const std::vector<std::string> rowsBefore = GridRows();
        const std::vector<std::string> stored = StoredProperties(map.hub);
        typeIntoValue(1, "Huge");
        ASSERT_FALSE(HasFatalFailure());
        const std::string typed = OpenCellEditor(Grid())->GetValue().utf8_string();
        // The question comes on the Back road and is turned down with the Cancel button, which
        // brings the editor back open.
        EXPECT_EQ(EscapeAtTheQuestion(back, {}, TurnDown::CancelButton), wxYES_NO | wxCANCEL);
        ASSERT_TRUE(WaitFor([&] {
            return OpenCellEditor(Grid()) && wxWindow::FindFocus() == OpenCellEditor(Grid());
        }));
        PressKeyForReal(key);
        EXPECT_TRUE(WaitFor([&] { return !Grid().IsCellEditControlEnabled(); }, 2000));
        PressOk();
        EXPECT_FALSE(InEditMode());
        if (key == WXK_ESCAPE) {
            // Escape then OK leaves the grid and the store as they were before the typing.
            EXPECT_EQ(GridRows(), rowsBefore);
            EXPECT_EQ(StoredProperties(map.hub), stored);
        } else {
            // The Size entry sorts before Weight, so it is the first stored entry.
            EXPECT_EQ(StoredProperties(map.hub).at(0), "Specs/Size=" + typed);
        }
    }

    // Yes at the quit stores the value being typed, and the quit goes on.
    editAgain();
    TakeKeyboard(&Frame());
    typeIntoValue(1, "Vast");
    ASSERT_FALSE(HasFatalFailure());
    const wxString typed = OpenCellEditor(Grid())->GetValue();
    EXPECT_EQ(QuitSaving(), 0);
    // The value still in the open editor is stored by the Yes at the quit.
    EXPECT_EQ(StoredProperties(map.hub).at(0), "Specs/Size=" + typed.utf8_string());
    EXPECT_EQ(LockUser(map.hub), "0");
}

TEST_F(NoteEditingTest, ATopicWithoutANoteCanBeEdited)
{
    const int64_t topic = Map().Topic("Blank page");
    ShowTopic(topic);
    // An empty id means the topic has no note row yet.
    ASSERT_EQ(NoteColumn(topic, "id"), "");
    PressEdit();
    ASSERT_TRUE(InEditMode());
    EXPECT_EQ(LockUser(topic), "1") << "the lock made the note";
    TypeIntoNote("First words");
    PressOk();
    EXPECT_EQ(LockUser(topic), "0");
    EXPECT_EQ(NoteColumn(topic, "textsearch"), "First words");
    ShowTopic(topic);
    EXPECT_EQ(Editor().GetValue(), "First words");
}

TEST_F(NoteEditingTest, ABoldBulletedNoteComesBackTheSame)
{
    const int64_t topic = Map().Topic("Formatted");
    ShowTopic(topic);
    PressEdit();
    wxRichTextCtrl& editor = Editor();
    editor.WriteText("Plain ");
    editor.BeginBold();
    editor.WriteText("Strong");
    editor.EndBold();
    editor.Newline();
    editor.WriteText("Item");
    wxRichTextAttr bullet;
    bullet.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_STANDARD);
    bullet.SetBulletName("standard/circle");
    bullet.SetLeftIndent(100, 60);
    // "Plain " and "Strong" take positions 0 to 11 and the newline is 12, so the range from 13 to
    // 17 covers "Item"; position 14 falls in its paragraph.
    ASSERT_TRUE(editor.SetStyle(wxRichTextRange(13, 17), bullet));
    ASSERT_TRUE(editor.GetBuffer().GetParagraphAtPosition(14)->GetAttributes().HasBulletName());
    PressOk();
    const std::string stored = NoteColumn(topic, "data");
    ASSERT_EQ(stored.rfind("<?xml", 0), 0u) << stored;

    // Read back from the store into a fresh editor content.
    editor.Clear();
    ShowTopic(topic);
    EXPECT_EQ(editor.GetValue(), "Plain Strong\nItem");
    wxRichTextAttr plain, strong;
    // Position 1 falls in "Plain" and position 8 in "Strong".
    ASSERT_TRUE(editor.GetStyle(1, plain));
    ASSERT_TRUE(editor.GetStyle(8, strong));
    EXPECT_NE(plain.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(strong.GetFontWeight(), wxFONTWEIGHT_BOLD);
    const wxRichTextParagraph* first = editor.GetBuffer().GetParagraphAtPosition(1);
    const wxRichTextParagraph* item = editor.GetBuffer().GetParagraphAtPosition(14);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(item, nullptr);
    // The first paragraph either has no bullet style or has the "none" style.
    EXPECT_FALSE(first->GetAttributes().HasBulletStyle() &&
                 first->GetAttributes().GetBulletStyle() != wxTEXT_ATTR_BULLET_STYLE_NONE);
    EXPECT_TRUE(item->GetAttributes().GetBulletStyle() & wxTEXT_ATTR_BULLET_STYLE_STANDARD);
    EXPECT_EQ(item->GetAttributes().GetBulletName(), "standard/circle");
    EXPECT_EQ(item->GetAttributes().GetLeftIndent(), 100);

    // Edited and saved again without a change, the same text is stored.
    PressEdit();
    PressOk();
    // Editing and pressing OK again leaves the stored XML unchanged.
    EXPECT_EQ(NoteColumn(topic, "data"), stored);
}

TEST_F(NoteEditingTest, ANoteTheStoreRefusesKeepsEditModeTheLockAndTheText)
{
    const int64_t topic = Map().Topic("Refused");
    const int64_t elsewhere = Map().Topic("Elsewhere");
    SeedNote(topic, "Stored words");
    ShowTopic(topic);
    PressEdit();
    TypeIntoNote(", not lost");
    // The lock's own updates leave the data alone and go through.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON documents FOR EACH ROW "
         "IF NOT (NEW.data <=> OLD.data) THEN "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF");
    const ExpectedMessage refused{"The note could not be saved.", "Error"};
    // The refused save keeps edit mode, the lock and the typed text, so nothing typed is lost.
    PressOk({refused});
    EXPECT_TRUE(InEditMode());
    EXPECT_TRUE(Editor().IsEditable());
    EXPECT_TRUE(Editor().IsModified());
    EXPECT_EQ(Editor().GetValue(), "Stored words, not lost");
    EXPECT_EQ(LockUser(topic), "1");

    // Leaving with Yes stops on the topic as well.
    bool shown = true;
    WithMessages({{"Save your modifications ?", "Saving note modifications", wxICON_QUESTION,
                   wxID_YES},
                  refused},
                 [&] { shown = Frame().ShowTopic(elsewhere); });
    // False tells the caller that the topic did not change.
    EXPECT_FALSE(shown);
    EXPECT_EQ(Frame().m_currentTopic.node_id, topic);
    EXPECT_TRUE(InEditMode());
    EXPECT_EQ(LockUser(topic), "1");

    Exec("DROP TRIGGER refuse");
    // With the trigger gone, the same OK stores the note and frees the lock.
    PressOk();
    EXPECT_FALSE(InEditMode());
    EXPECT_EQ(NoteColumn(topic, "textsearch"), "Stored words, not lost");
    EXPECT_EQ(LockUser(topic), "0");
}

TEST_F(NoteEditingTest, TheTemplateFlagAloneStoresTheNoteAndTheClassCache)
{
    const int64_t topic = Map().Topic("Template holder");
    ShowTopic(topic);
    PressEdit();
    TypeIntoNote("Template text");
    PressOk();
    ASSERT_EQ(NoteColumn(topic, "textsearch"), "Template text");
    // An old date shows afterwards whether the second OK wrote the note.
    Exec("UPDATE documents SET date_last_modif = '19990101000000' WHERE doctype = 'note'");
    // The class cache holds the root and this topic, with their note flags parallel by index.
    g_ClassIds = {NodeIdClassRoot, topic};
    g_ClassNoteInheritable = {false, false};

    PressEdit();
    ASSERT_FALSE(Frame().m_currentTopic.note_inheritable);
    // What the "Template Note" command does.
    Frame().m_currentTopic.note_inheritable = true;
    // The note text is unchanged; only this flag marks it modified, so OK has a reason to store
    // it.
    Doc().m_noteModified = true;
    PressOk();
    EXPECT_NE(NoteColumn(topic, "date_last_modif"), "19990101000000") << "stored unchanged";
    // The topic's node_doc row now carries the inheritable flag.
    EXPECT_EQ(Select("SELECT inheritable FROM node_doc WHERE id_node = " + std::to_string(topic)),
              (Table{{"1"}}));
    // Index 1 is this topic in the class cache, so its flag turns true while the root's stays
    // false.
    EXPECT_EQ(g_ClassNoteInheritable, (std::vector<bool>{false, true}));
    // OK clears the flag once the note is stored.
    EXPECT_FALSE(Doc().m_noteModified);
}

}  // namespace
}  // namespace testsupport
