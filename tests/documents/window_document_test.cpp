// The document window in the real main window: its lock states, how a
// stored note is shown (rich text, plain text, unreadable bytes, a long note
// arriving in pieces) and its pages.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include <chrono>
#include <map>
#include <set>

#include "documents/note_loading.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

class WindowDocumentTest : public MainWindowTest {
protected:
    // The document window and its rich-text note editor, reached through the main window the
    // fixture opened; both are used only after OpenMainWindow.
    WindowDocument& Window() { return *Frame().m_documentWindow; }
    wxRichTextCtrl& Editor() { return *Window().m_noteEditor; }

    // A topic with a note document holding these bytes.
    int64_t NoteTopic(const std::string& name, const std::string& note,
                      const std::string& rights = "wr-", int64_t owner = 1, int64_t group = 1)
    {
        // The topic gets its own rights, owner and group, while the note document below is always
        // written with user 1, group 1 and 'wr-'.
        const int64_t topic = Map().Topic(name, rights, owner, group);
        // The note's title is the topic id, its size is the byte count of the raw note, and its
        // text search stays empty, so the bytes are stored exactly as given.
        const int64_t doc = Map().Insert(
            "insert into documents (user, group_id, rights, doctype, title, data, textsearch, "
            "size) values (1, 1, 'wr-', 'note', " + Map().Quote(std::to_string(topic)) + ", " +
            Map().Quote(note) + ", '', " + std::to_string(note.size()) + ")");
        Map().LinkDoc(topic, doc);
        // Remembers the document id so LockNote can find it; at() throws for a topic not made by
        // NoteTopic.
        m_notes[topic] = doc;
        return topic;
    }
    // Another holder's lock, as the store writes it.
    void LockNote(int64_t topic, int64_t user, const std::string& timestamp)
    {
        // Writes the lock columns straight into the row, so the window sees a lock it did not take
        // itself.
        Exec("update documents set lock_user = " + std::to_string(user) + ", lock_timestamp = " +
             Map().Quote(timestamp) + ", lock_descr = 'Topic editing' where id = " +
             std::to_string(m_notes.at(topic)));
    }
    // A user of exactly that name, made when there is none.
    int64_t User(const std::string& name)
    {
        // BINARY compares byte by byte, so only a row spelled exactly like the name matches.
        const std::string exactly = "select user_id from user where binary name = " + Map().Quote(name);
        // The built-in account's row may spell the name otherwise.
        Exec("update user set name = " + Map().Quote(name) + " where name = " + Map().Quote(name));
        if (Select(exactly).empty())
            Exec("insert into user (name) values (" + Map().Quote(name) + ")");
        // Returns the id of the row found or just inserted.
        return Map().Value(exactly);
    }
    void Show(int64_t topic)
    {
        // The topic is shown inside WithMessages with an empty list.
        WithMessages({}, [&] { Frame().ShowTopic(topic); });
    }
    // Runs the event loop until the note is whole; false after a minute.
    bool WaitForWholeNote()
    {
        // Generous: a loaded machine running the sanitizer build is slow.
        const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
        while (Window().NoteLoadingPending()) {
            if (wxGetLocalTimeMillis() > deadline)
                return false;
            // Yield(true) processes the pending events, which is where the pieces of a long note
            // are added; true also keeps a nested yield from asserting.
            wxTheApp->Yield(true);
        }
        return true;
    }
    Table StoredNotes() { return Select("select id, data, lock_user from documents order by id"); }
    // The main window's menu bar, as its menus will be built.
    void InstallMenuBar()
    {
        // Eight top-level menus in the main window's order; only Edit, Format, Lists and Insert
        // (positions 2 to 5) are handed to the frame, and File and Display (0 and 1) are checked
        // as menus that stay enabled.
        auto* bar = new wxMenuBar;
        wxMenu* menus[8];
        const char* titles[] = {"&File",   "&Display", "&Edit",   "F&ormat",
                                "&Lists",  "&Insert",  "A&dmin.", "&Help"};
        for (int i = 0; i < 8; ++i)
            bar->Append(menus[i] = new wxMenu, titles[i]);
        Frame().SetMenuBar(bar);
        Frame().m_menuBar = bar;
        Frame().m_editMenu = menus[2];
        Frame().m_formatMenu = menus[3];
        Frame().m_listsMenu = menus[4];
        Frame().m_insertMenu = menus[5];
    }
    // IsEnabledTop takes a position, so the menu is first looked up by pointer among the bar's
    // menus.
    bool MenuEnabled(wxMenu* menu)
    {
        wxMenuBar* bar = Frame().m_menuBar;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            if (bar->GetMenu(i) == menu)
                return bar->IsEnabledTop(i);
        // A menu not in the bar fails the test and counts as disabled.
        ADD_FAILURE() << "menu not in the menu bar";
        return false;
    }
    // Lines of text, one paragraph each.
    static std::string Lines(int count, const std::string& prefix)
    {
        // Paragraphs are joined by "\n" with none after the last; Lines(2, "p ") gives "p 0 the
        // quick…\np 1 the quick…".
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? "\n" : "") + prefix + std::to_string(i) +
                    " the quick brown fox jumps over the lazy dog, again and again and again";
        return text;
    }
    // The text as rich-text XML, the way the editor writes a note.
    static std::string AsRichText(const std::string& text)
    {
        wxRichTextBuffer buffer;
        // Emptied first so the saved XML holds just the paragraphs added next, one per line of the
        // text.
        buffer.DeleteChildren();
        buffer.AddParagraphs(wxString::FromUTF8(text));
        wxStringOutputStream out;
        wxRichTextXMLHandler handler;
        // The XML handler writes the buffer as rich-text XML, which starts with the "<?xml"
        // declaration the window looks for.
        EXPECT_TRUE(handler.SaveFile(&buffer, out));
        return out.GetString().utf8_string();
    }

    std::map<int64_t, int64_t> m_notes;  // topic -> note document
};

