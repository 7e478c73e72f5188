// The note's formatting, list, insertion and printing commands, run from the
// main window's menu ids on a note in edit mode, and links clicked in it.
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/prntbase.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <fstream>

#include "dialog_expectations.h"
#include "documents/document_opening.h"
#include "documents/note_formatting.h"
#include "edit_cycle_fixture.h"
#include "rich_text_fixture.h"
#include "shell/globals.h"
#include "shell/platform/folders.h"
#include "shell/rich_text_services.h"

namespace testsupport {
namespace {

// The text-entry box: checks its texts and answers.
class ExpectTextEntry : public wxExpectModalBase<wxTextEntryDialog, ExpectTextEntry> {
public:
    // Keeps the text that OnInvoked types into the box; an empty answer is how the link test
    // checks that nothing gets inserted.
    explicit ExpectTextEntry(const wxString& answer) : m_answer(answer) {}

protected:
    // Runs in place of the modal box. It checks the title, puts the answer into the box and
    // returns wxID_OK as if the user accepted, so the command reads m_answer back from the dialog.
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Insert URL");
        dialog->SetValue(m_answer);
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "the URL box"; }

private:
    wxString m_answer;
};

// Expects a file open dialog and answers it with m_path through ChooseFile. The optional folder
// lets the image test see where the chooser starts on each opening.
class PickFile : public wxExpectModalBase<wxFileDialog, PickFile> {
public:
    // Checks the folder the chooser opens on, unless it is empty.
    explicit PickFile(const wxString& path, const wxString& folder = wxString())
        : m_path(path), m_folder(folder)
    {
    }

protected:
    // The wxFD_OPEN check fails the test if a save dialog is shown instead; the folder is compared
    // only when the test gave one.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
        if (!m_folder.empty()) {
            EXPECT_EQ(dialog->GetDirectory(), m_folder) << "the folder the chooser opens on";
        }
        return ChooseFile(dialog, m_path);
    }
    wxString GetDefaultDescription() const override { return "the image file chooser"; }

private:
    wxString m_path;
    wxString m_folder;
};

class NoteFormattingTest : public EditCycleTest {
protected:
    // The base setup runs first. Clearing g_ImageFolder gives every test the same start, with no
    // folder remembered from an earlier image pick.
    void SetUp() override
    {
        EditCycleTest::SetUp();
        g_ImageFolder.clear();
        // What the application object owns: its list styles, its printing.
        InstallRichTextServices(m_sheet, m_printing);
    }
    // Resets the services to an empty set after the base teardown, so later tests do not reach the
    // sheet and printing objects that m_sheet and m_printing free along with this fixture.
    void TearDown() override
    {
        EditCycleTest::TearDown();
        SetRichTextServices({});
    }

    // A topic with a note of two paragraphs, shown and in edit mode.
    int64_t EditSmallNote(const std::string& name = "Small")
    {
        // Positions in this note: "First line" is 0 to 9, the newline is 10 and "Second line" is
        // 11 to 21. Position 3 lies in the first paragraph and 13 in the second, as the tests
        // below use.
        const int64_t topic = Map().Topic(name);
        SeedNote(topic, "First line\nSecond line");
        ShowTopic(topic);
        PressEdit();
        EXPECT_TRUE(InEditMode());
        return topic;
    }

    // Fires a wxEVT_MENU with this id at the main frame, so each command goes through the same
    // handlers as a menu choice.
    void Command(int id) { Click(m_frame, id, wxEVT_MENU); }

    // The paragraph attributes at a position.
    wxRichTextAttr At(long position)
    {
        // If GetStyle fails, the test fails but the default attributes are still returned, so the
        // caller's comparison reports a default value.
        wxRichTextAttr attributes;
        EXPECT_TRUE(Editor().GetStyle(position, attributes));
        return attributes;
    }
    void SetParagraph(long position, const wxRichTextAttr& attributes)
    {
        // A range of one position: paragraph attributes such as indent and spacing then apply to
        // the whole paragraph holding it.
        Editor().SetStyle(wxRichTextRange(position, position), attributes);
    }

