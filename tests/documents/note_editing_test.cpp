// The edit cycle of note and properties under the topic's lock, against the
// real store: Edit, OK, Cancel, and leaving the topic while editing.
#include <wx/combobox.h>
#include <wx/stattext.h>

#include "admin/new_topic_dialog.h"
#include "browse/shortcuts_window.h"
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
        const std::string before = c.otherHolds ? "2" : "0";
        if (c.otherHolds)
            LockAsOtherUser(topic);
        else
            Exec("CREATE TRIGGER refuse BEFORE UPDATE ON documents FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
        Press(Doc().m_editButton, {c.message});
        Exec("DROP TRIGGER IF EXISTS refuse");

        EXPECT_FALSE(InEditMode());
        EXPECT_FALSE(Editor().IsEditable());
        EXPECT_EQ(LockUser(topic), before);
        EXPECT_EQ(Editor().GetValue(), "Stored words");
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
    EXPECT_EQ(Doc().m_lockTimestamp, NoteColumn(topic, "lock_timestamp"));
    Frame().SetSize(1000, 700);
    HandlePendingEvents();
    EXPECT_TRUE(SaveScreenshot(&Frame(), "document_window_edit_mode"));

    PressOk();
    EXPECT_FALSE(InEditMode());
    EXPECT_FALSE(Editor().IsEditable());
    EXPECT_TRUE(Doc().m_editButton->IsEnabled());
    EXPECT_EQ(LockUser(topic), "0");
    EXPECT_EQ(NoteColumn(topic, "date_last_modif"), "19990101000000") << "no note stored";
    EXPECT_EQ(NoteColumn(topic, "data"), "Unchanged");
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
    ASSERT_EQ(stored.rfind("<?xml", 0), 0u) << stored;
    EXPECT_EQ(NoteColumn(topic, "textsearch"), "Kept as it was");
    Exec("UPDATE documents SET date_last_modif = '19990101000000' WHERE doctype = 'note'");

    PressEdit();
    ASSERT_EQ(Editor().GetValue(), "Kept as it was");
    TypeIntoNote(" for now");
    const long end = Editor().GetLastPosition();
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
    ChooseOnRow(1, IdPropAddCategory);
    ASSERT_EQ(GridRows(), (std::vector<std::string>{"#Specs", "Size=Small", "#(None)",
                                                    "(None)=(None)"}));
    PressCancel();

    EXPECT_FALSE(InEditMode());
    EXPECT_FALSE(Editor().IsEditable());
    EXPECT_FALSE(Editor().IsModified());
    EXPECT_EQ(Editor().GetValue(), "Stored words");
    EXPECT_EQ(GridRows(), shown);
    EXPECT_EQ(StoredProperties(topic), (std::vector<std::string>{"Specs/Size=Large"}));
    EXPECT_EQ(NoteColumn(topic, "data"), "Stored words");
    EXPECT_EQ(LockUser(topic), "0");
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
        if (c.answer != 0)
            question.push_back({"Save your modifications ?", "Saving note modifications",
                                wxICON_QUESTION, c.answer});
        bool shown = false;
        WithMessages(question, [&] { shown = Frame().ShowTopic(elsewhere); });
        EXPECT_TRUE(shown);
        EXPECT_EQ(Frame().m_currentTopic.node_id, elsewhere);
        EXPECT_FALSE(InEditMode());
        EXPECT_EQ(LockUser(topic), "0");
        EXPECT_EQ(NoteColumn(topic, "textsearch"), c.storedNote);
    }
}

// A quit that goes through ends the test, not the process.
struct QuitEnded {
    int code;
};

[[noreturn]] void ThrowQuitEnded(int code) { throw QuitEnded{code}; }

// Every road that leaves or reads the topic on display while a changed note
// waits, each through the real main window.
class KeptEditTest : public DocumentActionsTest {
protected:
    void SetUp() override
    {
        DocumentActionsTest::SetUp();
        SetProcessEndHandler(ThrowQuitEnded);
        m_shutdown = store::ShutdownEmbeddedServer;
        // The server goes on, so that the test reads what a quit stored.
        store::ShutdownEmbeddedServer = [] {};
        m_openers = CurrentReportWindowOpeners();
    }
    void TearDown() override
    {
        CurrentReportWindowOpeners() = m_openers;
        store::ShutdownEmbeddedServer = m_shutdown;
        SetProcessEndHandler(nullptr);
        delete g_ShortcutsWindow;
        DocumentActionsTest::TearDown();
    }

    // The exit code a quit ended with, -1 while the program goes on.
    static int EndCodeOf(const std::function<void()>& code)
    {
        try {
            code();
        } catch (const QuitEnded& ended) {
            return ended.code;
        }
        return -1;
    }

    void (*m_shutdown)() = nullptr;
    ReportWindowOpeners m_openers;
};