TEST_F(WindowDocumentTest, ShowsWhoHoldsTheLockAndWhatTheUserMayDo)
{
    // The first cases only hold if the window takes the user's name from the same value as
    // User(g_UserName).
    LogIn();
    // "&" in the name is no mnemonic.
    const int64_t ann = User("ann & co");
    const int64_t own = User(g_UserName);
    ASSERT_NE(ann, own);
    struct Case {
        const char* what;
        std::string timestamp;
        int64_t holder;
        bool admin;
        bool multiUser;
        std::string rights;
        // Expected:
        bool editShown, editEnabled, unlockShown, labelShown, uploadEnabled;
    };
    // A lock counts only when its time has at least 3 characters: "12" shows nothing, "123" from
    // another holder hides Edit and shows the label to a user or Unlock to an administrator, and
    // the user's own lock looks unlocked.
    const Case cases[] = {
        {"a lock time of 2 characters is no lock", "12", ann, false, false, "wr-",
         true, true, false, false, true},
        {"3 characters, another holder, a user", "123", ann, false, false, "wr-",
         false, false, false, true, true},
        {"3 characters, another holder, an administrator", "123", ann, true, false, "wr-",
         false, false, true, false, true},
        {"the user's own name", "20260101000000", own, false, false, "wr-",
         true, true, false, false, true},
        {"a read-only topic on a multi-user login", "", 0, false, true, "rrr",
         true, false, false, false, false},
    };
    OpenMainWindow();
    InstallMenuBar();
    // Menus are enabled before the topics are shown, so the later checks prove that showing a
    // topic turns them off.
    Window().EnableEditMenus(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On a multi-user login the topic belongs to owner and group 2, so its 'rrr' rights are
        // all that apply to the user.
        const int64_t topic =
            NoteTopic("Topic " + std::to_string(n++), "a note", c.rights, c.multiUser ? 2 : 1,
                      c.multiUser ? 2 : 1);
        // A holder of 0 means the case writes no lock at all.
        if (c.holder)
            LockNote(topic, c.holder, c.timestamp);
        g_SingleUser = !c.multiUser;
        g_IsAdmin = c.admin;
        Show(topic);
        ASSERT_EQ(g_CurrentTopicId, topic);
        EXPECT_EQ(Window().m_editButton->IsShown(), c.editShown);
        EXPECT_EQ(Window().m_editButton->IsEnabled(), c.editEnabled);
        EXPECT_EQ(Window().m_okButton->IsShown(), c.editShown);
        EXPECT_EQ(Window().m_cancelButton->IsShown(), c.editShown);
        // OK and Cancel may be shown, but they are never enabled while a topic is only being
        // viewed.
        EXPECT_FALSE(Window().m_okButton->IsEnabled());
        EXPECT_FALSE(Window().m_cancelButton->IsEnabled());
        EXPECT_EQ(Window().m_unlockButton->IsShown(), c.unlockShown);
        EXPECT_EQ(Window().m_lockLabel->IsShown(), c.labelShown);
        if (c.labelShown) {
            // The "&" stays literal in the label text, so the name is not turned into a mnemonic.
            EXPECT_EQ(Window().m_lockLabel->GetLabelText().utf8_string(),
                      "This topic is being edited by ann & co");
        }
        EXPECT_EQ(Window().m_uploadButton->IsEnabled(), c.uploadEnabled);
        EXPECT_FALSE(Editor().IsEditable());
        EXPECT_EQ(Editor().GetValue(), "a note");
        for (wxMenu* menu : {Frame().m_editMenu, Frame().m_formatMenu, Frame().m_listsMenu,
                             Frame().m_insertMenu})
            EXPECT_FALSE(MenuEnabled(menu));
        if (c.labelShown) {
            EXPECT_TRUE(SaveScreenshot(m_frame, "document_window_locked"));
        }
    }
    // Exactly the first three cases lock with ann, including the 2-character one, so a count of 3
    // means every such lock is still in the store.
    EXPECT_EQ(Select("select count(*) from documents where lock_user = " + std::to_string(ann)),
              (Table{{"3"}}))
        << "showing a topic takes no lock and frees none";
}