    std::unique_ptr<wxRichTextStyleSheet> m_sheet;
    std::unique_ptr<wxRichTextPrinting> m_printing;
};

TEST_F(NoteFormattingTest, ParagraphCommandsChangeTheParagraphAtTheCaret)
{
    EditSmallNote();
    // Each case holds a command, the attribute flag it changes, the value set on both paragraphs
    // first and the value expected after it in the caret's paragraph. For example, "unindent at
    // 250" expects 150 and "indent at 30" expects 130, so the step is 100, and unindenting at 50
    // or at 0 stops at 0.
    struct Case {
        const char* what;
        int command;
        long flag;
        int before;
        int after;
    };
    const Case cases[] = {
        {"unindent at 50", wxID_UNINDENT, wxTEXT_ATTR_LEFT_INDENT, 50, 0},
        {"unindent at 0", wxID_UNINDENT, wxTEXT_ATTR_LEFT_INDENT, 0, 0},
        {"unindent at 250", wxID_UNINDENT, wxTEXT_ATTR_LEFT_INDENT, 250, 150},
        {"indent at 30", wxID_INDENT, wxTEXT_ATTR_LEFT_INDENT, 30, 130},
        {"more spacing at 10", 6, wxTEXT_ATTR_PARA_SPACING_AFTER, 10, 30},
        {"less spacing at 10", 7, wxTEXT_ATTR_PARA_SPACING_AFTER, 10, 10},
        {"less spacing at 20", 7, wxTEXT_ATTR_PARA_SPACING_AFTER, 20, 0},
        {"normal line spacing", 10, wxTEXT_ATTR_LINE_SPACING, 20, 0},
        {"1.5 line spacing", 8, wxTEXT_ATTR_LINE_SPACING, 0, 15},
        {"double line spacing", 9, wxTEXT_ATTR_LINE_SPACING, 15, 20},
    };
    // Reads the single property that flag names; the left indent is cast to int so all three
    // branches return the same type.
    auto value = [](const wxRichTextAttr& a, long flag) {
        if (flag == wxTEXT_ATTR_LEFT_INDENT)
            return static_cast<int>(a.GetLeftIndent());
        if (flag == wxTEXT_ATTR_PARA_SPACING_AFTER)
            return a.GetParagraphSpacingAfter();
        return a.GetLineSpacing();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxRichTextAttr start;
        if (c.flag == wxTEXT_ATTR_LEFT_INDENT)
            start.SetLeftIndent(c.before, 0);
        else if (c.flag == wxTEXT_ATTR_PARA_SPACING_AFTER)
            start.SetParagraphSpacingAfter(c.before);
        else
            start.SetLineSpacing(c.before);
        // SetFlags narrows the style to the one property under test, so SetStyle leaves the
        // paragraphs' other attributes as they are.
        start.SetFlags(c.flag);
        // Both paragraphs get the starting value, so the check on position 13 shows that the
        // command left the second paragraph alone.
        SetParagraph(3, start);
        SetParagraph(13, start);
        // Clears any selection left by the previous case, so the command acts on the paragraph at
        // the caret only.
        Editor().SelectNone();
        Editor().SetInsertionPoint(3);
        EXPECT_EQ(value(At(3), c.flag), c.before) << "set up";
        Command(c.command);
        EXPECT_EQ(value(At(3), c.flag), c.after) << "the paragraph at the caret";
        EXPECT_EQ(value(At(13), c.flag), c.before) << "the other paragraph";
    }
}

