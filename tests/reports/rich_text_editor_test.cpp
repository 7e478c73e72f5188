// The rich-text part editor as a real window under Xvfb: its commands on a
// short text, its dialogs answered as a user would, its context menu in
// both modes, and the conversion of a part to rich-text XML. Mode 1 reads
// a stand-in of the report editor frame.
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyledlg.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/toolbar.h>

#include <fstream>

#include "dialog_expectations.h"
#include "dialog_testing.h"
#include "reports/report_fields.h"
#include "reports/rich_text_editor.h"
#include "rich_text_fixture.h"
#include "shell/globals.h"
#include "shell/rich_text_services.h"
#include "temp_dir.h"

using testsupport::TempDir;

namespace {

// What a report editor frame shows the part editor.
class StandInFrame : public ReportEditorView {
public:
    // Each override returns the matching public field as it stands. Tests set these fields
    // directly to choose what the editor sees.
    std::vector<std::string> CurrentPropertyEntries() const override { return entries; }
    int CurrentPart() const override { return part; }
    wxString SelectedSectionLabel() const override { return label; }
    std::string TopicName() const override { return topic; }
    RichTextEditor* PartEditor() const override { return editor; }
    // This only raises modified, which tests read to see whether an editor marked its frame as
    // changed.
    void SetModified() override { modified = true; }

    std::vector<std::string> entries;
    int part = 0;
    wxString label;
    std::string topic;
    // MakeEditor points this at the most recent editor. That editor is a child window of the
    // test's frame.
    RichTextEditor* editor = nullptr;
    bool modified = false;
};

// The file chooser answered with a path, or cancelled with an empty one or
// after the path was picked.
class ExpectOpenFile : public wxExpectModalBase<wxFileDialog, ExpectOpenFile> {
public:
    // The answer defaults to OK. The path is picked even when the answer is a cancel, so a
    // cancelled chooser holding a real picture can be checked to insert nothing.
    explicit ExpectOpenFile(const wxString& path, int answer = wxID_OK)
        : m_path(path), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // The editor's chooser must offer all files and open rather than save.
        EXPECT_EQ(dialog->GetWildcard(), "*.*");
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
        const int chosen = ChooseFile(dialog, m_path);
        // ChooseFile's result is passed on only when the answer is OK; otherwise the given answer
        // is returned.
        return m_answer == wxID_OK ? chosen : m_answer;
    }

private:
    wxString m_path;
    int m_answer;
};

// The font page answered with bold, or cancelled.
class ExpectFontPage : public wxExpectModalBase<wxRichTextFormattingDialog, ExpectFontPage> {
public:
    explicit ExpectFontPage(int answer) : m_answer(answer) {}

protected:
    int OnInvoked(wxRichTextFormattingDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Formatting");
        // Bold is set on the dialog's attributes before it closes. On OK the editor applies it,
        // and on cancel the test checks that nothing became bold.
        dialog->GetAttributes().SetFontWeight(wxFONTWEIGHT_BOLD);
        return m_answer;
    }

private:
    int m_answer;
};

// The symbol picker answered with a symbol, or cancelled.
class ExpectSymbol : public wxExpectModalBase<wxSymbolPickerDialog, ExpectSymbol> {
public:
    ExpectSymbol(const wxString& symbol, int answer) : m_symbol(symbol), m_answer(answer) {}

protected:
    int OnInvoked(wxSymbolPickerDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Symbols");
        // The symbol is set before the dialog closes, so on OK the editor can write it and on
        // cancel the text must stay as it was.
        dialog->SetSymbol(m_symbol);
        return m_answer;
    }

private:
    wxString m_symbol;
    int m_answer;
};