TEST_F(WindowDocumentTest, TheOrphansHolderTakesNoUploadAndTheMenusFollowTheEditMode)
{
    LogIn();
    OpenMainWindow();
    InstallMenuBar();
    // The orphans node has no note document, yet Edit stays enabled while Upload does not.
    Show(NodeIdOrphans);
    ASSERT_EQ(g_CurrentTopicId, NodeIdOrphans);
    EXPECT_TRUE(Window().m_editButton->IsEnabled());
    EXPECT_FALSE(Window().m_uploadButton->IsEnabled());

    Window().EnableEditMenus(true);
    for (wxMenu* menu : {Frame().m_editMenu, Frame().m_formatMenu, Frame().m_listsMenu,
                         Frame().m_insertMenu})
        EXPECT_TRUE(MenuEnabled(menu));
    EXPECT_TRUE(MenuEnabled(Frame().m_menuBar->GetMenu(0))) << "\"&File\" stays";
    // Turning edit mode off affects only the four editing menus; File and Display are checked as
    // staying enabled.
    Window().EnableEditMenus(false);
    EXPECT_FALSE(MenuEnabled(Frame().m_editMenu));
    EXPECT_TRUE(MenuEnabled(Frame().m_menuBar->GetMenu(1))) << "\"&Display\" stays";
}