TEST_F(NoteFormattingTest, CharacterAndListCommandsActOnTheSelection)
{
    EditSmallNote();
    // Selects "First", 0 to 5, so position 7 in "line" stays outside the selection.
    Editor().SetSelection(0, 5);
    Command(wxID_BOLD);
    EXPECT_TRUE(Editor().IsSelectionBold());
    EXPECT_NE(At(7).GetFontWeight(), wxFONTWEIGHT_BOLD) << "outside the selection";
    Command(wxID_BOLD);
    EXPECT_FALSE(Editor().IsSelectionBold()) << "bold toggles";
    Command(wxID_ITALIC);
    EXPECT_TRUE(Editor().IsSelectionItalics());
    Command(wxID_JUSTIFY_CENTER);
    EXPECT_EQ(At(2).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);

    // Selects the whole note so each list command reaches both paragraphs, checked at 2 and at 14.
    Editor().SetSelection(0, Editor().GetLastPosition());
    struct Case {
        int command;
        const char* style;
    };
    // The cases run in order, so each one also checks that a new list style replaces the one
    // before. The last case, with an empty name, expects the list style to be removed.
    for (const Case& c : {Case{11, "Numbered List 1"}, Case{13, "Bullet List 1"}, Case{17, ""}}) {
        Command(c.command);
        EXPECT_EQ(At(2).GetListStyleName(), c.style) << c.command;
        EXPECT_EQ(At(14).GetListStyleName(), c.style) << c.command;
    }
    // What "Bullets and Numbering" applies once a style was picked.
    Frame().m_documentWindow->ApplyListStyle(m_sheet->FindListStyle("Numbered List 1"));
    EXPECT_EQ(At(2).GetListStyleName(), "Numbered List 1");
}