// "Bullets and Numbering": picks a list style by name ("" picks none).
class ExpectListStyle
    : public wxExpectModalBase<wxRichTextStyleOrganiserDialog, ExpectListStyle> {
public:
    ExpectListStyle(const wxString& style, int answer) : m_style(style), m_answer(answer) {}

protected:
    int OnInvoked(wxRichTextStyleOrganiserDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Bullets and Numbering");
        // The dialog's style list is reached through its m_stylesListBox member. The item whose
        // style name matches is selected, and an empty name leaves the selection as it was.
        wxRichTextStyleListBox* list = dialog->m_stylesListBox->GetStyleListBox();
        for (size_t i = 0; i < list->GetItemCount(); ++i)
            if (!m_style.empty() && list->GetStyle(i)->GetName() == m_style)
                list->SetSelection(static_cast<int>(i));
        return m_answer;
    }

private:
    wxString m_style;
    int m_answer;
};

class RichTextEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on the test uses m_sheet as the controls' style sheet and m_printing to read
        // print titles, so both must be filled by this call.
        testsupport::InstallRichTextServices(m_sheet, m_printing);
        // The toolbar pictures are loaded from this folder; the toolbar test checks that they are
        // not blank.
        g_BitmapsFolder = VELMORA_SOURCE_DIR "/bitmaps/";
        m_window = new wxFrame(nullptr, wxID_ANY, "Part", wxPoint(0, 0), wxSize(700, 400));
        // The editor is a real window, so its parent frame is shown before any editor is built
        // inside it.
        m_window->Show();
    }
    void TearDown() override
    {
        // wxWidgets destroys a top-level window at idle time, so idle processing runs here to
        // remove the frame and its editors before the services are cleared.
        m_window->Destroy();
        wxTheApp->ProcessIdle();
        SetRichTextServices({});
    }

    RichTextEditor& MakeEditor(int mode)
    {
        auto* editor = new RichTextEditor(m_window, mode, &m_frame);
        // The style sheet supplies the list styles, such as "Numbered List 1" and "Bullet List 1",
        // that the list commands and dialogs use.
        editor->m_control->SetStyleSheet(m_sheet.get());
        editor->SetSize(m_window->GetClientSize());
        // Each new editor replaces the previous one as the frame's PartEditor. The earlier ones
        // stay alive as children of the window until it is destroyed.
        m_frame.editor = editor;
        return *editor;
    }

    // A text of two paragraphs, the caret at the start.
    RichTextControl& ShortText(RichTextEditor& editor)
    {
        // "First line" takes positions 0 to 9 and the break takes 10, so "Second line" starts at
        // 11. Position 2 therefore lies in the first paragraph and 14 in the second.
        RichTextControl& control = *editor.m_control;
        control.Clear();
        control.WriteText("First line");
        control.Newline();
        control.WriteText("Second line");
        control.SetInsertionPoint(0);
        control.SelectNone();
        // The history is cleared so that undo starts empty, which the page break test asserts.
        control.GetCommandProcessor()->ClearCommands();
        return control;
    }

    // A toolbar click or a frame's menu command of that id.
    static void Send(RichTextEditor& editor, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // The toolbar is set as the event's source. The editor may handle an id differently by
        // source, and the long property list case depends on this.
        event.SetEventObject(editor.m_toolBar);
        editor.ProcessWindowEvent(event);
    }

    static wxRichTextAttr At(RichTextControl& control, long position)
    {
        wxRichTextAttr attributes;
        // A position GetStyle cannot read fails the expectation, but the function still returns
        // default attributes.
        EXPECT_TRUE(control.GetStyle(position, attributes)) << position;
        return attributes;
    }

    std::unique_ptr<wxRichTextStyleSheet> m_sheet;
    std::unique_ptr<wxRichTextPrinting> m_printing;
    wxFrame* m_window = nullptr;
    StandInFrame m_frame;
};