TEST_F(WindowDocumentTest, ShowsRichTextOnlyAfterTheExactDeclarationAndWhatCanBeReadOfBadNotes)
{
    const std::string rich = AsRichText("Rich \xC3\xA9t\xC3\xA9\nsecond");
    ASSERT_EQ(rich.compare(0, 5, "<?xml"), 0);
    struct Case {
        const char* what;
        std::string note;
        wxString shown;
    };
    // Rich text is parsed only when the note begins exactly with a lowercase "<?xml"; a leading
    // blank, upper case, a cut-short declaration or XML that fails to parse is shown as the raw
    // bytes decoded as UTF-8.
    const Case cases[] = {
        {"rich text", rich, wxString::FromUTF8("Rich \xC3\xA9t\xC3\xA9\nsecond")},
        {"a blank before the declaration", " " + rich, wxString::FromUTF8(" " + rich)},
        {"the declaration in upper case", "<?XML" + rich.substr(5),
         wxString::FromUTF8("<?XML" + rich.substr(5))},
        {"plain text beyond ASCII", "Gr\xC3\xB6\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8C\x8D\nline",
         wxString::FromUTF8("Gr\xC3\xB6\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8C\x8D\nline")},
        {"invalid UTF-8", "ab\xFF\xC3 cd\xE6\x9D", wxString(L"ab\uFFFD\uFFFD cd\uFFFD\uFFFD")},
        {"broken rich text", "<?xml version=\"1.0\"?><richtext><paragraph>cut sh",
         "<?xml version=\"1.0\"?><richtext><paragraph>cut sh"},
        {"broken rich text with invalid UTF-8", "<?xml version=\"1.0\"?><a>\xFF</b>",
         wxString(L"<?xml version=\"1.0\"?><a>\uFFFD</b>")},
        {"a declaration cut short", "<?xm", "<?xm"},
        {"line ends of other systems and a last line end", "one\r\ntwo\rthree\n",
         "one\ntwo\nthree\n"},
        {"an empty note", "", ""},
    };
    // The notes are stored before logging in, so the snapshot below covers all of them.
    std::vector<int64_t> topics;
    for (const Case& c : cases)
        topics.push_back(NoteTopic(c.what, c.note));
    LogIn();
    OpenMainWindow();
    const Table stored = StoredNotes();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Show(topics[i]);
        // Short notes are loaded at once, with nothing left pending after Show returns.
        EXPECT_FALSE(Window().NoteLoadingPending());
        EXPECT_EQ(Editor().GetValue().utf8_string(), cases[i].shown.utf8_string());
        EXPECT_FALSE(Editor().IsModified());
        EXPECT_TRUE(Window().m_editButton->IsEnabled());
        // Each shown note leaves the caret at the start with no selection and the editor
        // unmodified.
        EXPECT_EQ(Editor().GetInsertionPoint(), 0);
        EXPECT_FALSE(Editor().HasSelection());
    }
    EXPECT_EQ(StoredNotes(), stored) << "showing notes stores nothing";

    // Without reloading, the editor keeps its text while the rest is redone.
    Editor().SetValue("typed");
    // False means no reload, so the editor's unsaved text survives while the rest of the window is
    // refreshed.
    Window().LoadCurrentTopic(false);
    EXPECT_EQ(Editor().GetValue(), "typed");
}