TEST_F(NoteFormattingTest, FormattingResultsApplyToTheSelectionOrTheWholeNote)
{
    EditSmallNote();
    WindowDocument& doc = *Frame().m_documentWindow;
    wxRichTextAttr italic;
    italic.SetFontStyle(wxFONTSTYLE_ITALIC);
    // No selection is set here, so the italic is expected across the whole note, from position 1
    // to 20.
    doc.ApplyFormatting(italic, wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    EXPECT_EQ(At(1).GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(At(20).GetFontStyle(), wxFONTSTYLE_ITALIC) << "without a selection: the whole note";

    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    Editor().SetSelection(11, 17);
    doc.ApplyFormatting(bold, wxRICHTEXT_SETSTYLE_WITH_UNDO);
    EXPECT_EQ(At(12).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(At(1).GetFontWeight(), wxFONTWEIGHT_BOLD);

    // A symbol in a font of its own: only the face changes.
    Editor().SelectNone();
    Editor().SetInsertionPoint(0);
    // Inserts the arrow at the caret in its own face. Position 0 must take the new face and keep
    // the italic applied earlier to the whole note, while position 1 keeps its old face.
    doc.WriteSymbol(wxString(wxUniChar(0x2192)), "DejaVu Sans Mono", false);
    EXPECT_TRUE(Editor().GetValue().StartsWith(wxString(wxUniChar(0x2192)) + "First"));
    EXPECT_EQ(At(0).GetFontFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(At(0).GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_NE(At(1).GetFontFaceName(), "DejaVu Sans Mono");
}

TEST_F(NoteFormattingTest, FormattingToolsAreEnabledWhileTextIsSelected)
{
    const int64_t topic = Map().Topic("Tools");
    SeedNote(topic, "Some words");
    ShowTopic(topic);
    WindowDocument& doc = *Frame().m_documentWindow;
    // The tool bar asks the document window, the menu bar the main window.
    auto answer = [&](wxWindow& asked, int id) {
        wxUpdateUIEvent event(id);
        asked.ProcessWindowEvent(event);
        // "unanswered" means no handler called Enable on the event, which is what is expected
        // outside edit mode.
        return event.GetSetEnabled() ? (event.GetEnabled() ? "enabled" : "disabled") : "unanswered";
    };
    for (int id : {2, 1666, 1})
        EXPECT_STREQ(answer(doc, id), "unanswered") << id << " outside edit mode";
    PressEdit();
    for (int id : {2, 1666, 1}) {
        Editor().SelectNone();
        EXPECT_STREQ(answer(doc, id), "disabled") << id;
        Editor().SetSelection(0, 4);
        EXPECT_STREQ(answer(doc, id), "enabled") << id;
    }
    for (int id : {2, 1666}) {
        Editor().SelectNone();
        EXPECT_STREQ(answer(Frame(), id), "disabled") << id << " in the menu bar";
        Editor().SetSelection(0, 4);
        EXPECT_STREQ(answer(Frame(), id), "enabled") << id << " in the menu bar";
    }

    // The tool bar's "Bold" climbs from the note panel to the main window once.
    Editor().SetFocus();
    Editor().SetSelection(0, 4);
    // The click starts at the tool bar, so the bold only happens if the event climbs to a handler.
    // Since bold toggles, a click handled twice would leave the selection not bold;
    // IsSelectionBold therefore also shows it was handled exactly once.
    wxCommandEvent click(wxEVT_TOOL, wxID_BOLD);
    click.SetEventObject(doc.m_noteToolBar);
    doc.m_noteToolBar->ProcessWindowEvent(click);
    EXPECT_TRUE(Editor().IsSelectionBold());
}

TEST_F(NoteFormattingTest, AnInsertedLinkSurvivesSavingAndShowingTheTopicAgain)
{
    const int64_t topic = EditSmallNote("Links");
    Editor().SetInsertionPointEnd();
    {
        ExpectTextEntry empty("");
        wxTEST_DIALOG(Command(4), empty);
    }
    EXPECT_EQ(Editor().GetValue(), "First line\nSecond line") << "an empty answer inserts nothing";
    {
        ExpectTextEntry address("https://example.org/a?b=1");
        wxTEST_DIALOG(Command(4), address);
    }
    // The address goes in as text right after "Second line", at positions 22 onward.
    EXPECT_EQ(Editor().GetValue(), "First line\nSecond linehttps://example.org/a?b=1");
    PressOk();
    // The stored rich text data must carry the address, not just the plain text column.
    EXPECT_NE(NoteColumn(topic, "data").find("https://example.org/a?b=1"), std::string::npos);

    ShowTopic(Map().Topic("Elsewhere"));
    ShowTopic(topic);
    // Position 25 lies inside the address. Reading it after showing another topic and coming back
    // checks that the URL, blue colour and underline all came back from the store.
    const wxRichTextAttr link = At(25);
    EXPECT_TRUE(link.HasURL());
    EXPECT_EQ(link.GetURL(), "https://example.org/a?b=1");
    EXPECT_EQ(link.GetTextColour(), *wxBLUE);
    EXPECT_TRUE(link.GetFontUnderlined());
}

TEST_F(NoteFormattingTest, AnImageFromAFileLandsAtTheCaretAndAnythingElseIsRefused)
{
    EditSmallNote("Pictures");
    namespace fs = std::filesystem;
    // The chooser opens on the home folder first, then where a file was
    // last chosen in it.
    const wxString home = wxString::FromUTF8(Home());
    // Makes the fixture's home the chooser's first folder; it is reset after the three openings.
    OverrideHomeFolder(home);
    fs::create_directories(fs::path(Home()) / "pictures");
    const wxString picture = wxString::FromUTF8((fs::path(Home()) / "pictures" / "dot.png").string());
    const wxString text = wxString::FromUTF8((fs::path(Home()) / "words.png").string());
    ASSERT_TRUE(wxImage(4, 3).SaveFile(picture, wxBITMAP_TYPE_PNG));
    // A .png name holding plain text, so the name alone cannot make the file acceptable.
    std::ofstream(text.utf8_string()) << "no picture here";

    // Recorded so the refusal can be shown to add nothing, and the picture to add exactly one
    // position.
    const long length = Editor().GetLastPosition();
    Editor().SetInsertionPoint(5);
    // The message box is expected after the chooser, in the order the two dialogs appear.
    wxTEST_DIALOG(Command(5), PickFile(text, home),
                  ExpectMessageBox("This file is not an image that can be inserted:\n" + text,
                                   "Image from file"));
    EXPECT_EQ(Editor().GetLastPosition(), length) << "nothing inserted";

    Editor().SetInsertionPoint(5);
    {
        PickFile pick(picture, home);
        wxTEST_DIALOG(Command(5), pick);
    }
    {
        // This opening is checked only for its folder, the one holding the picture chosen just
        // before. The length check after it expects one added position in all, so this opening
        // adds nothing.
        PickFile again(wxEmptyString, wxPathOnly(picture));
        wxTEST_DIALOG(Command(5), again);
    }
    OverrideHomeFolder("");
    EXPECT_EQ(Editor().GetLastPosition(), length + 1);
    // The leaf object at position 5 must be the image itself, which shows it went in at the caret
    // and not at the end.
    auto* image = dynamic_cast<wxRichTextImage*>(Editor().GetFocusObject()->GetLeafObjectAtPosition(5));
    ASSERT_NE(image, nullptr) << "the picture is at the caret";
    EXPECT_EQ(image->GetImageBlock().GetImageType(), wxBITMAP_TYPE_PNG);
}

TEST_F(NoteFormattingTest, OnlyWebAndMailAddressesOpenFromANote)
{
    // The stubs below capture the local vectors, so the saved launcher is put back before those
    // vectors go out of scope.
    const DocumentLauncher saved = CurrentDocumentLauncher();
    std::vector<wxString> browsed, refused;
    CurrentDocumentLauncher().openInBrowser = [&](const wxString& a) {
        browsed.push_back(a);
        return true;
    };
    CurrentDocumentLauncher().showError = [&](const wxString& message, const wxString&) {
        refused.push_back(message);
    };
    const int64_t topic = Map().Topic("Addresses");
    ShowTopic(topic);
    // The cases show that the scheme check ignores case, that ftp and mailto open while sftp and
    // file do not, and that an empty address is refused.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org", true},         {"https://example.org/x", true},
        {"HTTPS://EXAMPLE.ORG", true},        {"ftp://files.example.org/a", true},
        {"mailto:ann@example.org", true},     {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},       {"word", false},
        {"sftp://example.org", false},        {"", false},
    };
    for (const auto& [address, opens] : cases) {
        browsed.clear();
        refused.clear();
        // As the editor sends a click on a link: it climbs to the main window.
        wxTextUrlEvent click(IdNoteEditor, wxMouseEvent(wxEVT_LEFT_UP), 0, 1);
        click.SetString(address);
        click.SetEventObject(&Editor());
        Editor().ProcessWindowEvent(click);
        // An address that opens reaches openInBrowser once and unchanged; a refused one reaches
        // showError once and never the browser. IsBrowsableAddress must agree with the click in
        // every case.
        EXPECT_EQ(browsed, opens ? std::vector<wxString>{address} : std::vector<wxString>{})
            << address;
        EXPECT_EQ(refused.size(), opens ? 0u : 1u) << address;
        EXPECT_EQ(IsBrowsableAddress(address), opens) << address;
    }
    CurrentDocumentLauncher() = saved;
}

TEST_F(NoteFormattingTest, PrintPreviewShowsTheNoteHeadedWithTheTopicsName)
{
    const int64_t topic = Map().Topic("Meeting notes");
    // Eighty lines, so the preview has pages to show.
    std::string note;
    for (int i = 0; i < 80; ++i)
        note += "Line " + std::to_string(i) + " of the minutes\n";
    SeedNote(topic, note);
    ShowTopic(topic);
    Command(wxID_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    // Searches the top-level windows for the preview frame; if there are several, the last match
    // wins.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window))
            preview = frame;
    ASSERT_NE(preview, nullptr) << "no preview window";
    EXPECT_EQ(preview->GetTitle(), "Meeting notes Preview");
    // The preview must also put the topic's name into the centre header of the printing object the
    // fixture installed.
    EXPECT_EQ(m_printing->GetHeaderText(wxRICHTEXT_PAGE_EVEN, wxRICHTEXT_PAGE_CENTRE),
              "Meeting notes");
    wxPrintPreviewBase* pages = nullptr;
    // The page count and state are reached through the preview's control bar.
    for (wxWindow* child : preview->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
            pages = bar->GetPrintPreview();
    ASSERT_NE(pages, nullptr);
    EXPECT_GE(pages->GetMaxPage(), 1);
    EXPECT_TRUE(pages->IsOk());
    // A fixed size gives the screenshot stable dimensions, and wxYield lets layout and painting
    // happen before the capture.
    preview->SetSize(700, 800);
    wxYield();
    EXPECT_TRUE(SaveScreenshot(preview, "note_print_preview"));
    // Forces the close, then handles pending events so the preview window is gone before the next
    // test.
    preview->Close(true);
    HandlePendingEvents();
}

}  // namespace
}  // namespace testsupport