TEST_F(RichTextEditorTest, TheToolbarHoldsTheFifteenToolsWithTheirHelps)
{
    RichTextEditor& editor = MakeEditor(0);
    const std::vector<std::pair<int, const char*>> tools = {
        {wxID_CUT, "Cut"}, {wxID_COPY, "Copy"}, {wxID_PASTE, "Paste"},
        {wxID_UNDO, "Undo last action"}, {wxID_REDO, "Redo last action"}, {wxID_BOLD, "Bold"},
        {wxID_ITALIC, "Italic"}, {wxID_UNDERLINE, "Underlined"},
        {wxID_JUSTIFY_LEFT, "Align Left"}, {wxID_JUSTIFY_CENTER, "Centre"},
        {wxID_JUSTIFY_RIGHT, "Align Right"}, {wxID_INDENT, "Indent"},
        {wxID_UNINDENT, "Unindent"}, {1666, "Font"}, {25, "Page Break"}};
    std::vector<int> ids;
    // Separators are skipped, so only the fifteen tool ids are compared, in toolbar order.
    for (size_t i = 0; i < editor.m_toolBar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = editor.m_toolBar->GetToolByPos(static_cast<int>(i));
        if (!tool->IsSeparator())
            ids.push_back(tool->GetId());
    }
    ASSERT_EQ(ids.size(), tools.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(ids[i], tools[i].first) << i;
        EXPECT_EQ(editor.m_toolBar->GetToolShortHelp(tools[i].first), tools[i].second);
        const wxBitmap picture = editor.m_toolBar->FindById(tools[i].first)->GetNormalBitmap();
        EXPECT_EQ(picture.GetSize(), wxSize(16, 16)) << tools[i].second;
        // A picture, not the blank stand-in of a missing file.
        const wxImage image = picture.ConvertToImage();
        // A picture counts as drawn if any pixel is transparent or has a red value different from
        // the top-left pixel. A uniform opaque square fails.
        bool drawn = false;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                drawn = drawn || (image.HasAlpha() && image.GetAlpha(x, y) == 0) ||
                        image.GetRed(x, y) != image.GetRed(0, 0);
        EXPECT_TRUE(drawn) << tools[i].second << " has no picture";
    }
    SaveScreenshot(m_window, "rich_text_editor_toolbar");
}