TEST_F(WindowDocumentTest, ALongNoteArrivesInPiecesAndFinishingMakesItWhole)
{
    // 3000 paragraphs is enough for the window to add the note in pieces over several event-loop
    // passes.
    const std::string plain = Lines(3000, "plain ");
    const std::string rich = AsRichText(Lines(3000, "rich "));
    const int64_t plainTopic = NoteTopic("Long plain", plain);
    const int64_t richTopic = NoteTopic("Long rich", rich);
    const int64_t shortTopic = NoteTopic("Short", "short note");
    LogIn();
    OpenMainWindow();
    const Table stored = StoredNotes();

    Show(plainTopic);
    EXPECT_TRUE(Window().NoteLoadingPending());
    // Edit stays disabled until the last piece is in, so editing never starts on part of a note.
    EXPECT_FALSE(Window().m_editButton->IsEnabled()) << "\"Edit\" waits for the whole note";
    // Count the paragraphs the editor holds between events.
    std::set<size_t> seen;
    // Generous: a loaded machine running the sanitizer build is slow.
    const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
    while (Window().NoteLoadingPending() && wxGetLocalTimeMillis() < deadline) {
        wxTheApp->Yield(true);
        // Each pass records the paragraph count; more than 10 different counts shows the text grew
        // in steps rather than at once.
        seen.insert(Editor().GetBuffer().GetChildCount());
        // Adding pieces must not mark the editor modified, or a half-loaded note would count as an
        // edit.
        EXPECT_FALSE(Editor().IsModified());
    }
    EXPECT_GT(seen.size(), 10u) << "the note came in pieces";
    EXPECT_FALSE(Window().NoteLoadingPending());
    EXPECT_EQ(Editor().GetValue(), wxString::FromUTF8(plain));
    EXPECT_TRUE(Window().m_editButton->IsEnabled());

    // The same note shown again (as "Edit" and "Refresh" do) stays as it is.
    Show(plainTopic);
    EXPECT_FALSE(Window().NoteLoadingPending());
    EXPECT_EQ(Editor().GetValue(), wxString::FromUTF8(plain));

    // Another topic drops what is left of the note before it.
    Show(richTopic);
    EXPECT_TRUE(Window().NoteLoadingPending());
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    Show(shortTopic);
    EXPECT_FALSE(Window().NoteLoadingPending());
    EXPECT_EQ(Editor().GetValue(), "short note");
    // The dropped note's reading ends within about the time a reading of
    // it takes here; what it hands over then finds itself dropped.
    const auto readStart = std::chrono::steady_clock::now();
    // Reading the same rich note here measures how long one reading takes; waiting twice that plus
    // 100 ms, while yielding, gives any late hand-over of the dropped note time to be processed.
    ReadNote(rich);
    const auto settled = std::chrono::steady_clock::now() +
                         2 * (std::chrono::steady_clock::now() - readStart) +
                         std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < settled) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    // Asserted because any later check would be meaningless if dropped pieces could still reach
    // the editor.
    ASSERT_EQ(Editor().GetValue(), "short note") << "a piece of the dropped long note is shown";

    // Rich text, finished at once, even while it is still being read.
    Show(richTopic);
    EXPECT_TRUE(Window().NoteLoadingPending());
    // FinishNoteLoading completes the note right away, even while it is still being read.
    Window().FinishNoteLoading();
    EXPECT_FALSE(Window().NoteLoadingPending());
    EXPECT_EQ(Editor().GetValue(), wxString::FromUTF8(Lines(3000, "rich ")));
    EXPECT_FALSE(Editor().IsModified());
    EXPECT_TRUE(Window().m_editButton->IsEnabled());
    ASSERT_TRUE(WaitForWholeNote());
    // After finishing and waiting, extra passes let any late piece arrive; a count of exactly 3000
    // paragraphs shows that none was added twice.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    EXPECT_EQ(Editor().GetBuffer().GetChildCount(), 3000u) << "nothing arrives twice";

    // A piece of the note and then a topic shown again before the rest.
    Show(richTopic);
    // One pass adds part of the rich note; then the plain topic replaces it, and finishing must
    // show the whole plain note with nothing of the rich one.
    wxTheApp->Yield(true);
    Show(plainTopic);
    Window().FinishNoteLoading();
    EXPECT_EQ(Editor().GetValue(), wxString::FromUTF8(plain));
    EXPECT_EQ(StoredNotes(), stored) << "showing notes stores nothing";
}

TEST_F(WindowDocumentTest, KeepsThePageShownAcrossTopicsAndShowsEachPage)
{
    // A topic with a rich note, a linked document and a property, so each of the three pages has
    // content for its screenshot.
    const int64_t first = NoteTopic("First", AsRichText("A note with\nthree\nparagraphs"));
    const int64_t second = NoteTopic("Second", "plain");
    Map().LinkDoc(first, Map().Document("report.pdf"));
    Map().Property(first, "General", "colour", "blue");
    LogIn();
    OpenMainWindow();
    Show(first);
    EXPECT_EQ(Window().m_notebook->GetPageCount(), 3u);
    const char* names[] = {"document_window_notes", "document_window_documents",
                           "document_window_properties"};
    for (int page : {DocumentPageNotes, DocumentPageDocuments, DocumentPageProperties}) {
        Window().m_notebook->SetSelection(page);
        // Screenshot names are looked up by the page constant itself.
        EXPECT_TRUE(SaveScreenshot(m_frame, names[page]));
    }
    // Going through the pages in reverse shows that each page stays selected across a change of
    // topic and back again.
    for (int page : {DocumentPageProperties, DocumentPageDocuments, DocumentPageNotes}) {
        Window().m_notebook->SetSelection(page);
        Show(second);
        EXPECT_EQ(Window().m_notebook->GetSelection(), page);
        Show(first);
        EXPECT_EQ(Window().m_notebook->GetSelection(), page);
    }
}

}  // namespace
}  // namespace testsupport
