// The documents list of the document window as a real list in the main
// window: what it shows, sorting by a column, renaming in place; and the
// note panel's offering of commands to its focused editor.
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstring>
#include <functional>
#include <map>

#include "browse/topic_header.h"
#include "dialog_testing.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "documents/note_panel.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/preferences.h"
#include "shell/timestamp.h"

namespace testsupport {
namespace {

using Texts = std::vector<std::string>;

class DocumentsListTest : public MainWindowTest {
protected:
    DocumentsList& List() { return *Frame().m_documentWindow->m_documentsList; }
    wxNotebook& Notebook() { return *Frame().m_documentWindow->m_notebook; }

    // A topic of the map with one document per title, linked in order.
    int64_t TopicWith(const std::string& name, const Texts& titles)
    {
        const int64_t topic = Map().Topic(name);
        for (const std::string& title : titles)
            Map().LinkDoc(topic, Map().Document(title));
        return topic;
    }
    void Show(int64_t topic)
    {
        Frame().ShowTopic(topic);
        Notebook().SetSelection(DocumentPageDocuments);
    }
    Texts Column(int column)
    {
        Texts texts;
        for (long item = 0; item < List().GetItemCount(); ++item)
            texts.push_back(List().GetItemText(item, column).utf8_string());
        return texts;
    }
    Texts RecordTitles()
    {
        Texts titles;
        for (const DocumentRecord& row : List().m_records)
            titles.push_back(row.title.utf8_string());
        return titles;
    }
    std::string Caption() { return Notebook().GetPageText(DocumentPageDocuments).utf8_string(); }
    void ClickColumn(int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, IdDocumentsList);
        click.m_col = column;
        click.SetEventObject(&List());
        List().ProcessWindowEvent(click);
    }
    void PressListKey(int keyCode, bool control = false)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = keyCode;
        key.SetControlDown(control);
        key.SetEventObject(&List());
        List().ProcessWindowEvent(key);
    }
    // F2 on the row, as the user starts a rename; the edit field or null.
    wxTextCtrl* StartRename(long item)
    {
        List().SetItemState(item, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        PressListKey(WXK_F2);
        return List().GetEditControl();
    }
    // Types the name and presses Enter in the edit field.
    void EndRename(const wxString& name)
    {
        wxTextCtrl* field = List().GetEditControl();
        ASSERT_NE(field, nullptr) << "no edit in progress";
        field->SetValue(name);
        List().EndEditLabel(false);
    }
    Texts Stored(int64_t doc)
    {
        const Table rows = Select(
            "select title, doctype, date_last_modif from documents where id = " +
            std::to_string(doc));
        return rows.empty() ? Texts{} : rows.at(0);
    }
    int64_t DocumentId(const std::string& title)
    {
        return Map().Value("select id from documents where title = " + Map().Quote(title));
    }
    // The files the code opens through the desktop.
    std::vector<wxString> OpenedBy(const std::function<void()>& code)
    {
        g_DocsFolder = wxString::FromUTF8(Home()) + "/velmora.docs";
        const DocumentLauncher saved = CurrentDocumentLauncher();
        std::vector<wxString> opened;
        CurrentDocumentLauncher().defaultApplication = [](const wxString&) {
            return wxString("viewer.desktop");
        };
        CurrentDocumentLauncher().openWithDefault = [&](const wxString& path) {
            opened.push_back(path);
            return true;
        };
        code();
        HandlePendingEvents();
        CurrentDocumentLauncher() = saved;
        return opened;
    }
    // The mouse events of a click (twice: a double click) on the row's
    // name, sent to the window of the rows as the toolkit sends them.
    void ClickRow(long item, bool twice = false)
    {
        wxWindow* rows = nullptr;
        for (wxWindow* child : List().GetChildren())
            if (child->GetPosition().y > 0)
                rows = child;  // below the header
        ASSERT_NE(rows, nullptr);
        wxRect rect;
        ASSERT_TRUE(List().GetItemRect(item, rect, wxLIST_RECT_LABEL));
        const wxPoint at = rect.GetPosition() + wxPoint(5, rect.height / 2) - rows->GetPosition();
        // The rows are laid out when the window is idle; until then it
        // takes no clicks.
        wxTheApp->ProcessIdle();
        std::vector<wxEventType> types = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP};
        if (twice)
            types.insert(types.end(), {wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP});
        for (wxEventType type : types) {
            wxMouseEvent mouse(type);
            mouse.SetPosition(at);
            mouse.m_leftDown = type != wxEVT_LEFT_UP;
            mouse.SetEventObject(rows);
            rows->ProcessWindowEvent(mouse);
        }
    }
    // A double click on the row's name by the user's own mouse, through the
    // X server, its second press held for holdMs before the button comes up.
    void DoubleClickRowHeld(long item, int holdMs)
    {
        wxRect rect;
        ASSERT_TRUE(List().GetItemRect(item, rect, wxLIST_RECT_LABEL));
        const wxPoint at = List().ClientToScreen(rect.GetPosition() + wxPoint(5, rect.height / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        HandleEventsFor(100);
        // All three at once, so that a loaded machine cannot part them past
        // the double click time; the program then handles them while the
        // button is held.
        mouse.MouseDown();
        mouse.MouseUp();
        mouse.MouseDown();
        HandleEventsFor(holdMs);
        mouse.MouseUp();
        HandleEventsFor(100);
    }

    static std::string Shown(const std::string& timestamp)
    {
        wxString text;
        FormatTimestamp(timestamp.c_str(), &text);
        return text.utf8_string();
    }
};

TEST_F(DocumentsListTest, ShowsTheTopicsDocumentsAndCountsThemOnThePage)
{
    const int64_t empty = Map().Topic("Empty");
    const int64_t papers = TopicWith("Papers", {"report.txt", "README"});
    const int64_t super = Map().Topic("Super");
    Map().ClassLink(super, papers);
    Map().LinkDoc(super, Map().Document("shared.pdf", "12345678"), true);
    LogIn();
    OpenMainWindow();

    Show(empty);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Caption(), "Documents ( 0 )");
    EXPECT_EQ(List().GetColumnCount(), 9);
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(List().GetColumnWidth(column), 100) << "column " << column;
    EXPECT_EQ(List().GetName(), "listCtrl");

    Show(papers);
    EXPECT_EQ(Caption(), "Documents ( 3 )");
    EXPECT_EQ(Column(DocumentColumnName), (Texts{"report.txt", "README", "shared.pdf"}));
    EXPECT_EQ(Column(DocumentColumnType), (Texts{"txt", "", "pdf"}));
    EXPECT_EQ(Column(DocumentColumnSize), (Texts{"4", "4", "8"}));
    EXPECT_EQ(Column(DocumentColumnCreation), Texts(3, Shown("20260103000000")));
    EXPECT_EQ(Column(DocumentColumnLastUpdate), Texts(3, Shown("20260104000000")));
    EXPECT_EQ(Column(DocumentColumnInheritedFrom), (Texts{"", "", "Super"}));
    EXPECT_EQ(Column(DocumentColumnLockedBy), Texts(3, ""));
    // Nobody holds a lock: those columns keep their width.
    EXPECT_EQ(List().GetColumnWidth(DocumentColumnLockedBy), 100);
    EXPECT_EQ(List().GetColumnWidth(DocumentColumnLockedSince), 100);
    EXPECT_EQ(List().GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(List().GetSelectedItemCount(), 1);
    SaveScreenshot(&Frame(), "documents_page");

    // Ctrl+A selects every row, and the selection's ids follow.
    PressListKey('A', true);
    EXPECT_EQ(List().GetSelectedItemCount(), 3);
    EXPECT_EQ(List().m_selectedIds,
              (std::vector<int64_t>{DocumentId("report.txt"), DocumentId("README"),
                                    DocumentId("shared.pdf")}));
    // Activating a row opens that row only, whatever else is selected.
    const std::vector<wxString> opened = OpenedBy([&] {
        wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, IdDocumentsList);
        activate.m_itemIndex = 1;
        activate.SetEventObject(&List());
        List().ProcessWindowEvent(activate);
    });
    EXPECT_EQ(List().m_selection, std::vector<int64_t>{1});
    EXPECT_EQ(opened, std::vector<wxString>{g_DocsFolder + "/tmp/README"});
}

TEST_F(DocumentsListTest, ADoubleClickOpensTheRowClickedOnly)
{
    const int64_t topic = TopicWith("Papers", {"report.txt", "README", "notes.txt"});
    LogIn();
    OpenMainWindow();
    Show(topic);
    ASSERT_EQ(List().GetItemCount(), 3);
    // The refill has selected the first row; a click selects another alone.
    ASSERT_EQ(List().GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    ClickRow(1);
    EXPECT_EQ(List().GetSelectedItemCount(), 1);
    EXPECT_EQ(List().GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);

    Show(topic);
    const std::vector<wxString> opened = OpenedBy([&] { ClickRow(2, true); });
    EXPECT_EQ(opened, std::vector<wxString>{g_DocsFolder + "/tmp/notes.txt"});

    // The user's own double click whose second press stays down a while,
    // without moving: the row opens when the button comes up.
    Show(topic);
    const std::vector<wxString> held = OpenedBy([&] { DoubleClickRowHeld(1, 400); });
    EXPECT_EQ(held, std::vector<wxString>{g_DocsFolder + "/tmp/README"});
}

TEST_F(DocumentsListTest, RefillKeepsFormattedTextsAndSizesOnlyColumnsWithValues)
{
    const int64_t topic = TopicWith("Papers", {"report.txt"});
    LogIn();
    OpenMainWindow();
    Show(topic);
    DocumentRecord& row = List().m_records.at(0);
    row.date_cre_text = "kept";
    row.lock_user_name = "Someone who holds it";
    row.lock_timestamp = "2";
    row.lock_timestamp_text = "shown as it is";
    List().Refill();
    EXPECT_EQ(Column(DocumentColumnCreation), Texts{"kept"});
    EXPECT_EQ(Column(DocumentColumnLastUpdate), Texts{Shown("20260104000000")});
    EXPECT_EQ(Column(DocumentColumnLockedSince), Texts{"shown as it is"});
    EXPECT_NE(List().GetColumnWidth(DocumentColumnLockedBy), 100);
    // A one-character lock time does not count as a value.
    EXPECT_EQ(List().GetColumnWidth(DocumentColumnLockedSince), 100);
    row.lock_timestamp = "20260105000000";
    List().Refill();
    EXPECT_NE(List().GetColumnWidth(DocumentColumnLockedSince), 100);

    // A search window's list has no "Inherited from" column.
    auto* hits = new DocumentsList(DocumentsListSearchHits, &Frame(), IdDocumentsList,
                                   wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    EXPECT_EQ(hits->GetColumnCount(), 8);
    hits->m_records = List().m_records;
    hits->Refill();
    EXPECT_EQ(hits->GetItemCount(), 1);
    hits->Destroy();
}

TEST_F(DocumentsListTest, ClickingAColumnSortsTheRowsAndAgainTurnsThemRound)
{
    const int64_t topic = Map().Topic("Sizes");
    for (const auto& [title, body] : {std::pair{"b.txt", "333"}, {"C.txt", "1"}, {"a.txt", "22"}})
        Map().LinkDoc(topic, Map().Document(title, body));
    LogIn();
    OpenMainWindow();
    Show(topic);
    struct Case {
        int column;
        Texts names;
    };
    const Case clicks[] = {
        {DocumentColumnSize, {"C.txt", "a.txt", "b.txt"}},
        {DocumentColumnSize, {"b.txt", "a.txt", "C.txt"}},
        {DocumentColumnName, {"a.txt", "b.txt", "C.txt"}},
        {DocumentColumnName, {"C.txt", "b.txt", "a.txt"}},
        {DocumentColumnType, {"C.txt", "b.txt", "a.txt"}},
    };
    for (const Case& c : clicks) {
        ClickColumn(c.column);
        EXPECT_EQ(List().m_sortColumn, c.column);
        EXPECT_EQ(Column(DocumentColumnName), c.names) << "column " << c.column;
        EXPECT_EQ(RecordTitles(), c.names) << "column " << c.column;
    }
    EXPECT_EQ(Caption(), "Documents ( 3 )");
}

TEST_F(DocumentsListTest, ARenameSelectsTheNameWithoutItsExtension)
{
    const int64_t topic = TopicWith("Papers", {"report.txt", "README"});
    LogIn();
    OpenMainWindow();
    Show(topic);
    ASSERT_EQ(List().GetItemCount(), 2);
    for (const auto& [item, length] : {std::pair{0L, 6L}, {1L, 6L}}) {
        wxTextCtrl* field = StartRename(item);
        ASSERT_NE(field, nullptr) << "row " << item;
        EXPECT_TRUE(List().m_renaming);
        EXPECT_EQ(List().m_selection, std::vector<int64_t>{item});
        // Also once the edit's start has put its caret.
        HandlePendingEvents();
        ASSERT_EQ(List().GetEditControl(), field);
        long from = -1, to = -1;
        field->GetSelection(&from, &to);
        EXPECT_EQ(from, 0) << "row " << item;
        EXPECT_EQ(to, length) << "row " << item;
        List().EndEditLabel(true);
        EXPECT_FALSE(List().m_renaming);
    }
    EXPECT_EQ(Column(DocumentColumnName), (Texts{"report.txt", "README"}));
}

TEST_F(DocumentsListTest, ARenameReachesTheStoreTheRowAndTheTopic)
{
    const int64_t topic = TopicWith("Papers", {"report.txt", "README"});
    LogIn();
    OpenMainWindow();
    Show(topic);
    const int64_t doc = DocumentId("report.txt");
    ASSERT_NE(StartRename(0), nullptr);
    EndRename(wxString::FromUTF8("résumé.pdf"));

    const Texts stored = Stored(doc);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], "résumé.pdf");
    EXPECT_EQ(stored[1], "pdf");
    EXPECT_NE(stored[2], "20260104000000");
    EXPECT_FALSE(List().m_renaming);
    EXPECT_EQ(Column(DocumentColumnName), (Texts{"résumé.pdf", "README"}));
    // The type stays until the rows are read again.
    EXPECT_EQ(Column(DocumentColumnType), (Texts{"txt", ""}));
    EXPECT_EQ(Column(DocumentColumnLastUpdate)[0], Shown(stored[2]));
    EXPECT_EQ(List().m_records[0].title, wxString::FromUTF8("résumé.pdf"));
    EXPECT_EQ(List().m_records[0].date_last_modif, stored[2]);
    const TopicRecord& shown = Frame().m_currentTopic;
    EXPECT_EQ(shown.doc_titles, (Texts{"résumé.pdf", "README"}));
    EXPECT_EQ(shown.doc_dates_modified, (Texts{stored[2], "20260104000000"}));
}

TEST_F(DocumentsListTest, ARenameWritesNothingWithoutWriteAccessOnAnInheritedRowEmptyOrUnchanged)
{
    const int64_t topic = Map().Topic("Papers");
    const int64_t own = Map().Document("own.txt");
    const int64_t readOnly = Map().Document("others.txt", "body", "txt", "wrr", 2, 2);
    Map().LinkDoc(topic, own);
    Map().LinkDoc(topic, readOnly);
    const int64_t super = Map().Topic("Super");
    Map().ClassLink(super, topic);
    const int64_t inherited = Map().Document("shared.txt");
    Map().LinkDoc(super, inherited, true);
    LogIn(true);
    OpenMainWindow();
    Show(topic);
    ASSERT_EQ(Column(DocumentColumnName), (Texts{"own.txt", "others.txt", "shared.txt"}));
    const Table before = MapRows();

    // F2 starts nothing on a row the user may only read, or an inherited one.
    for (long item : {1L, 2L}) {
        EXPECT_EQ(StartRename(item), nullptr) << "row " << item;
        EXPECT_FALSE(List().m_renaming) << "row " << item;
        EXPECT_TRUE(List().m_selection.empty()) << "row " << item;
    }
    // An edit begun by clicking the label ends through the same checks.
    for (long item : {1L, 2L}) {
        List().SetItemState(item, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        ASSERT_NE(List().EditLabel(item), nullptr) << "row " << item;
        // The caret goes to the end of the name, nothing selected.
        HandlePendingEvents();
        ASSERT_NE(List().GetEditControl(), nullptr);
        long from = -1, to = -1;
        List().GetEditControl()->GetSelection(&from, &to);
        EXPECT_EQ(from, 10) << "row " << item;
        EXPECT_EQ(to, 10) << "row " << item;
        EXPECT_TRUE(List().m_renaming);
        EndRename("renamed.txt");
        EXPECT_FALSE(List().m_renaming);
    }
    // An empty name, and the same name: nothing is written, not even the
    // update date.
    ASSERT_NE(StartRename(0), nullptr);
    EndRename("");
    ASSERT_NE(StartRename(0), nullptr);
    EndRename("own.txt");
    // Escape.
    ASSERT_NE(StartRename(0), nullptr);
    List().GetEditControl()->SetValue("escaped.txt");
    List().EndEditLabel(true);

    EXPECT_EQ(Column(DocumentColumnName), (Texts{"own.txt", "others.txt", "shared.txt"}));
    EXPECT_EQ(RecordTitles(), (Texts{"own.txt", "others.txt", "shared.txt"}));
    EXPECT_EQ(MapRows(), before);
    EXPECT_EQ(Frame().m_currentTopic.doc_titles, (Texts{"own.txt", "others.txt", "shared.txt"}));
}

TEST_F(DocumentsListTest, TheSelectionsRightsAreTheWeakestOfItsRows)
{
    const int64_t topic = Map().Topic("Papers");
    Map().LinkDoc(topic, Map().Document("own.txt"));
    Map().LinkDoc(topic, Map().Document("others.txt", "body", "txt", "wrr", 2, 2));
    LogIn(true);
    OpenMainWindow();
    Show(topic);
    ASSERT_EQ(List().GetItemCount(), 2);
    struct Case {
        std::vector<int64_t> rows;
        bool admin;
        char rights;
    };
    const Case cases[] = {
        {{0}, false, 'w'}, {{1}, false, 'r'}, {{0, 1}, false, 'r'}, {{1, 0}, false, 'r'},
        {{}, false, 'w'},  {{1}, true, 'w'},
    };
    for (const Case& c : cases) {
        g_IsAdmin = c.admin;
        List().m_selection = c.rows;
        EXPECT_EQ(List().SelectionRights(), c.rights)
            << c.rows.size() << " rows, admin " << c.admin;
    }
    g_IsAdmin = false;
    // Others may not even read.
    std::strcpy(List().m_records.at(1).rights, "ww-");
    List().m_selection = {0, 1};
    EXPECT_EQ(List().SelectionRights(), '-');
}

TEST_F(DocumentsListTest, ARenameFollowsItsDocumentThroughARefillAndStopsWhenItIsGone)
{
    const int64_t topic = TopicWith("Papers", {"b.txt", "a.txt", "c.txt"});
    LogIn();
    OpenMainWindow();
    Show(topic);
    const int64_t b = DocumentId("b.txt");

    // Sorted by name while b.txt is being renamed: it moves to row 1.
    ASSERT_NE(StartRename(0), nullptr);
    ClickColumn(DocumentColumnName);
    ASSERT_EQ(RecordTitles(), (Texts{"a.txt", "b.txt", "c.txt"}));
    // The edit field outlives the refill, still on row 0.
    EndRename("bravo.txt");
    EXPECT_EQ(Stored(b).at(0), "bravo.txt");
    EXPECT_EQ(Column(DocumentColumnName), (Texts{"a.txt", "bravo.txt", "c.txt"}));
    EXPECT_EQ(Frame().m_currentTopic.doc_titles, (Texts{"bravo.txt", "a.txt", "c.txt"}));

    // The document is unlinked and the topic shown again during the rename.
    ASSERT_NE(StartRename(1), nullptr);
    Exec("delete from node_doc where id_doc = " + std::to_string(b));
    Show(topic);
    ASSERT_EQ(RecordTitles(), (Texts{"a.txt", "c.txt"}));
    const Table before = MapRows();
    EndRename("gone.txt");
    EXPECT_EQ(MapRows(), before);
    EXPECT_EQ(Column(DocumentColumnName), (Texts{"a.txt", "c.txt"}));
    EXPECT_FALSE(List().m_renaming);
}

TEST_F(DocumentsListTest, ARenameTheStoreRefusesPutsTheOldNameBackAndSaysSo)
{
    const int64_t topic = TopicWith("Papers", {"report.txt"});
    LogIn();
    OpenMainWindow();
    Show(topic);
    RefuseWrites("update", "documents");
    const Table before = MapRows();
    ASSERT_NE(StartRename(0), nullptr);
    WithMessages({{_("The document could not be renamed."), _("Error"), wxICON_ERROR}},
                 [&] { EndRename("summary.txt"); });
    EXPECT_EQ(MapRows(), before);
    EXPECT_EQ(Column(DocumentColumnName), Texts{"report.txt"});
    EXPECT_EQ(Column(DocumentColumnLastUpdate), Texts{Shown("20260104000000")});
    EXPECT_EQ(List().m_records.at(0).title, "report.txt");
    EXPECT_EQ(List().m_records.at(0).date_last_modif, "20260104000000");
    EXPECT_EQ(Frame().m_currentTopic.doc_titles, Texts{"report.txt"});
    EXPECT_EQ(Frame().m_currentTopic.doc_dates_modified, Texts{"20260104000000"});
    EXPECT_FALSE(List().m_renaming);
}

class NotePanelTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        LogIn();
        OpenMainWindow();
        WindowDocument& window = *Frame().m_documentWindow;
        m_editor = window.m_noteEditor;
        m_toolBar = window.m_noteToolBar;
        m_panel = window.m_notePanel;
        // The panel's parent counts the commands that reach it.
        window.m_notebook->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            ++m_reached[event.GetId()];
        });
        window.m_notebook->SetSelection(DocumentPageNotes);
        m_editor->SetValue("some note");
        m_editor->SetFocus();
    }
    int Reached(int id) { return m_reached[id]; }

    wxRichTextCtrl* m_editor = nullptr;
    wxToolBar* m_toolBar = nullptr;
    NotePanel* m_panel = nullptr;
    std::map<int, int> m_reached;
};