TEST_F(RichTextEditorTest, CommandsChangeTheSelectionOrTheParagraphAtTheCaret)
{
    RichTextEditor& editor = MakeEditor(0);
    RichTextControl& control = ShortText(editor);

    // Character and paragraph commands on a selection of the first word.
    struct Toggle {
        int id;
        std::function<bool()> applied;
    };
    const Toggle toggles[] = {
        {wxID_BOLD, [&] { return control.IsSelectionBold(); }},
        {wxID_ITALIC, [&] { return control.IsSelectionItalics(); }},
        {wxID_UNDERLINE, [&] { return control.IsSelectionUnderlined(); }},
    };
    for (const Toggle& toggle : toggles) {
        // Positions 0 to 5 select "First", and position 8 lies in "line", outside the selection.
        // The check after each command only matters for bold.
        control.SetSelection(0, 5);
        Send(editor, toggle.id);
        // Each command is sent twice on the same selection: the first turns the style on and the
        // second turns it off.
        EXPECT_TRUE(toggle.applied()) << toggle.id;
        EXPECT_FALSE(At(control, 8).GetFont().GetWeight() == wxFONTWEIGHT_BOLD &&
                     toggle.id == wxID_BOLD)
            << "outside the selection";
        Send(editor, toggle.id);
        EXPECT_FALSE(toggle.applied()) << toggle.id << " toggles back";
    }
    const std::pair<int, wxTextAttrAlignment> alignments[] = {
        {wxID_JUSTIFY_CENTER, wxTEXT_ALIGNMENT_CENTRE},
        {wxID_JUSTIFY_RIGHT, wxTEXT_ALIGNMENT_RIGHT},
        {wxID_JUSTIFY_LEFT, wxTEXT_ALIGNMENT_LEFT}};
    // Left is applied last, so the paragraph ends with the alignment it started with.
    for (const auto& [id, alignment] : alignments) {
        control.SetSelection(0, 5);
        Send(editor, id);
        EXPECT_EQ(At(control, 2).GetAlignment(), alignment) << id;
    }

    // Indent and unindent at the caret, the other paragraph unchanged.
    struct Step {
        int id;
        long before;
        long after;
    };
    // Indent adds 100 from 0, and unindent takes 100 from 150, leaving 50. From 50 and from 0
    // unindent gives 0, so it never goes below zero.
    const Step steps[] = {{wxID_INDENT, 0, 100},
                          {wxID_UNINDENT, 150, 50},
                          {wxID_UNINDENT, 50, 0},
                          {wxID_UNINDENT, 0, 0}};
    for (const Step& step : steps) {
        wxRichTextAttr start;
        start.SetLeftIndent(step.before, 0);
        // The starting indent is written into the first paragraph before each step. The caret then
        // sits at 2 with no selection, so the command acts on the paragraph at the caret.
        control.SetStyle(wxRichTextRange(2, 2), start);
        control.SelectNone();
        control.SetInsertionPoint(2);
        Send(editor, step.id);
        EXPECT_EQ(At(control, 2).GetLeftIndent(), step.after)
            << step.id << " from " << step.before;
        EXPECT_EQ(At(control, 14).GetLeftIndent(), 0) << "the second paragraph";
    }

    // Paragraph spacing and line spacing, from the frames' menu entries.
    wxRichTextAttr noSpacing;
    noSpacing.SetParagraphSpacingAfter(0);
    control.SetStyle(wxRichTextRange(2, 2), noSpacing);
    // Id 6 adds 20 to the spacing after the paragraph and id 7 removes 20, stopping at 0: 0 to 20
    // to 40, then 20, 0 and 0.
    const std::tuple<int, int> spacings[] = {{6, 20}, {6, 40}, {7, 20}, {7, 0}, {7, 0}};
    for (const auto& [id, after] : spacings) {
        control.SetInsertionPoint(2);
        Send(editor, id);
        EXPECT_EQ(At(control, 2).GetParagraphSpacingAfter(), after) << id;
    }
    // Ids 8, 9 and 10 set the line spacing to 15, 20 and 0 for the paragraph at the caret, still
    // at 2.
    for (const auto& [id, spacing] : {std::pair{8, 15}, {9, 20}, {10, 0}}) {
        Send(editor, id);
        EXPECT_EQ(At(control, 2).GetLineSpacing(), spacing) << id;
    }
}

TEST_F(RichTextEditorTest, ListCommandsActOnASelectionOnly)
{
    RichTextEditor& editor = MakeEditor(0);
    RichTextControl& control = ShortText(editor);
    struct Case {
        int id;
        const char* style;
    };
    // Id 11 applies "Numbered List 1", 17 removes the list style, and 13 applies "Bullet List 1".
    // Each runs first with no selection, which must leave the style at position 2 as it was, then
    // with the whole text selected, which must reach both paragraphs.
    const Case cases[] = {{11, "Numbered List 1"}, {17, ""}, {13, "Bullet List 1"}};
    for (const Case& c : cases) {
        control.SelectNone();
        const wxString before = At(control, 2).GetListStyleName();
        Send(editor, c.id);
        EXPECT_EQ(At(control, 2).GetListStyleName(), before) << c.id << " without a selection";
        control.SetSelection(0, control.GetLastPosition());
        Send(editor, c.id);
        EXPECT_EQ(At(control, 2).GetListStyleName(), c.style) << c.id;
        EXPECT_EQ(At(control, 14).GetListStyleName(), c.style) << c.id;
    }
    // Demote and promote move the level; renumber keeps the style.
    control.SetSelection(0, control.GetLastPosition());
    Send(editor, 11);
    control.SetSelection(0, control.GetLastPosition());
    // Id 16 moves the numbered list one level down, so the indent grows beyond 60, and id 15
    // brings it back to 60.
    Send(editor, 16);
    EXPECT_EQ(At(control, 2).GetBulletNumber(), 1);
    EXPECT_GT(At(control, 2).GetLeftIndent(), 60) << "one level down";
    control.SetSelection(0, control.GetLastPosition());
    Send(editor, 15);
    EXPECT_EQ(At(control, 2).GetLeftIndent(), 60) << "back up";
    control.SetSelection(0, control.GetLastPosition());
    // Id 14 renumbers the list: the second paragraph becomes number 2 and keeps "Numbered List 1".
    Send(editor, 14);
    EXPECT_EQ(At(control, 14).GetBulletNumber(), 2);
    EXPECT_EQ(At(control, 14).GetListStyleName(), "Numbered List 1");
}