TEST_F(KeptEditTest, EscapeAtTheQuestionKeepsTheEditAndStopsWhatAsked)
{
    const SeasonalMap map = BuildSeasonalMap();
    SeedNote(map.hub, "Stored words");
    Map().LinkDoc(map.hub, Map().Document("plan.VelmoraReport", "<report/>", "VelmoraReport"));
    Show(map.hub, false);
    int reportsOpened = 0;
    CurrentReportWindowOpeners().generation = [&](wxWindow*, const wxString&,
                                                  const std::string&) { ++reportsOpened; };
    const int64_t always = Map().Value("SELECT node_id FROM node WHERE name = 'Always'");
    AddShortcut(always, map.summer, "Always");
    wxCommandEvent openShortcuts(wxEVT_MENU, IdShortcuts);
    Frame().ProcessWindowEvent(openShortcuts);
    HandlePendingEvents();
    ASSERT_NE(g_ShortcutsWindow, nullptr);
    const auto history = g_HistoryTopicIds;
    const int historyPosition = g_HistoryPosition;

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
             for (wxWindow* item : dynamic_cast<Shortcuts&>(*g_ShortcutsWindow).m_items)
                 if (auto* button = dynamic_cast<ShortcutButton*>(item))
                     Click(button, button->GetId());
             HandlePendingEvents();
         },
         {}},
        {"a topic made from the links pane",
         [&] {
             WithDialog<DlgNew>([&] { Click(NewButton(LinkPaneLinks), IdNewLinkedTopic); },
                                [&](DlgNew& dialog) {
                                    dialog.m_nameText->SetValue("Made meanwhile");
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
             EXPECT_EQ(EndCodeOf([&] { Frame().ProcessWindowEvent(quit); }), -1);
         },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!InEditMode()) {
            PressEdit();
            TypeIntoNote(", kept");
        }
        TakeKeyboard(&Frame());
        EXPECT_EQ(AnswerWithEscape("Save your modifications ?", step.run, step.alsoForReal),
                  wxYES_NO | wxCANCEL);
        EXPECT_EQ(Frame().m_currentTopic.node_id, map.hub);
        EXPECT_EQ(g_CurrentTopicId, map.hub);
        EXPECT_TRUE(InEditMode());
        EXPECT_TRUE(Editor().IsEditable());
        EXPECT_EQ(Editor().GetValue(), "Stored words, kept");
        EXPECT_EQ(LockUser(map.hub), "1");
        EXPECT_EQ(NoteColumn(map.hub, "textsearch"), "Stored words");
        EXPECT_EQ(Frame().m_scopeFilterId, 0);
        EXPECT_EQ(Frame().m_scopeCombo->GetSelection(), 0);
        EXPECT_EQ(g_HistoryTopicIds, history);
        EXPECT_EQ(g_HistoryPosition, historyPosition);
        EXPECT_EQ(reportsOpened, 0);
    }

    // Yes still saves, and the quit goes on.
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    int code = -1;
    WithMessages({{"Save your modifications ?", "Saving note modifications", wxICON_QUESTION,
                   wxID_YES}},
                 [&] { code = EndCodeOf([&] { Frame().ProcessWindowEvent(quit); }); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(NoteColumn(map.hub, "textsearch"), "Stored words, kept");
    EXPECT_EQ(LockUser(map.hub), "0");
}

TEST_F(NoteEditingTest, ATopicWithoutANoteCanBeEdited)
{
    const int64_t topic = Map().Topic("Blank page");
    ShowTopic(topic);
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
    ASSERT_TRUE(editor.GetStyle(1, plain));
    ASSERT_TRUE(editor.GetStyle(8, strong));
    EXPECT_NE(plain.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(strong.GetFontWeight(), wxFONTWEIGHT_BOLD);
    const wxRichTextParagraph* first = editor.GetBuffer().GetParagraphAtPosition(1);
    const wxRichTextParagraph* item = editor.GetBuffer().GetParagraphAtPosition(14);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(first->GetAttributes().HasBulletStyle() &&
                 first->GetAttributes().GetBulletStyle() != wxTEXT_ATTR_BULLET_STYLE_NONE);
    EXPECT_TRUE(item->GetAttributes().GetBulletStyle() & wxTEXT_ATTR_BULLET_STYLE_STANDARD);
    EXPECT_EQ(item->GetAttributes().GetBulletName(), "standard/circle");
    EXPECT_EQ(item->GetAttributes().GetLeftIndent(), 100);

    // Edited and saved again without a change, the same text is stored.
    PressEdit();
    PressOk();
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
    EXPECT_FALSE(shown);
    EXPECT_EQ(Frame().m_currentTopic.node_id, topic);
    EXPECT_TRUE(InEditMode());
    EXPECT_EQ(LockUser(topic), "1");

    Exec("DROP TRIGGER refuse");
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
    Exec("UPDATE documents SET date_last_modif = '19990101000000' WHERE doctype = 'note'");
    g_ClassIds = {NodeIdClassRoot, topic};
    g_ClassNoteInheritable = {false, false};

    PressEdit();
    ASSERT_FALSE(Frame().m_currentTopic.note_inheritable);
    // What the "Template Note" command does.
    Frame().m_currentTopic.note_inheritable = true;
    Doc().m_noteModified = true;
    PressOk();
    EXPECT_NE(NoteColumn(topic, "date_last_modif"), "19990101000000") << "stored unchanged";
    EXPECT_EQ(Select("SELECT inheritable FROM node_doc WHERE id_node = " + std::to_string(topic)),
              (Table{{"1"}}));
    EXPECT_EQ(g_ClassNoteInheritable, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Doc().m_noteModified);
}

}  // namespace
}  // namespace testsupport