// The main window built in the language of the program's catalog.
class NoteToolBarTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        wxLocale::AddCatalogLookupPathPrefix(VELMORA_STAGED_LOCALE_DIR);
        g_AppLocale = &m_locale;
        LogIn();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        g_AppLocale = nullptr;
        delete m_locale;
    }
    wxLocale* m_locale = nullptr;
};

// The tools share the menus' labels: their tips are in the language the
// window is built in and show no mnemonic marks ("Co&uper" shows "Couper").
TEST_F(NoteToolBarTest, ToolTipsAreTranslatedAndShowNoMnemonicMarks)
{
    const struct {
        const char* language;
        Texts tips;
    } cases[] = {
        {"en",
         {"Cut", "Copy", "Paste", "Undo last action", "Redo last action", "Bold", "Italic",
          "Underlined", "Align Left", "Centre", "Align Right", "Unindent", "Indent", "Font"}},
        {"fr",
         {"Couper", "Copier", "Coller", "Annuler la dernière action",
          "Rétablir la dernière action", "Gras", "Italique", "Souligné", "Aligner à gauche",
          "Centrer", "Aligner à droite", "Réduire le retrait", "Augmenter le retrait",
          "Police"}},
    };
    for (const auto& c : cases) {
        SwitchLanguage(c.language);
        OpenMainWindow();
        EXPECT_EQ(ToolTips(Frame().m_documentWindow->m_noteToolBar), c.tips) << c.language;
        delete m_frame;
        m_frame = nullptr;
    }
}