TEST_F(RichTextEditorTest, PageBreakUndoAndRedo)
{
    RichTextEditor& editor = MakeEditor(0);
    RichTextControl& control = ShortText(editor);
    ASSERT_FALSE(control.CanUndo());
    const wxString text = control.GetValue();
    // With an empty history, undo and redo leave the text unchanged.
    Send(editor, wxID_UNDO);
    Send(editor, wxID_REDO);
    EXPECT_EQ(control.GetValue(), text) << "nothing to undo or redo";

    control.SetInsertionPoint(0);
    // Even with the caret at 0, the page break is added after the last paragraph as a new
    // paragraph holding a space. Only that paragraph carries the break.
    Send(editor, 25);
    EXPECT_EQ(control.GetValue(), text + "\n ") << "after the last paragraph";
    const long last = control.GetLastPosition();
    EXPECT_TRUE(At(control, last - 1).HasPageBreak());
    EXPECT_FALSE(At(control, 2).HasPageBreak());
    EXPECT_FALSE(At(control, 14).HasPageBreak());

    control.SetSelection(0, 5);
    Send(editor, wxID_BOLD);
    // The bold command is recorded in the history. The selection is set again after undo and redo
    // before reading it back.
    ASSERT_TRUE(control.CanUndo());
    Send(editor, wxID_UNDO);
    control.SetSelection(0, 5);
    EXPECT_FALSE(control.IsSelectionBold());
    Send(editor, wxID_REDO);
    control.SetSelection(0, 5);
    EXPECT_TRUE(control.IsSelectionBold());
}

TEST_F(RichTextEditorTest, DialogsApplyOnOkAndChangeNothingOnCancel)
{
    RichTextEditor& editor = MakeEditor(0);
    RichTextControl& control = ShortText(editor);

    // The font page without a selection: the whole text.
    wxTEST_DIALOG(Send(editor, 1666), ExpectFontPage(wxID_CANCEL));
    EXPECT_NE(At(control, 14).GetFontWeight(), wxFONTWEIGHT_BOLD);
    wxTEST_DIALOG(Send(editor, 1666), ExpectFontPage(wxID_OK));
    EXPECT_EQ(At(control, 2).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(At(control, 14).GetFontWeight(), wxFONTWEIGHT_BOLD);

    // Bullets and numbering: a style picked and OK applies it.
    control.SetSelection(0, control.GetLastPosition());
    // Id 12 opens the list dialog on the whole text. Cancel leaves no list style, and each OK
    // applies the style picked in it.
    wxTEST_DIALOG(Send(editor, 12), ExpectListStyle("", wxID_CANCEL));
    EXPECT_EQ(At(control, 2).GetListStyleName(), "");
    wxTEST_DIALOG(Send(editor, 12), ExpectListStyle("Numbered List 1", wxID_OK));
    EXPECT_EQ(At(control, 2).GetListStyleName(), "Numbered List 1");
    wxTEST_DIALOG(Send(editor, 12), ExpectListStyle("Bullet List 1", wxID_OK));
    EXPECT_EQ(At(control, 2).GetListStyleName(), "Bullet List 1");

    // The symbol picker writes at the caret.
    control.SelectNone();
    control.SetInsertionPoint(0);
    // Id 3 opens the symbol picker. On OK "§" is written at the caret, at 0.
    wxTEST_DIALOG(Send(editor, 3), ExpectSymbol(wxString::FromUTF8("§"), wxID_CANCEL));
    EXPECT_TRUE(control.GetValue().StartsWith("First"));
    wxTEST_DIALOG(Send(editor, 3), ExpectSymbol(wxString::FromUTF8("§"), wxID_OK));
    EXPECT_TRUE(control.GetValue().StartsWith(wxString::FromUTF8("§First")));

    // An image file inserts a picture; a file that is not one, or a
    // cancelled chooser, even with a picture picked in it, inserts nothing.
    TempDir folder;
    const wxString picture = wxString::FromUTF8((folder.path() / "dot.png").string());
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 200, 0, 0);
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_PNG));
    const wxString notPicture = wxString::FromUTF8((folder.path() / "words.png").string());
    // Text is written into a file with a .png name, so the extension alone must not make it load
    // as a picture.
    std::ofstream(notPicture.utf8_string()) << "not a picture";
    const long before = control.GetLastPosition();
    // Id 5 opens the chooser three times: with an empty path, with a real picture but cancelled,
    // and with the file that is not a picture. Together they must leave the length unchanged.
    wxTEST_DIALOG(Send(editor, 5), ExpectOpenFile(""));
    wxTEST_DIALOG(Send(editor, 5), ExpectOpenFile(picture, wxID_CANCEL));
    wxTEST_DIALOG(Send(editor, 5), ExpectOpenFile(notPicture));
    EXPECT_EQ(control.GetLastPosition(), before);
    control.SetInsertionPoint(0);
    wxTEST_DIALOG(Send(editor, 5), ExpectOpenFile(picture));
    // A picture takes one position, and the object at position 0 is an image kept as PNG.
    EXPECT_EQ(control.GetLastPosition(), before + 1);
    auto* inserted = dynamic_cast<wxRichTextImage*>(
        control.GetFocusObject()->GetLeafObjectAtPosition(0));
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->GetImageBlock().GetImageType(), wxBITMAP_TYPE_PNG);
}