TEST_F(NotePanelTest, ACommandTheEditorDoesNotHandleReachesThePanelsParentOnce)
{
    ASSERT_EQ(wxWindow::FindFocus(), m_editor);
    constexpr int unknown = 4242;
    // From the tool bar, from the editor itself, and sent to the panel.
    Click(m_toolBar, unknown, wxEVT_TOOL);
    EXPECT_EQ(Reached(unknown), 1);
    wxCommandEvent fromEditor(wxEVT_MENU, unknown);
    fromEditor.SetEventObject(m_editor);
    EXPECT_TRUE(m_editor->ProcessWindowEvent(fromEditor));
    EXPECT_EQ(Reached(unknown), 2);
    wxCommandEvent toPanel(wxEVT_MENU, unknown);
    EXPECT_TRUE(m_panel->ProcessWindowEvent(toPanel));
    EXPECT_EQ(Reached(unknown), 3);
    // A command of id 0 is not mistaken for one being forwarded.
    Click(m_toolBar, 0, wxEVT_TOOL);
    EXPECT_EQ(Reached(0), 1);
}

TEST_F(NotePanelTest, ACommandTheFocusedEditorHandlesStaysThere)
{
    ASSERT_EQ(wxWindow::FindFocus(), m_editor);
    m_editor->SelectNone();
    Click(m_toolBar, wxID_SELECTALL, wxEVT_TOOL);
    EXPECT_EQ(m_editor->GetStringSelection(), "some note");
    EXPECT_EQ(Reached(wxID_SELECTALL), 0);

    // Without the focus inside the panel, the command climbs as usual.
    Frame().m_headerPane->m_title->SetFocus();
    m_editor->SelectNone();
    Click(m_toolBar, wxID_SELECTALL, wxEVT_TOOL);
    EXPECT_EQ(m_editor->GetStringSelection(), "");
    EXPECT_EQ(Reached(wxID_SELECTALL), 1);
}

}  // namespace
}  // namespace testsupport