TEST_F(RichTextEditorTest, ThePartEditorsMenuInsertsFieldsAndProperties)
{
    MakeEditor(1);
    RichTextEditor& editor = MakeEditor(1);  // a second editor rebuilds the lists
    RichTextControl& control = *editor.m_control;
    // The field lists hold 31 labels and 31 helps. Index 0 is not checked here.
    ASSERT_EQ(g_ReportFieldLabels.size(), 31u);
    ASSERT_EQ(g_ReportFieldHelps.size(), 31u);
    EXPECT_EQ(g_ReportFieldLabels[1], "Topic Name (-1)");
    EXPECT_EQ(g_ReportFieldLabels[15], "Scope 1");
    EXPECT_EQ(g_ReportFieldHelps[8], "Id of the topic two level upper");
    EXPECT_EQ(g_ReportFieldHelps[26], "Numbering order using the style '1,  2,  3' ");
    EXPECT_TRUE(g_ReportFieldHelps[29].EndsWith(" 'A,  B,  C'"));
    EXPECT_TRUE(g_ReportFieldHelps[30].EndsWith(" 'a,  b,  c'"));
    EXPECT_TRUE(g_ReportFieldHelps[27].EndsWith(" 'I, II, III'"));

    // No properties: an empty submenu.
    std::unique_ptr<wxMenu> menu = editor.BuildContextMenu();
    const wxMenuItemList& items = menu->GetMenuItems();
    // In mode 1 the menu holds the property submenu, the field submenu, a separator, then Cut,
    // Copy and Paste. The property submenu is empty while the frame has no entries.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0]->GetItemLabel(), "Insert Property ...");
    EXPECT_EQ(items[0]->GetSubMenu()->GetMenuItemCount(), 0u);
    EXPECT_EQ(items[1]->GetItemLabel(), "Insert Field ...");
    EXPECT_TRUE(items[2]->IsSeparator());
    EXPECT_EQ(items[3]->GetItemLabel(), "Cu&t");
    EXPECT_EQ(items[4]->GetItemLabel(), "&Copy");
    EXPECT_EQ(items[5]->GetItemLabel(), "Paste");
    EXPECT_EQ(items[3]->GetHelp(), "Cut selection");
    const wxMenu* fields = items[1]->GetSubMenu();
    ASSERT_EQ(fields->GetMenuItemCount(), 31u);
    const wxMenuItem* last = fields->GetMenuItems()[30];
    EXPECT_EQ(last->GetItemLabel(), "Numbering (a, b, c)");
    EXPECT_EQ(last->GetHelp(), g_ReportFieldHelps[30]);

    // A menu choice is sent with the menu as its source, which distinguishes it from a toolbar
    // click of the same id.
    auto choose = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(menu.get());
        editor.ProcessWindowEvent(event);
    };
    choose(last->GetId());
    // A field inserts its label in square brackets at the caret.
    EXPECT_EQ(control.GetValue(), "[Numbering (a, b, c)]");

    // Properties: each item shows its entry as it is ("&" is no mnemonic)
    // and inserts its token.
    m_frame.entries = {"Cat: Facts /Prop: height", "Cat: R&D_ /Prop: width"};
    menu = editor.BuildContextMenu();
    const wxMenu* properties = menu->GetMenuItems()[0]->GetSubMenu();
    ASSERT_EQ(properties->GetMenuItemCount(), 2u);
    const wxMenuItem* width = properties->GetMenuItems()[1];
    // GetItemLabelText strips mnemonics, so getting "R&D_" back shows that the "&" was escaped
    // when the item was built.
    EXPECT_EQ(width->GetItemLabelText().utf8_string(), "Cat: R&D_ /Prop: width");
    EXPECT_EQ(width->GetHelp(), "Cat: R&D_ /Prop: width");
    control.Clear();
    choose(width->GetId());
    // A property inserts "[Property " followed by its entry and "]".
    EXPECT_EQ(control.GetValue(), "[Property Cat: R&D_ /Prop: width]");

    // The edit items act on the control.
    control.SetSelection(0, 9);
    choose(menu->GetMenuItems()[3]->GetId());
    EXPECT_EQ(control.GetValue(), " Cat: R&D_ /Prop: width]") << "cut";
    control.SetInsertionPoint(0);
    choose(menu->GetMenuItems()[5]->GetId());
    EXPECT_EQ(control.GetValue(), "[Property Cat: R&D_ /Prop: width]") << "pasted back";

    // A list long enough to reach the Font tool's id leaves the tool alone.
    m_frame.entries.clear();
    for (int i = 0; i < 700; ++i)
        m_frame.entries.push_back("Cat: Many /Prop: p" + std::to_string(i));
    menu = editor.BuildContextMenu();
    const long length = control.GetLastPosition();
    wxTEST_DIALOG(Send(editor, 1666), ExpectFontPage(wxID_CANCEL));
    // Sent from the toolbar, the Font id still opens the font page and inserts no text.
    EXPECT_EQ(control.GetLastPosition(), length) << "the tool inserted a property";
    control.SetInsertionPoint(0);
    // The same id chosen from the menu inserts entry p666, so the editor tells the two apart by
    // the event's source.
    choose(1666);
    EXPECT_TRUE(control.GetValue().StartsWith("[Property Cat: Many /Prop: p666]"));

    // A hundred menus leave one binding per id.
    for (int i = 0; i < 100; ++i)
        menu = editor.BuildContextMenu();
    // After a hundred rebuilds, the first Unbind succeeds and the second fails, which shows the
    // handler for this id was bound once.
    EXPECT_TRUE(editor.Unbind(wxEVT_MENU, &RichTextEditor::OnInsertField, &editor,
                              IdEditorPropertyBase + 1));
    EXPECT_FALSE(editor.Unbind(wxEVT_MENU, &RichTextEditor::OnInsertField, &editor,
                               IdEditorPropertyBase + 1))
        << "bound more than once";
}

TEST_F(RichTextEditorTest, TheReportViewersMenuOnlyEdits)
{
    RichTextEditor& editor = MakeEditor(0);
    m_frame.entries = {"Cat: Facts /Prop: height"};
    const std::unique_ptr<wxMenu> menu = editor.BuildContextMenu();
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->GetItemLabel());
    // In mode 0 only the edit items appear, even when the frame has property entries.
    EXPECT_EQ(labels, (std::vector<wxString>{"Cu&t", "&Copy", "Paste"}));
}

TEST_F(RichTextEditorTest, PrintTitlesNameThePartBeingEdited)
{
    RichTextEditor& editor = MakeEditor(1);
    m_frame.topic = "Animals";
    m_frame.label = "Dogs";
    // The title joins topic and section label with " / ". Part 0 adds nothing, and parts 1 to 4
    // add Section Header, Section Footer, Topic Header and Topic Footer in that order.
    const std::pair<int, const char*> cases[] = {
        {0, "Animals / Dogs"},
        {1, "Animals / Dogs / Section Header"},
        {2, "Animals / Dogs / Section Footer"},
        {3, "Animals / Dogs / Topic Header"},
        {4, "Animals / Dogs / Topic Footer"},
    };
    for (const auto& [part, title] : cases) {
        m_frame.part = part;
        editor.SetPrintTitle();
        EXPECT_EQ(m_printing->GetTitle(), title);
        // The same title is the centre header of odd pages.
        EXPECT_EQ(m_printing->GetHeaderText(wxRICHTEXT_PAGE_ODD, wxRICHTEXT_PAGE_CENTRE), title);
    }
}

TEST_F(RichTextEditorTest, APartConvertsToXmlByItsContent)
{
    RichTextEditor& editor = MakeEditor(1);
    RichTextControl& control = *editor.m_control;

    // GetEditorXml reads the part from the frame's PartEditor, so it sees this editor.
    EXPECT_EQ(GetEditorXml(m_frame), "") << "empty";
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    control.SetDefaultStyle(bold);
    control.SetStyle(wxRichTextRange(0, 1), bold);
    control.MarkDirty();
    // The control is marked dirty and its first character made bold, yet with no text the part
    // still converts to "", and the frame is not marked as changed.
    EXPECT_EQ(GetEditorXml(m_frame), "") << "formatting only";
    EXPECT_FALSE(m_frame.modified) << "an emptied part does not mark the frame";

    // A part holding only a picture is kept.
    wxImage image(3, 3);
    image.SetRGB(wxRect(0, 0, 3, 3), 0, 0, 200);
    control.WriteImage(image, wxBITMAP_TYPE_PNG);
    const std::string picture = GetEditorXml(m_frame);
    EXPECT_NE(picture.find("<image"), std::string::npos) << picture;
    // A picture alone counts as content: the XML holds an image element and the frame is marked as
    // changed.
    EXPECT_TRUE(m_frame.modified);

    // A part loaded and taken back is the same document.
    control.Clear();
    control.WriteText("A part with ");
    control.BeginBold();
    control.WriteText("bold");
    control.EndBold();
    const std::string first = GetEditorXml(m_frame);
    control.Clear();
    wxMemoryInputStream in(first.data(), first.size());
    // The XML is loaded straight into the buffer and the control is invalidated. Reading it back
    // must give the same text and the same XML string.
    ASSERT_TRUE(control.GetBuffer().LoadFile(in, wxRICHTEXT_TYPE_XML));
    control.Invalidate();
    EXPECT_EQ(control.GetValue(), "A part with bold");
    EXPECT_EQ(GetEditorXml(m_frame), first);
}

}  // namespace
